#pragma once

#include "app/TrayWatch.h"
#include "platform/HotKeyStatus.h"
#include "ui/DesktopOpener.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <memory>

namespace brivane::logger {
class FileSink;
class ConsoleSink;
} // namespace brivane::logger

namespace brivane::app {

class AppComponents;
class TrayMenu;
class SoftwareUpdateController;

// Runs start-up in its fixed order once the event loop is up, over the program's components, and
// owns what start-up makes: the tray item and the update controller.
class AppDelegate final : public QObject {
    Q_OBJECT
  public:
    static inline const char* const kShowOnboardingKey = "SettingsShowOnboarding";
    static inline const char* const kFirebaseDebugEnabledKey = "FirebaseDebugEnabled";

    // The components outlive the delegate.
    explicit AppDelegate(AppComponents& components, QObject* parent = nullptr);
    ~AppDelegate() override;

    TrayMenu* trayMenu() const noexcept { return trayMenu_.get(); }
    SoftwareUpdateController* updaterController() const noexcept { return updaterController_.get(); }
    // "SettingsShowOnboarding", true until the onboarding button was pressed once.
    static bool showOnboarding();

    // Once the event loop runs: records the debug flag, makes the update controller and runs
    // initialSetup() at once when the screen may be read, else after the permission window.
    void checkScreenAccessAndStart();
    // Registers the file and console sinks with the logging hub; start-up calls it first, once.
    void registerLogSinks();
    // The rest of start-up, run once: at once with screen-capture access, else once it is granted.
    void initialSetup();

    void onShowLoginWindow();
    void showSettings();
    void checkForUpdates();
    void visitArchive();
    void showHowItWorks();

    // How start-up's desktop notifications are sent (D-Bus by default; tests record them).
    using Notifier = std::function<void(const QString& summary, const QString& body)>;
    void setNotifier(Notifier notifier) { notifier_ = std::move(notifier); }
    // Whether the desktop has a system tray (asked of Qt by default), and how long start-up waits
    // for one to appear before it says there is none.
    void setTrayCheck(std::function<bool()> trayAvailable,
                      std::chrono::milliseconds gracePeriod = TrayWatch::kGracePeriod) {
        trayAvailable_ = std::move(trayAvailable);
        trayGracePeriod_ = gracePeriod;
    }
    // How addresses (the update dialog's links too) are opened and short messages shown.
    void setDesktopOpener(ui::DesktopOpener opener);

  signals:
    // Start-up has run completely (tests wait for it).
    void initialSetupFinished();

  private:
    void startSessionCheck();
    void tellWhatStartupFound();
    // The capture shortcut as it is now, and what became of its grab.
    QKeySequence captureShortcut() const;
    platform::HotKeyStatus captureShortcutStatus() const;

    AppComponents& components_;
    std::unique_ptr<TrayMenu> trayMenu_;
    std::unique_ptr<SoftwareUpdateController> updaterController_;
    bool initialSetupDone_ = false;
    Notifier notifier_;
    std::function<bool()> trayAvailable_;
    std::chrono::milliseconds trayGracePeriod_ = TrayWatch::kGracePeriod;
    std::unique_ptr<TrayWatch> trayWatch_;
    ui::DesktopOpener opener_;
};

} // namespace brivane::app
