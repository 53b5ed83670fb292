#pragma once

#include "account/AuthManager.h"
#include "app/PermissionGate.h"
#include "app/ScreenRecordingPermission.h"
#include "app/WindowController.h"
#include "capture/ActionBarWindow.h"
#include "platform/KeyboardShortcuts.h"
#include "support/FakeAnswerStream.h"
#include "support/FakeAuth.h"
#include "support/FakeScreenCaptureAccess.h"

#include <QImage>
#include <QList>

#include <memory>
#include <optional>

namespace brivane::test {

// What a window controller is made over, as doubles a test can reach: the loopback backend's
// accounts, screen access the test grants or withholds (withheld at first), hot keys and an action
// bar of its own, answers that stream what the test scripts, and a screen grab that gives `frame`.
// Declare it before the controller, which must go first.
struct WindowControllerDoubles {
    app::WindowController::Parts parts() { return parts(*auth.manager); }
    // Over another test's accounts.
    app::WindowController::Parts parts(account::AuthManager& accounts) {
        return {.shortcuts = shortcuts,
                .actionBar = actionBar,
                .permissions = permissions,
                .auth = accounts,
                .answerServices = {chat, events, history},
                .grabScreen = [this](QScreen* screen) -> std::optional<QImage> {
                    grabbed.append(screen);
                    return frame.isNull() ? std::nullopt : std::optional<QImage>(frame);
                }};
    }

    FakeAuth auth;
    std::shared_ptr<FakeScreenCaptureAccess> access = std::make_shared<FakeScreenCaptureAccess>();
    app::ScreenRecordingPermission permission{access};
    app::PermissionGate permissions{permission};
    platform::KeyboardShortcuts shortcuts;
    capture::ActionBarWindow actionBar;
    std::shared_ptr<FakeAnswerStreamFactory> chat = std::make_shared<FakeAnswerStreamFactory>();
    std::shared_ptr<FakeRequestEventSink> events = std::make_shared<FakeRequestEventSink>();
    std::shared_ptr<FakePromptHistoryWriter> history = std::make_shared<FakePromptHistoryWriter>();
    // What a capture freezes; a null image makes the grab fail.
    QImage frame;
    // The screens the controller asked to freeze, in order.
    QList<QScreen*> grabbed;
};

} // namespace brivane::test
