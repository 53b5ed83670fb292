#include "app/ScreenRecordingPermission.h"

#include "platform/ScreenCaptureAccess.h"

namespace brivane::app {

ScreenRecordingPermission::ScreenRecordingPermission(std::shared_ptr<platform::ScreenCaptureAccess> access,
                                                     QObject* parent)
    : Permission(parent), access_(std::move(access)) {
    setHasPermission(check());
}

ScreenRecordingPermission& ScreenRecordingPermission::shared() {
    // Never destroyed: it lives as long as the program, like the controller that mirrors it.
    static auto* instance = new ScreenRecordingPermission();
    return *instance;
}

QString ScreenRecordingPermission::title() const {
    return QStringLiteral("Screen Recording");
}

QStringList ScreenRecordingPermission::details() const {
    return {QStringLiteral("This enables Brivane to take a screenshot for analyzing your requests.")};
}

std::shared_ptr<platform::ScreenCaptureAccess> ScreenRecordingPermission::access() const {
    return access_ ? access_ : platform::ScreenCaptureAccess::shared();
}

bool ScreenRecordingPermission::check() const {
    return access()->preflight();
}

void ScreenRecordingPermission::request() {
    access()->request();
}

} // namespace brivane::app
