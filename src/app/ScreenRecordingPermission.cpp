#include "app/ScreenRecordingPermission.h"

#include "platform/ScreenCaptureAccess.h"

namespace brivane::app {

namespace {

std::shared_ptr<platform::ScreenCaptureAccess>
accessOrShared(const std::shared_ptr<platform::ScreenCaptureAccess>& access) {
    return access ? access : platform::ScreenCaptureAccess::shared();
}

} // namespace

ScreenRecordingPermission::ScreenRecordingPermission(std::shared_ptr<platform::ScreenCaptureAccess> access,
                                                     QObject* parent)
    : Permission(parent) {
    title = QStringLiteral("Screen Recording");
    details = {QStringLiteral("This enables Brivane to take a screenshot for analyzing your requests.")};
    notes = {};
    check = [access] { return accessOrShared(access)->preflight(); };
    request = [access] { accessOrShared(access)->request(); };
    setHasPermission(check());
}

ScreenRecordingPermission& ScreenRecordingPermission::shared() {
    // Never destroyed: it lives as long as the program, like the controller that mirrors it.
    static auto* instance = new ScreenRecordingPermission();
    return *instance;
}

} // namespace brivane::app
