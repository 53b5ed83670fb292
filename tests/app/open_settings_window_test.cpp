// Opening the settings window from code: the program's own window when it can be made, else the
// fallback's settings window, then its preferences window.
#include "app/AccountSettingsViewModel.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/OpenSettingsWindow.h"
#include "app/SettingsFallback.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "platform/LaunchAtLogin.h"
#include "support/FakeAuth.h"
#include "support/MemorySecretStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using brivane::app::openSettingsWindow;
using brivane::app::SettingsModel;
using brivane::app::SettingsView;
using brivane::app::SettingsWindow;

// Fallbacks that have one or both of the other settings windows.
class BothWindowsFallback : public brivane::app::SettingsFallback {
  public:
    int settings = 0;
    int preferences = 0;
    bool showSettingsWindow() override { return ++settings > 0; }
    bool showPreferencesWindow() override { return ++preferences > 0; }
};

class PreferencesOnlyFallback : public brivane::app::SettingsFallback {
  public:
    int preferences = 0;
    bool showPreferencesWindow() override { return ++preferences > 0; }
};

// A settings window over a settings model of its own, with the real tabs over test doubles.
struct Settings {
    SettingsView* makeView(SettingsModel& model) {
        auto* general = new brivane::app::HotkeySettingsViewModel(
            {[] { return std::optional<QKeySequence>(); },
             [](const QKeySequence&) { return brivane::platform::HotKeyStatus::none; },
             [] { return brivane::platform::HotKeyStatus::none; }, [] {}, [](bool) {}, [] { return false; }},
            std::make_unique<brivane::platform::LaunchAtLogin>(autostart.path(), "/usr/bin/brivane"), [] {});
        return new SettingsView(model, general, new brivane::app::AccountSettingsViewModel(*auth.manager));
    }

    QTemporaryDir autostart;
    brivane::test::FakeAuth auth;
    brivane::services::ChatApiKey chatKey;
    SettingsModel model{std::make_shared<brivane::test::MemorySecretStore>(), chatKey};
    SettingsWindow window{model, [this](SettingsModel& viewModel) { return makeView(viewModel); }};
};

TEST(OpenSettingsWindowTest, FallsBackInOrderWhenTheWindowCannotBeMade) {
    // GIVEN a settings window that cannot be made
    brivane::services::ChatApiKey chatKey;
    SettingsModel model(std::make_shared<brivane::test::MemorySecretStore>(), chatKey);
    SettingsWindow unmakeable(model, [](SettingsModel&) -> SettingsView* { return nullptr; });
    BothWindowsFallback both;
    PreferencesOnlyFallback preferencesOnly;
    brivane::app::SettingsFallback neither;

    // WHEN the settings are opened with each fallback
    openSettingsWindow(unmakeable, &both);
    openSettingsWindow(unmakeable, &preferencesOnly);
    openSettingsWindow(unmakeable, &neither);
    openSettingsWindow(unmakeable, nullptr);

    // THEN the settings window wins over the preferences window, which serves when it is the only one
    EXPECT_EQ(both.settings, 1);
    EXPECT_EQ(both.preferences, 0);
    EXPECT_EQ(preferencesOnly.preferences, 1);
    EXPECT_EQ(unmakeable.window(), nullptr);
}

TEST(OpenSettingsWindowTest, OpensTheOneSettingsWindowOverTheViewModel) {
    // GIVEN the program's settings window over its view model
    Settings settings;
    BothWindowsFallback fallback;

    // WHEN the settings are opened twice
    openSettingsWindow(settings.window, &fallback);
    SettingsView* first = settings.window.window();
    openSettingsWindow(settings.window, &fallback);

    // THEN one window titled after its first tab shows, and the fallback is not asked
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(settings.window.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "General");
    EXPECT_EQ(&first->settingsViewModel(), &settings.model);
    EXPECT_EQ(fallback.settings, 0);
}

TEST(SettingsWindowTest, OpensInTheMiddleOfTheScreen) {
    // GIVEN the settings window
    Settings settings;
    // WHEN it is opened for the first time
    auto* window = settings.window.open();
    ASSERT_NE(window, nullptr);
    // THEN it is centred on the screen
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(window->geometry().center().x(), middle.x(), 2);
    EXPECT_NEAR(window->geometry().center().y(), middle.y(), 2);
    EXPECT_GT(window->geometry().left(), 0);
}

} // namespace
