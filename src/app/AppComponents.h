#pragma once

#include "capture/AnswerViewModel.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace brivane::services {
class AnalyticsClient;
class ChatApiKey;
class SupabaseClient;
} // namespace brivane::services

namespace brivane::platform {
class DesktopNotifier;
class KeyboardShortcuts;
class ScreenCaptureAccess;
class SecretStore;
class X11ShmScreenGrabber;
} // namespace brivane::platform

namespace brivane::account {
class AuthManager;
} // namespace brivane::account

namespace brivane::capture {
class ActionBarWindow;
} // namespace brivane::capture

namespace brivane::app {

class PermissionGate;
class ScreenRecordingPermission;
class SettingsModel;
class SettingsWindow;
class WindowController;

// Everything the running program is made of, made here once, each part after the parts it is
// built over, and handed to whoever uses it; nothing else makes a program-wide object. Made on the
// main thread before the event loop runs and freed, in the reverse order, after it has ended.
// An answer's request goes on after its window has closed, so the services it uses (the chat key,
// analytics, the account and the backend history) are kept together and live on as long as an
// answer still holds them.
class AppComponents final {
  public:
    // What a test may put in place of the real thing; whatever is left empty is the real one.
    struct Options {
        // The hosted backend (else the one configured in the environment).
        std::shared_ptr<services::SupabaseClient> backend = {};
        // Whether the screen may be read (else the X11 answer: always).
        std::shared_ptr<platform::ScreenCaptureAccess> screenAccess = {};
        // Where the chat key is kept (else the keyring).
        std::shared_ptr<platform::SecretStore> secrets = {};
        // The chat, analytics and history services of answer windows (else the real ones).
        std::optional<capture::AnswerViewModel::Services> answerServices = {};
        // How a screen is frozen for a capture (else the screen grab, the shared-memory way first).
        std::function<std::optional<QImage>(QScreen*)> grabScreen = {};
    };

    // (Two constructors: a nested struct's member defaults cannot serve as a default argument here.)
    AppComponents();
    explicit AppComponents(Options options);
    ~AppComponents();
    AppComponents(const AppComponents&) = delete;
    AppComponents& operator=(const AppComponents&) = delete;

    services::ChatApiKey& chatKey() const noexcept;
    services::AnalyticsClient& analytics() const noexcept;
    account::AuthManager& auth() const noexcept;
    platform::KeyboardShortcuts& shortcuts() const noexcept { return *shortcuts_; }
    platform::DesktopNotifier& notifier() const noexcept { return *notifier_; }
    PermissionGate& permissions() const noexcept { return *permissions_; }
    capture::ActionBarWindow& actionBar() const noexcept { return *actionBar_; }
    WindowController& windows() const noexcept { return *windows_; }
    SettingsModel& settingsModel() const noexcept { return *settingsModel_; }
    SettingsWindow& settingsWindow() const noexcept { return *settingsWindow_; }

  private:
    struct AnswerBackends;
    capture::AnswerViewModel::Services realAnswerServices() const;

    // In the order they are made.
    std::shared_ptr<AnswerBackends> backends_;
    std::unique_ptr<platform::X11ShmScreenGrabber> fastGrabber_;
    std::unique_ptr<platform::KeyboardShortcuts> shortcuts_;
    std::unique_ptr<platform::DesktopNotifier> notifier_;
    std::unique_ptr<ScreenRecordingPermission> screenRecording_;
    std::unique_ptr<PermissionGate> permissions_;
    std::unique_ptr<capture::ActionBarWindow> actionBar_;
    std::unique_ptr<WindowController> windows_;
    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
};

} // namespace brivane::app
