/*
 * Turns Qt's application and screen signals into notification-centre posts. The constructor
 * connects application-state changes, screens being added or removed, primary-screen changes and
 * quit. It also hooks the geometry and DPI signals of the screens present at construction, and
 * screens added later are hooked as they arrive. The two static launch posts are called by
 * start-up around its own work.
 */
#include "app/ApplicationEventsBridge.h"

#include "brivane/logger/ApplicationNotificationCenter.h"

#include <QGuiApplication>
#include <QScreen>

namespace brivane::app {

using logger::ApplicationCallbackType;

namespace {
void post(ApplicationCallbackType type) {
    logger::ApplicationNotificationCenter::shared().post(type);
}
} // namespace

ApplicationEventsBridge::ApplicationEventsBridge(QObject* parent) : QObject(parent) {
    // Without a QGuiApplication no signal is connected, so only the static launch posts can reach
    // the centre.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
    // Qt::ApplicationSuspended matches none of the branches and is not posted.
    connect(app, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            post(ApplicationCallbackType::didBecomeActiveNotification);
        } else if (state == Qt::ApplicationInactive) {
            post(ApplicationCallbackType::didResignActiveNotification);
        } else if (state == Qt::ApplicationHidden) {
            post(ApplicationCallbackType::didHideNotification);
        }
    });
    const auto screensChanged = [] { post(ApplicationCallbackType::didChangeScreenParametersNotification); };
    // A new screen is hooked before the change is posted, so its later geometry and DPI changes
    // are posted too.
    connect(app, &QGuiApplication::screenAdded, this, [this, screensChanged](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, screensChanged);
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    connect(app, &QCoreApplication::aboutToQuit, this,
            [] { post(ApplicationCallbackType::willTerminateNotification); });
}

void ApplicationEventsBridge::watchScreen(QScreen* screen) {
    const auto changed = [] { post(ApplicationCallbackType::didChangeScreenParametersNotification); };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, changed);
}

void ApplicationEventsBridge::postWillFinishLaunching() {
    post(ApplicationCallbackType::willFinishLaunchingNotification);
}

void ApplicationEventsBridge::postDidFinishLaunching() {
    post(ApplicationCallbackType::didFinishLaunchingNotification);
}

} // namespace brivane::app
