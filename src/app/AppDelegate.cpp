/*
 * Drives start-up and the tray's actions over the components. checkScreenAccessAndStart makes the
 * updater and, once screen access is granted (at once or through the permission window), runs
 * initialSetup a single time. That builds the tray menu, registers the capture and cancel hot
 * keys, reports start-up notices and watches for a tray. It then shows onboarding or checks the
 * stored session, which opens the login window when no user loads. The remaining slots answer tray
 * entries and the settings window's sign-in request.
 */
#include "app/AppDelegate.h"
#include "app/ShortcutNames.h"

#include "account/AuthManager.h"
#include "app/AppComponents.h"
#include "app/OpenSettingsWindow.h"
#include "app/PermissionGate.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutRecorderModel.h"
#include "app/SoftwareUpdateController.h"
#include "app/StartupNotices.h"
#include "app/TrayMenu.h"
#include "app/WindowController.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/sinks/ConsoleSink.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/AppPaths.h"
#include "platform/DesktopNotifier.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/QSettingsStore.h"
#include "platform/UserDefaults.h"
#include "services/WebAppConfiguration.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <utility>

#include <cstdio>

namespace brivane::app {

namespace {

// The window controller arrives as a QPointer because the coroutine resumes after the await, when
// it may be gone. Only a failed load leads to the login window.
QCoro::Task<> checkStoredSession(account::AuthManager* authManager, QPointer<WindowController> windows) {
    bool signedIn = false;
    try {
        co_await authManager->loadCurrentUser();
        signedIn = true;
    } catch (...) {
        // No stored session, or the lookup failed: the login window asks instead.
    }
    if (!signedIn && windows) {
        windows->showLoginWindow();
    }
}

} // namespace

// The notifier lambda holds a reference to the components' notifier, so the components must
// outlive this delegate.
AppDelegate::AppDelegate(AppComponents& components, QObject* parent)
    : QObject(parent), components_(components),
      notifier_([&notifier = components.notifier()](const QString& summary, const QString& body) {
          notifier.notify(summary, body);
      }),
      trayAvailable_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {}

AppDelegate::~AppDelegate() = default;

// A missing key reads as true, so a first run shows onboarding until the stored flag is set to
// false.
bool AppDelegate::showOnboarding() {
    return platform::UserDefaults::open()->value(QString::fromLatin1(kShowOnboardingKey), true).toBool();
}

void AppDelegate::setDesktopOpener(ui::DesktopOpener opener) {
    opener_ = std::move(opener);
    // The updater exists only after checkScreenAccessAndStart, so an opener set earlier waits in
    // opener_ and is handed over there.
    if (updaterController_) {
        updaterController_->setDesktopOpener(opener_);
    }
}

void AppDelegate::checkScreenAccessAndStart() {
    // The analytics client exists already (the components made it); its debug mode is off.
    platform::UserDefaults::open()->setValue(QString::fromLatin1(kFirebaseDebugEnabledKey), false);
    updaterController_ = std::make_unique<SoftwareUpdateController>();
    updaterController_->setDesktopOpener(opener_);

    // initialSetup is reached either here or from the permission window's callback; its own guard
    // stops a second call from repeating the setup.
    if (components_.permissions().hasPermission()) {
        initialSetup();
    } else {
        components_.windows().showPermissionWindow([this] { initialSetup(); });
    }
}

void AppDelegate::registerLogSinks() {
    auto& hub = logger::LogManager::shared();
    logger::FileLoggerManager::setSharedEnvironment(
        {std::make_shared<platform::QSettingsStore>(platform::UserDefaults::filePath()),
         platform::AppPaths::documentsDirectory().toStdString(), logger::LogClock::system()});
    auto fileLogger = std::make_shared<logger::FileSink>();
    auto consoleLogger = std::make_shared<logger::ConsoleSink>();
    const std::vector levels{logger::Level::error, logger::Level::info, logger::Level::debug};
    consoleLogger->setLevels(levels);
    fileLogger->setLevels(levels);
    hub.add(fileLogger);
    hub.add(consoleLogger);
}

void AppDelegate::initialSetup() {
    // The guard makes the tray menu, hot-key handlers and connections below get made only once,
    // whichever path calls first.
    if (initialSetupDone_) {
        return;
    }
    initialSetupDone_ = true;
    // Hot-key callbacks capture this QPointer rather than this, so a key pressed after the
    // delegate is gone does nothing.
    QPointer<AppDelegate> self(this);
    trayMenu_ = std::make_unique<TrayMenu>();
    connect(trayMenu_.get(), &TrayMenu::howItWorksRequested, this, &AppDelegate::showHowItWorks);
    connect(trayMenu_.get(), &TrayMenu::updateCheckRequested, this, &AppDelegate::checkForUpdates);
    connect(trayMenu_.get(), &TrayMenu::archiveRequested, this, &AppDelegate::visitArchive);
    connect(trayMenu_.get(), &TrayMenu::captureRequested, &components_.windows(),
            &WindowController::startCapture);
    connect(trayMenu_.get(), &TrayMenu::settingsRequested, this, &AppDelegate::showSettings);
    connect(trayMenu_.get(), &TrayMenu::quitRequested, qApp, &QCoreApplication::quit);

    platform::KeyboardShortcuts& shortcuts = components_.shortcuts();
    // ensureShortcut runs first so the capture name has stored keys before they are read back.
    // Only the first key combination of the sequence is checked; a non-empty refusal reason means
    // it is logged and replaced by the default.
    shortcuts.ensureShortcut(app::kCaptureShortcut, app::kDefaultCaptureKeys);
    // A key that an earlier recorder let through (a letter, Escape, Ctrl+C) would be taken from
    // every program the user types in: the default takes its place before anything is grabbed.
    if (const auto stored = shortcuts.getShortcut(app::kCaptureShortcut)) {
        if (const QString reason = ShortcutRecorderModel::refusal((*stored)[0]); !reason.isEmpty()) {
            logger::log("The stored capture shortcut cannot be used: " + reason.toStdString() + " " +
                            platform::KeyboardShortcuts::displayText(app::kDefaultCaptureKeys).toStdString() +
                            " takes its place.",
                        logger::Level::info);
            shortcuts.setShortcut(app::kCaptureShortcut, app::kDefaultCaptureKeys);
        }
    }
    shortcuts.onKeyUp(app::kCaptureShortcut, [self] {
        if (self) {
            self->components_.windows().startCapture();
        }
    });
    // Escape belongs to the cancel name only while a capture is open; a run that ended mid-capture
    // may have left it stored, and it must not become a global hot key for every program.
    shortcuts.reset(app::kCaptureCancelShortcut);
    shortcuts.onKeyUp(app::kCaptureCancelShortcut, [self] {
        if (self) {
            self->components_.windows().endCapture();
        }
    });
    // UniqueConnection keeps the sign-in request from being connected twice to the same slot.
    connect(&components_.settingsWindow(), &SettingsWindow::signInRequested, this,
            &AppDelegate::onShowLoginWindow, Qt::UniqueConnection);
    tellWhatStartupFound();

    // Onboarding and the session check exclude each other here; the stored-session check, and any
    // login window it opens, runs only when onboarding is not shown.
    if (showOnboarding()) {
        components_.windows().showOnboardingWindow();
    } else {
        startSessionCheck();
    }
    // Emitted after onboarding is shown or the session check is started; that check's await may
    // still be pending.
    emit initialSetupFinished();
}

QKeySequence AppDelegate::captureShortcut() const {
    // A shortcut the user cleared is none (start-up has stored the default otherwise).
    return components_.shortcuts().getShortcut(app::kCaptureShortcut).value_or(QKeySequence());
}

platform::HotKeyStatus AppDelegate::captureShortcutStatus() const {
    return components_.shortcuts().status(app::kCaptureShortcut);
}

void AppDelegate::tellWhatStartupFound() {
    // A hot-key notice is sent only when StartupNotices returns one for this status and key
    // sequence.
    if (const auto notice = StartupNotices::hotKey(captureShortcutStatus(), captureShortcut())) {
        notifier_(notice->summary, notice->body);
    }
    // At login the panel often starts after the program: only a tray that never came is told.
    trayWatch_ = std::make_unique<TrayWatch>(trayAvailable_, trayGracePeriod_);
    connect(trayWatch_.get(), &TrayWatch::noTray, this, [this] {
        // The tray item shows up by itself once a tray starts.
        logger::log("No system tray on this desktop: the menu appears once a tray runs.",
                    logger::Level::info);
        const StartupNotices::Notice notice =
            StartupNotices::noTray(captureShortcut(), captureShortcutStatus());
        notifier_(notice.summary, notice.body);
    });
    trayWatch_->start();
}

void AppDelegate::startSessionCheck() {
    checkStoredSession(&components_.auth(), &components_.windows());
}

void AppDelegate::onShowLoginWindow() {
    components_.windows().showLoginWindow();
}

void AppDelegate::showSettings() {
    openSettingsWindow(components_.settingsWindow());
    // After settings opens, every top-level window except menus and tool tips has its title
    // printed to stdout; the ones titled "General" or "Account" are raised. stdout is flushed
    // afterwards so the lines appear at once even when piped.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
            continue; // menus and tips are not windows of their own
        }
        const QString title = window->windowTitle();
        std::printf("Window: %s\n", title.toUtf8().constData());
        if (title == QLatin1String("General") || title == QLatin1String("Account")) {
            ui::WindowPlacement::bringForward(*window);
        }
    }
    std::fflush(stdout);
}

void AppDelegate::checkForUpdates() {
    updaterController_->checkForUpdates();
}

void AppDelegate::visitArchive() {
    const QUrl archive = services::WebAppConfiguration::archiveUrl();
    // An invalid address, as when the web application's address is not configured, gets a log line
    // and a message through the opener instead of an open attempt.
    if (!archive.isValid()) {
        logger::log(
            "The web application's address is not configured (BRIVANE_WEB_APP_URL); the archive cannot "
            "be opened.",
            logger::Level::info);
        opener_.present(tr("The archive cannot be opened"),
                        tr("No web application address is configured for this copy of Brivane "
                           "(set BRIVANE_WEB_APP_URL)."));
        return;
    }
    opener_.open(archive);
}

void AppDelegate::showHowItWorks() {
    // "How it works" reopens the onboarding window.
    components_.windows().showOnboardingWindow();
}

} // namespace brivane::app
