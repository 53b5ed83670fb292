// The Account tab against the loopback fake backend: its three states, the reload, sign-out, the
// sign-in request, and a sign-in through the login window while the settings window is open.
#include "WindowControllerDoubles.h"
#include "account/LoginView.h"
#include "app/AccountSettingsView.h"
#include "app/AccountSettingsViewModel.h"
#include "app/AppWindow.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/WindowController.h"
#include "platform/LaunchAtLogin.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brivane::app::AccountSettingsView;
using brivane::app::AccountSettingsViewModel;
using brivane::app::HotkeySettingsViewModel;
using brivane::app::SettingsModel;
using brivane::app::SettingsView;
using brivane::app::WindowController;
using brivane::platform::LaunchAtLogin;
using brivane::test::FakeAuth;
using brivane::test::MemorySecretStore;
using brivane::test::processEventsUntil;
using brivane::test::runTask;
using State = AccountSettingsViewModel::State;

class AccountSettingsViewTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(autostart.isValid()); }

    // The settings window over the fake backend, its Account tab selected and shown.
    std::unique_ptr<SettingsView> openSettings(bool show = true) {
        auto* general = new HotkeySettingsViewModel(
            {[] { return std::optional<QKeySequence>(); },
             [](const QKeySequence&) { return brivane::platform::HotKeyStatus::none; },
             [] { return brivane::platform::HotKeyStatus::none; }, [] {}, [](bool) {}, [] { return false; }},
            std::make_unique<LaunchAtLogin>(autostart.path(), "/usr/bin/brivane"), [] {});
        auto settings = std::make_unique<SettingsView>(integrations, general,
                                                       new AccountSettingsViewModel(*auth.manager));
        settings->tabs()->setCurrentIndex(1);
        if (show) {
            settings->show();
        }
        return settings;
    }

    void signIn() {
        runTask(auth.manager->signIn(QString::fromStdString(*FakeAuth::kAlice.email),
                                     QString::fromStdString(FakeAuth::kAlice.password)));
    }

    // What the tab shows: "Loading..." alone, or the account line and the button.
    static std::vector<QString> shown(const AccountSettingsView& tab) {
        if (tab.loadingLabel()->isVisible()) {
            EXPECT_FALSE(tab.button()->isVisible());
            return {tab.loadingLabel()->text()};
        }
        return {tab.accountLabel()->text(), tab.button()->text()};
    }

    static bool settled(const AccountSettingsView& tab) { return !tab.viewModel().isLoading(); }

    QTemporaryDir autostart;
    FakeAuth auth;
    brivane::services::ChatApiKey chatKey;
    SettingsModel integrations{std::make_shared<MemorySecretStore>(), chatKey};
};

const std::vector<QString> kSignedOut{"Sign in to a Brivane account to use it on this computer", "Sign In"};
const std::vector<QString> kSignedIn{"alice@example.com", "Sign Out"};
const std::vector<QString> kLoading{"Loading..."};

TEST_F(AccountSettingsViewTest, OpeningWithoutASessionShowsLoadingThenSignIn) {
    // GIVEN no stored session
    // WHEN the Account tab comes on screen
    auto settings = openSettings(false);
    AccountSettingsView& tab = *settings->accountTab();
    std::vector<std::vector<QString>> seen;
    QObject::connect(&tab.viewModel(), &AccountSettingsViewModel::changed, &tab,
                     [&] { seen.push_back(shown(tab)); });
    settings->show();

    // THEN it shows "Loading..." and then the sign-in text with "Sign In"
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));
    EXPECT_EQ(tab.viewModel().state(), State::signedOut);
    EXPECT_EQ(seen, (std::vector<std::vector<QString>>{kLoading, kSignedOut}));
    EXPECT_EQ(shown(tab), kSignedOut);
}

TEST_F(AccountSettingsViewTest, OpeningWithASessionShowsTheAddressAndSignOut) {
    // GIVEN a stored session
    signIn();

    // WHEN the Account tab comes on screen
    auto settings = openSettings();
    const AccountSettingsView& tab = *settings->accountTab();

    // THEN it ends signed in
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));
    EXPECT_EQ(tab.viewModel().state(), State::signedIn);
    EXPECT_EQ(shown(tab), kSignedIn);
}

