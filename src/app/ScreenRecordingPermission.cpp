/*
 * Adapts the screen-capture access layer to the Permission interface: the title and details are
 * fixed text, and checking and requesting go straight to the shared access object.
 */
#include "app/ScreenRecordingPermission.h"

#include "platform/ScreenCaptureAccess.h"

namespace brivane::app {

ScreenRecordingPermission::ScreenRecordingPermission(std::shared_ptr<platform::ScreenCaptureAccess> access,
                                                     QObject* parent)
    : Permission(parent), access_(std::move(access)) {
    // The granted state is read once here, so it is known before any window asks for it.
    setHasPermission(check());
}

QString ScreenRecordingPermission::title() const {
    return QStringLiteral("Screen Recording");
}

QStringList ScreenRecordingPermission::details() const {
    return {QStringLiteral("This enables Brivane to take a screenshot for analyzing your requests.")};
}

bool ScreenRecordingPermission::check() const {
    return access_->preflight();
}

void ScreenRecordingPermission::request() {
    access_->request();
}

} // namespace brivane::app
