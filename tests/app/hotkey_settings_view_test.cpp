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
#include <QLineEdit>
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
    // The state of the stored shortcut's grab, as start-up left it.
    HotKeyStatus status = HotKeyStatus::active;

    HotkeySettingsViewModel::Shortcuts api() {
        return {[this] { return stored; },
                [this](const QKeySequence& sequence) {
                    sets.push_back(sequence);
                    stored = sequence.isEmpty() ? std::nullopt : std::optional<QKeySequence>(sequence);
                    status = takenByOthers.contains(sequence) ? HotKeyStatus::taken : HotKeyStatus::active;
                    return status;
                },
                [this] { return status; }};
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

    // THEN it is stored through the hot-key layer, shown, and said to be in force
    EXPECT_EQ(shortcuts.stored, QKeySequence("Ctrl+Alt+X"));
    EXPECT_EQ(view->shortcutRecorder()->keySequence(), QKeySequence("Ctrl+Alt+X"));
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Ctrl+Alt+X starts a capture.");
    EXPECT_FALSE(view->viewModel().shortcutProblem());
}

TEST_F(HotkeySettingsViewTest, TheTabShowsTheStateOfTheHotKeyAsItOpensInTheDesktopsNotation) {
    struct Case {
        HotKeyStatus status;
        QString text;
        bool problem;
    };
    const std::vector<Case> cases{
        {HotKeyStatus::active, "In force: Super+2 starts a capture.", false},
        {HotKeyStatus::taken, "Another program already uses this shortcut.", true},
        {HotKeyStatus::unsupportedKey, "This key cannot be used as a global shortcut.", true},
        {HotKeyStatus::unavailable, "Global shortcuts need an X11 session.", true},
    };
    for (const Case& c : cases) {
        // GIVEN start-up left the grab of Super+2 in this state
        shortcuts.status = c.status;
        // WHEN the General tab opens
        auto view = makeView();
        view->show();
        // THEN the state is shown at once, and the recorder names the key "Super"
        EXPECT_FALSE(view->shortcutMessageLabel()->isHidden()) << c.text.toStdString();
        EXPECT_EQ(view->shortcutMessageLabel()->text(), c.text);
        EXPECT_EQ(view->viewModel().shortcutProblem(), c.problem) << c.text.toStdString();
        // AND only a problem is shown in red
        view->shortcutMessageLabel()->ensurePolished();
        EXPECT_EQ(view->shortcutMessageLabel()->palette().color(QPalette::WindowText) == QColor("#d70015"),
                  c.problem)
            << c.text.toStdString();
        EXPECT_EQ(view->shortcutRecorder()->findChild<QLineEdit*>()->text(), "Super+2");
        EXPECT_EQ(view->viewModel().captureShortcutText(), "Super+2");
    }
}

TEST_F(HotkeySettingsViewTest, RecordingTheSameKeysAgainTriesTheGrabAgain) {
    // GIVEN Super+2 held by another program at start-up
    shortcuts.status = HotKeyStatus::taken;
    shortcuts.takenByOthers = {QKeySequence("Meta+2")};
    auto view = makeView();
    ASSERT_EQ(view->shortcutMessageLabel()->text(), "Another program already uses this shortcut.");

    // WHEN the other program let it go and the user records Super+2 again
    shortcuts.takenByOthers.clear();
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_2, Qt::MetaModifier);

    // THEN the grab was tried again and the tab says it is in force
    ASSERT_FALSE(shortcuts.sets.empty());
    EXPECT_EQ(shortcuts.sets.back(), QKeySequence("Meta+2"));
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Super+2 starts a capture.");
    EXPECT_FALSE(view->viewModel().shortcutProblem());

    // AND still taken, the same keys keep the message and the shortcut
    shortcuts.takenByOthers = {QKeySequence("Meta+2")};
    EXPECT_FALSE(view->viewModel().recordShortcut(QKeySequence("Meta+2")));
    EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
    EXPECT_TRUE(view->viewModel().shortcutProblem());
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

    EXPECT_TRUE(view->viewModel().shortcutProblem());

    // AND a later shortcut that works replaces the message
    EXPECT_TRUE(view->viewModel().recordShortcut(QKeySequence("Ctrl+Alt+Y")));
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Ctrl+Alt+Y starts a capture.");
    EXPECT_FALSE(view->viewModel().shortcutProblem());
}

TEST_F(HotkeySettingsViewTest, TheRowsAreCentredInTheTabsFrame) {
    // GIVEN the General tab in its 400 x 300 frame
    auto view = makeView();
    view->setFixedSize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // THEN the block of rows (and the button below it) sits in the middle, not at the top
    const auto* rows = view->findChild<QWidget*>("generalRows");
    ASSERT_NE(rows, nullptr);
    const int top = rows->geometry().top();
    const int bottom =
        view->height() -
        view->openLogsButton()->mapTo(view.get(), QPoint(0, view->openLogsButton()->height())).y();
    EXPECT_GT(top, 20);
    EXPECT_NEAR(top, bottom, 3);
    EXPECT_NEAR(rows->geometry().center().x(), view->rect().center().x(), 2);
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
    brivane::services::ChatApiKey chatKey;
    SettingsModel integrations(std::make_shared<brivane::test::MemorySecretStore>(), chatKey);
    SettingsView settings(
        integrations,
        new HotkeySettingsViewModel(
            shortcuts.api(), std::make_unique<LaunchAtLogin>(config.path(), "/usr/bin/brivane"), [] {}),
        new AccountSettingsViewModel(*auth.manager));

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