TEST_F(AccountSettingsViewTest, SignOutShowsLoadingThenSignIn) {
    // GIVEN the tab signed in
    signIn();
    auto settings = openSettings();
    AccountSettingsView& tab = *settings->accountTab();
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab) && tab.viewModel().appUser(); }));

    // WHEN "Sign Out" is clicked
    QTest::mouseClick(tab.button(), Qt::LeftButton);

    // THEN "Loading..." shows, and the tab (and the reload the sign-out triggers) ends signed out
    EXPECT_EQ(tab.viewModel().state(), State::loading);
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab) && !auth.manager->currentUser(); }));
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));
    EXPECT_EQ(shown(tab), kSignedOut);
    EXPECT_EQ(auth.backend.requestsTo("POST /auth/v1/logout").size(), 1U);
}

TEST_F(AccountSettingsViewTest, ASignOutTheServerFailsStillSignsOutOnThisComputer) {
    // GIVEN the tab signed in, and a backend that fails the sign-out
    signIn();
    auto settings = openSettings();
    AccountSettingsView& tab = *settings->accountTab();
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab) && tab.viewModel().appUser(); }));
    auth.backend.scriptNext("POST /auth/v1/logout", {500, R"({"msg":"logout broke"})"});

    // WHEN "Sign Out" is clicked
    QTest::mouseClick(tab.button(), Qt::LeftButton);
    ASSERT_TRUE(
        processEventsUntil([&] { return auth.backend.requestsTo("POST /auth/v1/logout").size() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));

    // THEN the session has ended here all the same: "Sign In" is offered (the failure is only logged)
    EXPECT_EQ(shown(tab), kSignedOut);
}

TEST_F(AccountSettingsViewTest, SignInRequestsTheLoginWindowOncePerPress) {
    // GIVEN the tab signed out, and a receiver of its sign-in requests
    int requests = 0;
    auto settings = openSettings();
    AccountSettingsView& tab = *settings->accountTab();
    QObject::connect(&tab.viewModel(), &AccountSettingsViewModel::signInRequested, [&] { ++requests; });
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));

    // WHEN "Sign In" is clicked twice
    QTest::mouseClick(tab.button(), Qt::LeftButton);
    QTest::mouseClick(tab.button(), Qt::LeftButton);

    // THEN two requests went out and the tab is unchanged
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(shown(tab), kSignedOut);
}

TEST_F(AccountSettingsViewTest, SigningInThroughTheLoginWindowUpdatesTheOpenTab) {
    // GIVEN the settings window open on the signed-out Account tab, "Sign In" opening the login window
    brivane::test::WindowControllerDoubles doubles;
    WindowController controller{doubles.parts(*auth.manager)};
    auto settings = openSettings();
    AccountSettingsView& tab = *settings->accountTab();
    QObject::connect(&tab.viewModel(), &AccountSettingsViewModel::signInRequested,
                     [&] { controller.showLoginWindow(); });
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab); }));
    QTest::mouseClick(tab.button(), Qt::LeftButton);
    ASSERT_NE(controller.loginWindow(), nullptr);
    auto* login = controller.loginWindow()->findChild<brivane::account::LoginView*>();
    ASSERT_NE(login, nullptr);

    // WHEN the user signs in there
    QTest::keyClicks(login->emailField(), QString::fromStdString(*FakeAuth::kAlice.email));
    QTest::keyClicks(login->passwordField(), QString::fromStdString(FakeAuth::kAlice.password));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !controller.loginWindow()->isVisible(); }));

    // THEN the open tab shows the new user's address without reopening the settings window
    ASSERT_TRUE(processEventsUntil([&] { return settled(tab) && tab.viewModel().appUser(); }));
    EXPECT_EQ(shown(tab), kSignedIn);
    EXPECT_TRUE(settings->isVisible());
    delete controller.loginWindow();
}

} // namespace
