// The General tab: the capture shortcut recorder (stored at once, a taken combination refused with
// the old one kept), "Open on startup" in a temporary XDG_CONFIG_HOME, the feedback text, "Open logs",
// and the tabbed settings window whose title follows the selected tab.
#include "app/AccountSettingsViewModel.h"
#include "app/HotkeySettingsView.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "platform/LaunchAtLogin.h"
#include "platform/UserDefaults.h"
#include "support/FakeAuth.h"
#include "support/MemorySecretStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brivane::app::AccountSettingsViewModel;
using brivane::app::HotkeySettingsView;
using brivane::app::HotkeySettingsViewModel;
using brivane::app::SettingsModel;
using brivane::app::SettingsView;
using brivane::platform::HotKeyStatus;
using brivane::platform::LaunchAtLogin;
using brivane::platform::UserDefaults;

// A hot-key layer in memory: stores what it is given; combinations listed as taken are stored
// and then reported as owned by another program, as the real grab does.
struct FakeShortcuts {
    std::optional<QKeySequence> stored;
    QList<QKeySequence> takenByOthers;
    std::vector<QKeySequence> sets;

    HotkeySettingsViewModel::Shortcuts api() {
        return {[this] { return stored; },
                [this](const QKeySequence& sequence) {
                    sets.push_back(sequence);
                    stored = sequence.isEmpty() ? std::nullopt : std::optional<QKeySequence>(sequence);
                    return takenByOthers.contains(sequence) ? HotKeyStatus::taken : HotKeyStatus::active;
                }};
    }
};

class HotkeySettingsViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        shortcuts.stored = QKeySequence("Meta+2");
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previousConfig); }

    std::unique_ptr<HotkeySettingsView> makeView() {
        // The autostart folder as the program finds it: under XDG_CONFIG_HOME.
        return std::make_unique<HotkeySettingsView>(new HotkeySettingsViewModel(
            shortcuts.api(),
            std::make_unique<LaunchAtLogin>(LaunchAtLogin::defaultAutostartDirectory(), "/usr/bin/brivane"),
            [this] { ++logWindows; }));
    }

    QString autostartFile() const { return config.path() + "/autostart/app.brivane.Brivane.desktop"; }

    QTemporaryDir config;
    QByteArray previousConfig;
    FakeShortcuts shortcuts;
    int logWindows = 0;
};

TEST_F(HotkeySettingsViewTest, RecordedShortcutIsStoredAtOnce) {
    // GIVEN the General tab showing the stored capture shortcut
    auto view = makeView();
    EXPECT_EQ(view->shortcutRecorder()->keySequence(), QKeySequence("Meta+2"));

    // WHEN the user records Ctrl+Alt+X
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);

    // THEN it is stored through the hot-key layer, shown, and no message appears
    EXPECT_EQ(shortcuts.stored, QKeySequence("Ctrl+Alt+X"));
    EXPECT_EQ(view->shortcutRecorder()->keySequence(), QKeySequence("Ctrl+Alt+X"));
    EXPECT_TRUE(view->shortcutMessageLabel()->isHidden());
}

TEST_F(HotkeySettingsViewTest, ShortcutOwnedByAnotherProgramIsRefusedAndTheOldOneKept) {
    // GIVEN Ctrl+Alt+T held by another program
    shortcuts.takenByOthers = {QKeySequence("Ctrl+Alt+T")};
    auto view = makeView();

    // WHEN the user records it
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);

    // THEN the old shortcut is back in force and shown, with a visible reason
    EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
    EXPECT_EQ(shortcuts.sets.back(), QKeySequence("Meta+2"));
    EXPECT_EQ(view->shortcutRecorder()->keySequence(), QKeySequence("Meta+2"));
    EXPECT_FALSE(view->shortcutMessageLabel()->isHidden());
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "Another program already uses this shortcut.");

    // AND a later shortcut that works clears the message
    EXPECT_TRUE(view->viewModel().recordShortcut(QKeySequence("Ctrl+Alt+Y")));
    EXPECT_TRUE(view->shortcutMessageLabel()->isHidden());
}

