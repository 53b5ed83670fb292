/*
 * Mirrors the screen-recording permission into hasPermission_ and emits hasPermissionChanged only
 * when the stored value differs. The shared instance follows ScreenRecordingPermission::shared().
 */
#include "app/BVPermissionsController.h"

#include "app/Permission.h"
#include "app/ScreenRecordingPermission.h"

namespace brivane::app {

BVPermissionsController::BVPermissionsController(Permission& screenRecordingPermission, QObject* parent)
    : QObject(parent), screenRecordingPermission_(&screenRecordingPermission) {
    observePermission();
}

BVPermissionsController& BVPermissionsController::shared() {
    // Created on first call and never destroyed, so the reference stays valid until exit.
    static auto* instance = new BVPermissionsController(ScreenRecordingPermission::shared());
    return *instance;
}

void BVPermissionsController::observePermission() {
    // Dropping the earlier connection keeps repeated calls from stacking connections.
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
