/*
 * Mirrors the screen-recording permission's flag into hasPermission_, and emits
 * hasPermissionChanged only when an assignment changes the stored value.
 */
#include "app/PermissionGate.h"

#include "app/Permission.h"

namespace brivane::app {

PermissionGate::PermissionGate(Permission& screenRecordingPermission, QObject* parent)
    : QObject(parent), screenRecordingPermission_(&screenRecordingPermission) {
    observePermission();
}

void PermissionGate::observePermission() {
    // Dropping any earlier connection keeps a single observer, so each assignment is stored once.
    disconnect(observer_);
    const auto store = [this](bool granted) {
        const bool changed = hasPermission_ != granted;
        hasPermission_ = granted;
        if (changed) {
            emit hasPermissionChanged(granted);
        }
    };
    observer_ = connect(screenRecordingPermission_, &Permission::hasPermissionAssigned, this, store);
    // The current value counts as the first one received.
    store(screenRecordingPermission_->hasPermission());
}

} // namespace brivane::app
