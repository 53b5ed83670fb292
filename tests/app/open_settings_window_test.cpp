// Opening the settings window from code: the program's own window when the settings view model
// exists, else the application delegate's settings, then preferences slot.
#include "app/OpenSettingsWindow.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "support/MemorySecretStore.h"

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

// Delegates that answer one or both of the fallback slots.
class BothSlotsDelegate : public QObject {
    Q_OBJECT
  public:
    int settings = 0;
    int preferences = 0;
  public slots:
    void showSettingsWindow() { ++settings; }
    void showPreferencesWindow() { ++preferences; }
};

class PreferencesOnlyDelegate : public QObject {
    Q_OBJECT
  public:
    int preferences = 0;
  public slots:
    void showPreferencesWindow() { ++preferences; }
};

TEST(OpenSettingsWindowTest, FallsBackToTheDelegateInOrder) {
    // GIVEN no settings view model yet
    SettingsWindow::shared().setViewModel(nullptr);
    BothSlotsDelegate both;
    PreferencesOnlyDelegate preferencesOnly;
    QObject neither;

    // WHEN the settings are opened with each delegate
    openSettingsWindow(&both);
    openSettingsWindow(&preferencesOnly);
    openSettingsWindow(&neither);
    openSettingsWindow(nullptr);

    // THEN the settings slot wins over the preferences slot, which serves when it is the only one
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
    BothSlotsDelegate delegate;

    // WHEN the settings are opened twice
    openSettingsWindow(&delegate);
    SettingsView* first = SettingsWindow::shared().window();
    openSettingsWindow(&delegate);

    // THEN one window titled after its first tab shows, and the delegate is not asked
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SettingsWindow::shared().window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "General");
    EXPECT_EQ(&first->settingsViewModel(), &model);
    EXPECT_EQ(delegate.settings, 0);
    delete first;
}

#include "open_settings_window_test.moc"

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
