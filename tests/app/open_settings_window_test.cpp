// Opening the settings window from code: the program's own window when the settings view model
// exists, else the fallback's settings window, then its preferences window.
#include "app/OpenSettingsWindow.h"
#include "app/SettingsFallback.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "support/MemorySecretStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using brivane::app::openSettingsWindow;
using brivane::app::SettingsModel;
using brivane::app::SettingsView;
using brivane::app::SettingsWindow;

} // namespace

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

TEST(OpenSettingsWindowTest, FallsBackInOrderWhenTheWindowCannotBeMade) {
    // GIVEN no settings view model yet
    SettingsWindow::shared().setViewModel(nullptr);
    BothWindowsFallback both;
    PreferencesOnlyFallback preferencesOnly;
    brivane::app::SettingsFallback neither;

    // WHEN the settings are opened with each fallback
    openSettingsWindow(SettingsWindow::shared(), &both);
    openSettingsWindow(SettingsWindow::shared(), &preferencesOnly);
    openSettingsWindow(SettingsWindow::shared(), &neither);
    openSettingsWindow(SettingsWindow::shared(), nullptr);

    // THEN the settings window wins over the preferences window, which serves when it is the only one
    EXPECT_EQ(both.settings, 1);
    EXPECT_EQ(both.preferences, 0);
    EXPECT_EQ(preferencesOnly.preferences, 1);
    EXPECT_EQ(SettingsWindow::shared().window(), nullptr);
}

TEST(OpenSettingsWindowTest, OpensTheOneSettingsWindowOverTheViewModel) {
    // GIVEN the program's settings view model (the first one made registers itself)
    SettingsWindow::shared().setViewModel(nullptr);
    SettingsModel model(std::make_shared<brivane::test::MemorySecretStore>());
    ASSERT_EQ(SettingsWindow::shared().viewModel(), &model);
    BothWindowsFallback fallback;

    // WHEN the settings are opened twice
    openSettingsWindow(SettingsWindow::shared(), &fallback);
    SettingsView* first = SettingsWindow::shared().window();
    openSettingsWindow(SettingsWindow::shared(), &fallback);

    // THEN one window titled after its first tab shows, and the delegate is not asked
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SettingsWindow::shared().window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "General");
    EXPECT_EQ(&first->settingsViewModel(), &model);
    EXPECT_EQ(fallback.settings, 0);
    delete first;
}

TEST(SettingsWindowTest, OpensInTheMiddleOfTheScreen) {
    // GIVEN the settings window with a view model
    brivane::app::SettingsModel viewModel(std::make_shared<brivane::test::MemorySecretStore>());
    SettingsWindow::shared().setViewModel(&viewModel);
    // WHEN it is opened for the first time
    auto* window = SettingsWindow::shared().open();
    ASSERT_NE(window, nullptr);
    // THEN it is centred on the screen
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(window->geometry().center().x(), middle.x(), 2);
    EXPECT_NEAR(window->geometry().center().y(), middle.y(), 2);
    EXPECT_GT(window->geometry().left(), 0);
    window->close();
    SettingsWindow::shared().setViewModel(nullptr);
}
