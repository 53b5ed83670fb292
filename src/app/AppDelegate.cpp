#include "app/AppDelegate.h"

#include "app/AppNotificationNames.h"
#include "app/BVPermissionsController.h"
#include "app/BVStatusBarController.h"
#include "app/BVWindowsController.h"
#include "app/IntegrationsSettingsViewModel.h"
#include "app/OpenSettingsWindow.h"
#include "app/SoftwareUpdateController.h"
#include "account/AuthManager.h"
#include "brivane/logger/ConsoleLogger.h"
#include "brivane/logger/FileLogger.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "platform/AnalyticsClient.h"
#include "platform/AppPaths.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/NotificationCenter.h"
#include "platform/QSettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/WebAppConfiguration.h"

#include <QApplication>
#include <QCoroTask>
#include <QDesktopServices>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace brivane::app {

namespace {

AppDelegate* runningDelegate = nullptr;

QCoro::Task<> checkStoredSession(account::AuthManager* authManager, QPointer<AppDelegate> delegate) {
    bool signedIn = false;
    try {
        co_await authManager->loadCurrentUser();
        signedIn = true;
    } catch (...) {
        // No stored session, or the lookup failed: the login window asks instead.
    }
    if (!signedIn && delegate) {
        BVWindowsController::shared().showLoginWindow();
    }
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), vm_(std::make_unique<IntegrationsSettingsViewModel>()) {}

AppDelegate::~AppDelegate() {
    if (runningDelegate == this) {
        runningDelegate = nullptr;
    }
}

AppDelegate* AppDelegate::shared() { return runningDelegate; }

bool AppDelegate::showOnboarding() {
    return platform::UserDefaults::open()->value(QString::fromLatin1(kShowOnboardingKey), true).toBool();
}

void AppDelegate::applicationDidFinishLaunching() {
    platform::AnalyticsClient::shared();
    platform::UserDefaults::open()->setValue(QString::fromLatin1(kFirebaseDebugEnabledKey), false);
    runningDelegate = this;
    updaterController_ = std::make_unique<SoftwareUpdateController>();
    registerLogSinks();

    if (BVPermissionsController::shared().hasPermission()) {
        initialSetup();
    } else {
        BVWindowsController::shared().showPermissionWindow([this] { initialSetup(); });
    }
}

void AppDelegate::registerLogSinks() {
    auto& hub = logger::LogManager::shared();
    logger::FileLoggerManager::setSharedEnvironment(
        {std::make_shared<platform::QSettingsStore>(platform::UserDefaults::filePath()),
         platform::AppPaths::documentsDirectory().toStdString(), logger::LogClock::system()});
    auto fileLogger = std::make_shared<logger::FileLogger>();
    auto consoleLogger = std::make_shared<logger::ConsoleLogger>();
    const std::vector levels{logger::Level::error, logger::Level::info, logger::Level::debug};
    consoleLogger->setLevels(levels);
    fileLogger->setLevels(levels);
    hub.add(fileLogger);
    hub.add(consoleLogger);
}

void AppDelegate::initialSetup() {
    if (initialSetupDone_) {
        return;
    }
    initialSetupDone_ = true;
    QPointer<AppDelegate> self(this);
    statusbarController_ = std::make_unique<BVStatusBarController>(
        [self] {
            if (self) {
                BVWindowsController::shared().showGettingImageWindows();
            }
        },
        [this] { showSettings(); }, [this] { showHowItWorks(); }, [this] { checkForUpdates(); },
        [this] { visitArchive(); });

    auto& shortcuts = platform::KeyboardShortcuts::shared();
    shortcuts.ensureShortcut(platform::KeyboardShortcuts::kCaptureScreen, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.onKeyUp(platform::KeyboardShortcuts::kCaptureScreen, [self] {
        if (self) {
            BVWindowsController::shared().showGettingImageWindows();
        }
    });
    // Escape belongs to the cancel name only while a capture is open; a run that ended mid-capture
    // may have left it stored, and it must not become a global hot key for every program.
    shortcuts.reset(platform::KeyboardShortcuts::kCaptureScreenCancel);
    shortcuts.onKeyUp(platform::KeyboardShortcuts::kCaptureScreenCancel, [self] {
        if (self) {
            BVWindowsController::shared().closeGettingImageWindows();
        }
    });
    platform::NotificationCenter::defaultCenter().addObserver(
        kShowLoginWindowNotification, this, [this](const platform::Notification&) { onShowLoginWindow(); });

    if (showOnboarding()) {
        BVWindowsController::shared().showOnboardingWindow();
    } else {
        startSessionCheck();
    }
    emit initialSetupFinished();
}

void AppDelegate::startSessionCheck() {
    checkStoredSession(authManager_ != nullptr ? authManager_ : &account::AuthManager::shared(),
                       QPointer<AppDelegate>(this));
}

void AppDelegate::onShowLoginWindow() { BVWindowsController::shared().showLoginWindow(); }

void AppDelegate::showSettings() {
    openSettingsWindow(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
            continue; // menus and tips are not windows of their own
        }
        const QString title = window->windowTitle();
        std::printf("Window: %s\n", title.toUtf8().constData());
        if (title == QLatin1String("General") || title == QLatin1String("Account")) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }
    std::fflush(stdout);
}

void AppDelegate::checkForUpdates() { updaterController_->checkForUpdates(); }

void AppDelegate::visitArchive() {
    const QUrl archive = platform::WebAppConfiguration::archiveUrl();
    if (!archive.isValid()) {
        logger::log("The web application's address is not configured (BRIVANE_WEB_APP_URL); the archive cannot "
                    "be opened.",
                    logger::Level::info);
        return;
    }
    QDesktopServices::openUrl(archive);
}

void AppDelegate::showHowItWorks() { BVWindowsController::shared().showOnboardingWindow(); }

} // namespace brivane::app
