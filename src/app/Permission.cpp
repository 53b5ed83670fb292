#include "app/Permission.h"

#include <QPointer>
#include <QTimer>

namespace brivane::app {

Permission::Permission(QObject* parent) : QObject(parent), pollTimer_(new QTimer(this)) {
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

void Permission::requestAccess() {
    if (check()) {
        // Granted in the system settings after launch but before the button: nothing to wait for.
        // The waiting window still needs the grant to close and go on, so it is announced here too.
        stopObserving();
        setHasPermission(true);
        emit granted();
        return;
    }

    setHasPermission(false);
    request();

    // One poll timer per permission: starting it again restarts it instead of adding another.
    pollTimer_->start();

    disconnect(grantObserver_);
    grantObserver_ = connect(this, &Permission::hasPermissionAssigned, this, [this](bool isGranted) {
        if (!isGranted) {
            return;
        }
        // Stop first: a receiver may open windows or spin an event loop, and a later assignment
        // must not announce the grant a second time.
        stopObserving();
        emit granted();
    });
}

void Permission::poll() {
    const bool isGranted = check();
    // Applied from the event loop, as a separate step after the tick.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<Permission>(this), isGranted] {
            if (self) {
                self->setHasPermission(isGranted);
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
