// Start-up after onboarding was seen: the stored-session check, the login-window notification,
// the menu's "Settings" and the levels the registered log sinks keep.
#include "AppDelegateTestSupport.h"
#include "account/LoginView.h"
#include "app/AppDelegate.h"
#include "app/AppWindow.h"
#include "app/OnboardingView.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "app/WindowController.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/RunTask.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

using brivane::account::AuthManager;
using brivane::account::LoginView;
using brivane::app::AppComponents;
using brivane::app::AppDelegate;
using brivane::app::OnboardingView;
using brivane::app::WindowController;
using brivane::test::countVisibleWindowsWith;
using brivane::test::FakeAuth;
using brivane::test::processEventsFor;
using brivane::test::processEventsUntil;

// A run after the onboarding button was pressed once.
struct LaterLaunch : brivane::test::FreshStart {
    explicit LaterLaunch(AppComponents::Options options = {}) : FreshStart(std::move(options)) {
        brivane::platform::UserDefaults::open()->setValue(
            QString::fromLatin1(AppDelegate::kShowOnboardingKey), false);
    }

    bool loginWindowShown() const {
        const auto* window = components.windows().loginWindow();
        return window != nullptr && window->isVisible();
    }

    void closeLoginWindow() const {
        if (auto* window = components.windows().loginWindow()) {
            window->close();
        }
    }
};

std::size_t countLinesStartingWith(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(AppDelegateLaterLaunch, WithoutAStoredSessionTheLoginWindowOpensOnceAndComesBackOnRequest) {
    // GIVEN a later launch and a backend that knows no session of this computer
    FakeAuth auth;
    LaterLaunch launch({.backend = auth.client});

    // WHEN start-up runs
    launch.delegate.initialSetup();

    // THEN the login window opens instead of the onboarding window
    ASSERT_TRUE(processEventsUntil([&] { return launch.loginWindowShown(); }));
    EXPECT_EQ(countVisibleWindowsWith<OnboardingView>(), 0);
    auto* first = launch.components.windows().loginWindow();

    // WHEN the login window is closed and the settings ask for sign-in twice
    launch.closeLoginWindow();
    emit launch.components.settingsWindow().signInRequested();
    emit launch.components.settingsWindow().signInRequested();

    // THEN the same one window is back in front, not a second one
    EXPECT_EQ(launch.components.windows().loginWindow(), first);
    EXPECT_TRUE(launch.loginWindowShown());
    EXPECT_EQ(countVisibleWindowsWith<LoginView>(), 1);
    launch.closeLoginWindow();
}

TEST(AppDelegateLaterLaunch, WithAStoredSessionNothingOpensAndTheUserIsCurrent) {
    // GIVEN a later launch of a computer whose session was kept by an earlier run
    FakeAuth auth;
    brivane::test::runTask(auth.manager->signIn(QString::fromStdString(*FakeAuth::kAlice.email),
                                                QString::fromStdString(FakeAuth::kAlice.password)));
    LaterLaunch launch({.backend = auth.client});
    AuthManager& thisRun = launch.components.auth();
    ASSERT_FALSE(thisRun.currentUser().has_value());

    // WHEN start-up runs
    launch.delegate.initialSetup();

    // THEN the session check makes Alice current and opens no window
    ASSERT_TRUE(processEventsUntil([&] { return thisRun.currentUser().has_value(); }));
    EXPECT_EQ(thisRun.currentUser()->uid, FakeAuth::kAliceUid);
    processEventsFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(launch.loginWindowShown());
    EXPECT_EQ(countVisibleWindowsWith<OnboardingView>(), 0);
}

TEST(AppDelegateLaterLaunch, SettingsPrintsEveryWindowAndBringsTheSettingsWindowToTheFront) {
    // GIVEN the program's delegate, its settings window already open and then hidden behind others
    LaterLaunch launch;
    auto* settings = launch.components.settingsWindow().open();
    ASSERT_NE(settings, nullptr);
    settings->hide();

    // WHEN "Settings" is chosen from the menu
    testing::internal::CaptureStdout();
    launch.delegate.showSettings();
    const std::string printed = testing::internal::GetCapturedStdout();

    // THEN the window titled after its tab is shown, and every application window printed one line
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), "General");
    const auto windows = QApplication::topLevelWidgets();
    const auto listed = std::count_if(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
    });
    EXPECT_EQ(countLinesStartingWith(printed, "Window: "), static_cast<std::size_t>(listed));
    EXPECT_EQ(countLinesStartingWith(printed, "Window: General"), 1U);
}

TEST(AppDelegateLaterLaunch, AWarningReachesNeitherTheConsoleNorTheLogFiles) {
    // GIVEN a finished launch, with its console and file sinks registered
    FakeAuth auth;
    LaterLaunch launch({.backend = auth.client});
    launch.delegate.registerLogSinks(); // as start-up does first
    launch.delegate.checkScreenAccessAndStart();

    // WHEN a warning and an error are logged
    testing::internal::CaptureStdout();
    brivane::logger::log("later-launch warning 7f3a", brivane::logger::Level::warn);
    brivane::logger::log("later-launch error 7f3a", brivane::logger::Level::error);
    brivane::logger::LogManager::shared().flush();
    const std::string printed = testing::internal::GetCapturedStdout();

    // THEN only the error is printed and written to the log files
    EXPECT_NE(printed.find("later-launch error 7f3a"), std::string::npos);
    EXPECT_EQ(printed.find("later-launch warning 7f3a"), std::string::npos);
    std::string written;
    for (const auto& record : brivane::logger::FileSink().logFileRecords()) {
        written += record.header + " " + record.body;
    }
    EXPECT_NE(written.find("later-launch error 7f3a"), std::string::npos);
    EXPECT_EQ(written.find("later-launch warning 7f3a"), std::string::npos);
    processEventsUntil([&] { return launch.loginWindowShown(); });
    launch.closeLoginWindow();
}

} // namespace