TEST_F(HotkeySettingsViewTest, OpenOnStartupWritesAndRemovesTheAutostartEntry) {
    // GIVEN no autostart entry
    auto view = makeView();
    ASSERT_FALSE(view->openOnStartupToggle()->isChecked());

    // WHEN the toggle is switched on
    QTest::mouseClick(view->openOnStartupToggle(), Qt::LeftButton);

    // THEN the entry exists in $XDG_CONFIG_HOME/autostart and starts our binary
    ASSERT_TRUE(QFile::exists(autostartFile()));
    QFile entry(autostartFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("Type=Application"));
    EXPECT_TRUE(text.contains("Exec=/usr/bin/brivane"));
    EXPECT_TRUE(view->viewModel().openOnStartup());
    // AND a new tab shows it switched on
    EXPECT_TRUE(makeView()->openOnStartupToggle()->isChecked());

    // WHEN it is switched off again
    QTest::mouseClick(view->openOnStartupToggle(), Qt::LeftButton);

    // THEN the entry is gone
    EXPECT_FALSE(QFile::exists(autostartFile()));
    EXPECT_FALSE(view->openOnStartupToggle()->isChecked());
}

TEST_F(HotkeySettingsViewTest, AutostartFolderThatCannotBeMadeShowsAMessage) {
    // GIVEN a file where the autostart folder should be
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto view = makeView();

    // WHEN the toggle is switched on
    QTest::mouseClick(view->openOnStartupToggle(), Qt::LeftButton);

    // THEN the toggle stays off and the tab says why
    EXPECT_FALSE(view->openOnStartupToggle()->isChecked());
    EXPECT_FALSE(view->startupMessageLabel()->isHidden());
}

TEST_F(HotkeySettingsViewTest, FeedbackTextOpenLogsAndAutoPaste) {
    // GIVEN the General tab
    auto view = makeView();

    // THEN the feedback address stands on its own line
    EXPECT_EQ(view->feedbackLabel()->text(), "Have feedback? Send an email to \nfeedback@brivane.app");

    // AND each press of "Open logs" asks for one more log window
    QTest::mouseClick(view->openLogsButton(), Qt::LeftButton);
    QTest::mouseClick(view->openLogsButton(), Qt::LeftButton);
    EXPECT_EQ(logWindows, 2);

    // AND "autoPaste" defaults to false, and changing it changes nothing else
    EXPECT_FALSE(HotkeySettingsViewModel::autoPaste());
    UserDefaults::open()->setValue("autoPaste", true);
    EXPECT_TRUE(HotkeySettingsViewModel::autoPaste());
    EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
}

TEST_F(HotkeySettingsViewTest, SettingsWindowTitleFollowsTheSelectedTab) {
    // GIVEN the settings window
    brivane::test::FakeAuth auth;
    SettingsModel integrations(std::make_shared<brivane::test::MemorySecretStore>());
    SettingsView settings(
        integrations,
        new HotkeySettingsViewModel(
            shortcuts.api(), std::make_unique<LaunchAtLogin>(config.path(), "/usr/bin/brivane"), [] {}),
        new AccountSettingsViewModel(auth.manager.get()));

    // THEN the tabs are "General" and "Account", and the title is the selected tab's label
    ASSERT_EQ(settings.tabs()->count(), 2);
    EXPECT_EQ(settings.tabs()->tabText(0), "General");
    EXPECT_EQ(settings.tabs()->tabText(1), "Account");
    EXPECT_EQ(settings.windowTitle(), "General");
    EXPECT_EQ(settings.size(), QSize(500, 400));
    settings.tabs()->setCurrentIndex(1);
    EXPECT_EQ(settings.windowTitle(), "Account");
    settings.tabs()->setCurrentIndex(0);
    EXPECT_EQ(settings.windowTitle(), "General");
}

} // namespace
