#include "app/Permission.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brivane::app {

Permission::Permission(QObject* parent)
    : QObject(parent), activate([] {
          QWidget* first = nullptr;
          for (QWidget* window : QApplication::topLevelWidgets()) {
              if (window->isVisible() && window->windowType() != Qt::Popup &&
                  window->windowType() != Qt::ToolTip) {
                  window->raise();
                  first = first != nullptr ? first : window;
              }
          }
          if (first != nullptr) {
              first->activateWindow();
          }
      }),
      pollTimer_(new QTimer(this)) {
    pollTimer_->setInterval(kPollInterval);
    pollTimer_->setTimerType(Qt::PreciseTimer);
    connect(pollTimer_, &QTimer::timeout, this, &Permission::poll);
}

Permission::~Permission() {
    stopObserving();
}

void Permission::setHasPermission(bool granted) {
    hasPermission_ = granted;
    emit hasPermissionAssigned(granted);
}

void Permission::requestAccess(std::function<void()> onGranted) {
    if (check && check()) {
        // Granted in the system settings after launch but before the button: nothing to wait for.
        // The waiting window still needs onGranted to close and go on, so it runs here too, once.
        stopObserving();
        setHasPermission(true);
        if (onGranted) {
            onGranted();
        }
        return;
    }

    setHasPermission(false);
    if (request) {
        request();
    }

    // One poll timer per permission: starting it again restarts it instead of adding another.
    pollTimer_->start();

    disconnect(grantObserver_);
    grantObserver_ = connect(this, &Permission::hasPermissionAssigned, this,
                             [this, onGranted = std::move(onGranted)](bool granted) {
                                 if (!granted) {
                                     return;
                                 }
                                 // Stop first: onGranted may open windows or spin an event loop,
                                 // and a later assignment must not run it a second time.
                                 auto continuation = onGranted;
                                 stopObserving();
                                 if (activate) {
                                     activate();
                                 }
                                 if (continuation) {
                                     continuation();
                                 }
                             });
}

void Permission::poll() {
    const bool granted = check ? check() : false;
    // Applied from the event loop, as a separate step after the tick.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<Permission>(this), granted] {
            if (self) {
                self->setHasPermission(granted);
            }
        },
        Qt::QueuedConnection);
}

void Permission::stopObserving() {
    pollTimer_->stop();
    disconnect(grantObserver_);
    grantObserver_ = {};
}

bool Permission::isPolling() const {
    return pollTimer_->isActive();
}

void Permission::setPollInterval(std::chrono::milliseconds interval) {
    pollTimer_->setInterval(interval);
}

} // namespace brivane::app
