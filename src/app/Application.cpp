#include "app/Application.h"

#include "app/AppDelegate.h"
#include "app/ApplicationEventsBridge.h"
#include "app/SettingsWindow.h"

#include <QTimer>

namespace brivane::app {

Application::Application(QObject* parent)
    : QObject(parent), events_(std::make_unique<ApplicationEventsBridge>()),
      delegate_(std::make_unique<AppDelegate>()) {
    SettingsWindow::shared().setViewModel(&delegate_->settingsModel());
}

Application::~Application() = default;

void Application::start() {
    ApplicationEventsBridge::postWillFinishLaunching();
    QTimer::singleShot(0, this, [this] {
        delegate_->applicationDidFinishLaunching();
        ApplicationEventsBridge::postDidFinishLaunching();
    });
}

} // namespace brivane::app
