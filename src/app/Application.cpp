/*
 * Builds the components and the delegate, then start() registers the log sinks, logs any settings
 * damage and posts the will-finish event. It defers the delegate's start and the did-finish event
 * to the event loop's first turn.
 */
#include "app/Application.h"

#include "app/AppComponents.h"
#include "app/AppDelegate.h"
#include "app/ApplicationEventsBridge.h"
#include "brivane/logger/Log.h"
#include "platform/QSettingsStore.h"
#include "platform/UserDefaults.h"

#include <QTimer>

namespace brivane::app {

// Members initialise in declaration order, so the settings file is checked and set aside before
// any component exists.
Application::Application(QObject* parent)
    : QObject(parent),
      settingsDamage_(platform::QSettingsStore::setAsideIfDamaged(platform::UserDefaults::filePath())),
      events_(std::make_unique<ApplicationEventsBridge>()), components_(std::make_unique<AppComponents>()),
      delegate_(std::make_unique<AppDelegate>(*components_)) {}

Application::~Application() = default;

void Application::start() {
    // The sinks come first: a line logged while the hub has none is lost.
    delegate_->registerLogSinks();
    if (settingsDamage_) {
        logger::log(settingsDamage_->toStdString(), logger::Level::error);
    }
    ApplicationEventsBridge::postWillFinishLaunching();
    QTimer::singleShot(0, this, [this] {
        delegate_->checkScreenAccessAndStart();
        ApplicationEventsBridge::postDidFinishLaunching();
    });
}

} // namespace brivane::app
