/*
 * Creates every program-wide object. The backend-bound services live together in one shared
 * AnswerBackends block, and the rest are unique pointers made in declaration order, from which the
 * window controller and settings window are wired. Options let a test replace the backend, screen
 * access, secret store, answer services or screen grab; anything left empty gets the real
 * implementation. Answer services handed out share ownership of the whole block, so they outlive
 * this object while an answer still holds them.
 */
#include "app/AppComponents.h"

#include "account/AuthManager.h"
#include "account/StorageManager.h"
#include "account/SupabasePromptManager.h"
#include "app/AccountSettingsViewModel.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/PermissionGate.h"
#include "app/ScreenRecordingPermission.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "app/WindowController.h"
#include "capture/ActionBarWindow.h"
#include "capture/OpenAIAnswerStreamFactory.h"
#include "capture/RequestAnalytics.h"
#include "capture/SupabasePromptHistoryWriter.h"
#include "platform/DesktopNotifier.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/LaunchAtLogin.h"
#include "platform/ScreenCapture.h"
#include "platform/X11ScreenCaptureAccess.h"
#include "platform/X11ShmScreenGrabber.h"
#include "services/AnalyticsClient.h"
#include "services/ChatApiKey.h"
#include "services/SupabaseClient.h"

namespace brivane::app {

// Fields are constructed in declaration order, so auth exists before prompts and storage take its
// client, and analytics exists before events refers to it. Reordering the fields would hand them
// unconstructed objects.
struct AppComponents::AnswerBackends {
    explicit AnswerBackends(std::shared_ptr<services::SupabaseClient> backend)
        : auth(std::move(backend)), prompts(auth.client()), storage(auth.client()),
          events(analytics, [this]() -> std::optional<QString> {
              if (const auto user = auth.currentUser()) {
                  return user->email;
              }
              return std::nullopt;
          }) {}

    services::ChatApiKey chatKey;
    services::AnalyticsClient analytics{services::AnalyticsConfiguration::fromEnvironment()};
    account::AuthManager auth;
    account::SupabasePromptManager prompts;
    account::StorageManager storage;
    capture::OpenAIAnswerStreamFactory chat{chatKey};
    capture::RequestAnalytics events;
    capture::SupabasePromptHistoryWriter history{auth, prompts, storage};
};

AppComponents::AppComponents() : AppComponents(Options{}) {}

AppComponents::AppComponents(Options options)
    : backends_(std::make_shared<AnswerBackends>(
          options.backend
              ? options.backend
              : std::make_shared<services::SupabaseClient>(services::SupabaseConfig::fromEnvironment()))),
      fastGrabber_(std::make_unique<platform::X11ShmScreenGrabber>()),
      shortcuts_(std::make_unique<platform::KeyboardShortcuts>()),
      notifier_(std::make_unique<platform::DesktopNotifier>()),
      screenRecording_(std::make_unique<ScreenRecordingPermission>(
          options.screenAccess ? options.screenAccess
                               : std::make_shared<platform::X11ScreenCaptureAccess>())),
      permissions_(std::make_unique<PermissionGate>(*screenRecording_)),
      actionBar_(std::make_unique<capture::ActionBarWindow>()) {
    // Without an injected grab, the default passes the shared-memory grabber owned by fastGrabber_
    // to ScreenCapture::grabScreen for each screen.
    auto grabScreen = options.grabScreen;
    if (!grabScreen) {
        grabScreen = [grabber = fastGrabber_.get()](QScreen* screen) {
            return platform::ScreenCapture::grabScreen(screen, grabber);
        };
    }
    // windows_ is declared after shortcuts_, actionBar_, permissions_ and backends_, so every
    // reference it receives here points at an already built object.
    windows_ = std::make_unique<WindowController>(WindowController::Parts{
        .shortcuts = *shortcuts_,
        .actionBar = *actionBar_,
        .permissions = *permissions_,
        .auth = auth(),
        .answerServices = options.answerServices ? *options.answerServices : realAnswerServices(),
        .grabScreen = std::move(grabScreen),
    });
    settingsModel_ = std::make_unique<SettingsModel>(options.secrets, chatKey());
    // The lambda builds a settings view with a fresh general and account view model on each call.
    // Its logs action reaches the controller through a copied pointer rather than through this.
    settingsWindow_ = std::make_unique<SettingsWindow>(*settingsModel_, [this](SettingsModel& model) {
        WindowController* windows = windows_.get();
        auto* general = new HotkeySettingsViewModel(HotkeySettingsViewModel::captureShortcutOf(*shortcuts_),
                                                    std::make_unique<platform::LaunchAtLogin>(),
                                                    [windows] { windows->showLogsWindow(); });
        return new SettingsView(model, general, new AccountSettingsViewModel(auth()));
    });
}

AppComponents::~AppComponents() = default;

services::ChatApiKey& AppComponents::chatKey() const noexcept {
    return backends_->chatKey;
}

services::AnalyticsClient& AppComponents::analytics() const noexcept {
    return backends_->analytics;
}

account::AuthManager& AppComponents::auth() const noexcept {
    return backends_->auth;
}

capture::AnswerViewModel::Services AppComponents::realAnswerServices() const {
    // Each service shares the ownership of all of them, so an answer keeps what it uses.
    return {.chat = std::shared_ptr<capture::AnswerStreamFactory>(backends_, &backends_->chat),
            .events = std::shared_ptr<capture::RequestEventSink>(backends_, &backends_->events),
            .history = std::shared_ptr<capture::PromptHistoryWriter>(backends_, &backends_->history)};
}

} // namespace brivane::app
