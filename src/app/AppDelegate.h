#pragma once

#include <QObject>

#include <memory>

namespace brivane::logger {
class FileLogger;
class ConsoleLogger;
} // namespace brivane::logger

namespace brivane::account {
class AuthManager;
} // namespace brivane::account

namespace brivane::app {

class TrayMenu;
class SettingsModel;
class SoftwareUpdateController;

// Runs start-up in its fixed order once the event loop is up, and owns what lives for the whole
// run: the settings view model, the tray item and the update controller.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    static inline const char* const kShowOnboardingKey = "SettingsShowOnboarding";
    static inline const char* const kFirebaseDebugEnabledKey = "FirebaseDebugEnabled";

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, set while launching finishes.
    static AppDelegate* shared();

    SettingsModel& settingsModel() const noexcept { return *settingsModel_; }
    TrayMenu* statusbarController() const noexcept { return statusbarController_.get(); }
    SoftwareUpdateController* updaterController() const noexcept { return updaterController_.get(); }
    // "SettingsShowOnboarding", true until the onboarding button was pressed once.
    static bool showOnboarding();

    void applicationDidFinishLaunching();
    // The rest of start-up, run once: at once with screen-capture access, else once it is granted.
    void initialSetup();

    void onShowLoginWindow();
    void showSettings();
    void checkForUpdates();
    void visitArchive();
    void showHowItWorks();

    // Whose stored session start-up looks up (the shared one by default; tests hand in their own).
    void setAuthManager(account::AuthManager* authManager) { authManager_ = authManager; }

signals:
    // Start-up has run completely (tests wait for it).
    void initialSetupFinished();

private:
    void registerLogSinks();
    void startSessionCheck();

    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<TrayMenu> statusbarController_;
    std::unique_ptr<SoftwareUpdateController> updaterController_;
    bool initialSetupDone_ = false;
    account::AuthManager* authManager_ = nullptr;
};

} // namespace brivane::app
