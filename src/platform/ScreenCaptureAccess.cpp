/*
 * Holds one process-wide access object behind a mutex. shared() makes an X11 one on its first call
 * unless installShared() put another there first. installShared() replaces the object for later
 * callers, while earlier callers keep the one they hold.
 */
#include "platform/ScreenCaptureAccess.h"

#include "platform/X11ScreenCaptureAccess.h"

#include <mutex>

namespace brivane::platform {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ScreenCaptureAccess>& sharedSlot() {
    static std::shared_ptr<ScreenCaptureAccess> slot;
    return slot;
}

} // namespace

std::shared_ptr<ScreenCaptureAccess> ScreenCaptureAccess::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<X11ScreenCaptureAccess>();
    }
    return slot;
}

void ScreenCaptureAccess::installShared(std::shared_ptr<ScreenCaptureAccess> access) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(access);
}

} // namespace brivane::platform
