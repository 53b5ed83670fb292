// The General tab: the capture shortcut recorder (stored at once, a taken combination refused with
// the old one kept), "Open on startup" in a temporary XDG_CONFIG_HOME, the feedback text, "Open logs",
// and the tabbed settings window whose title follows the selected tab.
#include "app/AccountSettingsViewModel.h"
#include "app/HotkeySettingsView.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "app/ShortcutRecorder.h"
#include "app/ShortcutRecorderModel.h"
#include "platform/LaunchAtLogin.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/MemorySecretStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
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

    bool cleared = false;
    bool paused = false;
    // The stored shortcut could not be read at start; the default took its place.
    bool replacedDamaged = false;

    HotkeySettingsViewModel::Shortcuts api() {
        return {[this] { return stored; },
                [this](const QKeySequence& sequence) {
                    sets.push_back(sequence);
                    stored = sequence.isEmpty() ? std::nullopt : std::optional<QKeySequence>(sequence);
                    cleared = false;
                    status = takenByOthers.contains(sequence) ? HotKeyStatus::taken : HotKeyStatus::active;
                    return status;
                },
                [this] { return status; },
                [this] {
                    stored.reset();
                    cleared = true;
                    status = HotKeyStatus::none;
                },
                [this](bool pause) { paused = pause; },
                [this] { return replacedDamaged; }};
    }
};

// Clicks the recorder, as the user does to start recording, and types a combination into it.
void record(HotkeySettingsView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(view.shortcutRecorder(), Qt::LeftButton);
    QTest::keyClick(view.shortcutRecorder(), key, modifiers);
}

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
    EXPECT_EQ(view->shortcutRecorder()->text(), "Super+2");

    // WHEN the user records Ctrl+Alt+X
    record(*view, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);

    // THEN it is stored through the hot-key layer, shown, and said to be in force
    EXPECT_EQ(shortcuts.stored, QKeySequence("Ctrl+Alt+X"));
    EXPECT_EQ(view->shortcutRecorder()->text(), "Ctrl+Alt+X");
    EXPECT_FALSE(view->viewModel().recorder().isRecording());
    EXPECT_FALSE(shortcuts.paused);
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
        EXPECT_EQ(view->shortcutRecorder()->text(), "Super+2");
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
    record(*view, Qt::Key_2, Qt::MetaModifier);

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
    record(*view, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);

    // THEN the old shortcut is back in force and shown, with a visible reason that names both
    EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
    EXPECT_EQ(shortcuts.sets.back(), QKeySequence("Meta+2"));
    EXPECT_EQ(view->shortcutRecorder()->text(), "Super+2");
    EXPECT_FALSE(view->shortcutMessageLabel()->isHidden());
    EXPECT_EQ(view->shortcutMessageLabel()->text(),
              "Ctrl+Alt+T is used by another program; Super+2 stays in force.");

    EXPECT_TRUE(view->viewModel().shortcutProblem());

    // AND a later shortcut that works replaces the message
    EXPECT_TRUE(view->viewModel().recordShortcut(QKeySequence("Ctrl+Alt+Y")));
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Ctrl+Alt+Y starts a capture.");
    EXPECT_FALSE(view->viewModel().shortcutProblem());
}

TEST_F(HotkeySettingsViewTest, ARefusalNamesTheRefusedKeysAndWhatStaysUntilTheShortcutChanges) {
    struct Case {
        std::string what;
        std::optional<QKeySequence> inForce; // none: cleared by the user
        QList<QKeySequence> taken;
        QString message;
    };
    const std::vector<Case> cases{
        {"another shortcut in force",
         QKeySequence("Meta+3"),
         {QKeySequence("Meta+2")},
         "Super+2 is used by another program; Super+3 stays in force."},
        {"a shortcut the user cleared",
         std::nullopt,
         {QKeySequence("Meta+2")},
         "Super+2 is used by another program; there is still no shortcut: start a capture from the tray "
         "menu (Start capture)."},
        {"a shortcut whose own grab fails too",
         QKeySequence("Meta+3"),
         {QKeySequence("Meta+2"), QKeySequence("Meta+3")},
         "Super+2 is used by another program; Super+3 stays, but does not work either: Another program "
         "already uses this shortcut."},
    };
    for (const Case& c : cases) {
        // GIVEN the General tab with this shortcut in force (or none) and Super+2 held elsewhere
        shortcuts = FakeShortcuts();
        shortcuts.stored = c.inForce;
        shortcuts.cleared = !c.inForce;
        shortcuts.status = c.inForce ? HotKeyStatus::active : HotKeyStatus::none;
        shortcuts.takenByOthers = c.taken;
        auto view = makeView();
        view->show();

        // WHEN the user records Super+2
        record(*view, Qt::Key_2, Qt::MetaModifier);

        // THEN the red line names the refused keys and what stays, and the recorder shows what stays
        EXPECT_EQ(view->shortcutMessageLabel()->text(), c.message) << c.what;
        EXPECT_TRUE(view->viewModel().shortcutProblem()) << c.what;
        EXPECT_EQ(view->shortcutRecorder()->text(), c.inForce ? "Super+3" : "") << c.what;
        EXPECT_EQ(shortcuts.cleared, !c.inForce) << c.what;

        // AND once the shortcut in force changes the message goes
        record(*view, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Ctrl+Alt+Y starts a capture.") << c.what;
        EXPECT_FALSE(view->viewModel().shortcutProblem()) << c.what;
    }
}

TEST_F(HotkeySettingsViewTest, AClearedShortcutStaysClearedWhenARecordingIsRefused) {
    // GIVEN Super+2 in force and Super+3 held by another program
    shortcuts.takenByOthers = {QKeySequence("Meta+3")};
    auto view = makeView();
    view->show();

    // WHEN the user clears the shortcut and then records Super+3
    record(*view, Qt::Key_Backspace);
    ASSERT_TRUE(shortcuts.cleared);
    record(*view, Qt::Key_3, Qt::MetaModifier);

    // THEN the refusal leaves the shortcut cleared (so the next launch grabs nothing), not reset
    // (which would bring Super+2 back at the next launch)
    EXPECT_TRUE(shortcuts.cleared);
    EXPECT_FALSE(shortcuts.stored.has_value());
    EXPECT_EQ(view->shortcutRecorder()->text(), "");
    EXPECT_TRUE(view->shortcutMessageLabel()->text().startsWith("Super+3 is used by another program; "))
        << view->shortcutMessageLabel()->text().toStdString();
}

TEST_F(HotkeySettingsViewTest, AKeypadKeyIsRecordedAsTheKeypadsAndEditingShortcutsAreRefused) {
    // GIVEN the General tab with Super+2 in force
    auto view = makeView();
    view->show();

    // WHEN the user records Super with the keypad's 2
    record(*view, Qt::Key_2, Qt::MetaModifier | Qt::KeypadModifier);

    // THEN the keypad key is stored and shown as the keypad's, not as the main row's 2
    EXPECT_EQ(shortcuts.stored, QKeySequence(Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_2));
    EXPECT_EQ(view->shortcutRecorder()->text(), "Super+Keypad 2");
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Super+Keypad 2 starts a capture.");

    // WHEN Ctrl+C, Ctrl+V, Ctrl+Z and Ctrl+Shift+Left follow
    const std::pair<Qt::Key, Qt::KeyboardModifiers> editing[] = {
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
    };
    QTest::mouseClick(view->shortcutRecorder(), Qt::LeftButton);
    for (const auto& [key, modifiers] : editing) {
        QTest::keyClick(view->shortcutRecorder(), key, modifiers);
        // THEN each is refused with the reason, nothing is stored, and the recording goes on
        EXPECT_TRUE(view->shortcutMessageLabel()->text().contains("edits text in every program"))
            << view->shortcutMessageLabel()->text().toStdString();
        EXPECT_TRUE(view->viewModel().shortcutProblem());
        EXPECT_TRUE(view->viewModel().recorder().isRecording());
    }
    EXPECT_EQ(shortcuts.stored, QKeySequence(Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_2));
    // AND handed to the model directly, Ctrl+C is refused too
    EXPECT_FALSE(view->viewModel().recordShortcut(QKeySequence(Qt::CTRL | Qt::Key_C)));
    EXPECT_EQ(shortcuts.stored, QKeySequence(Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_2));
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

TEST_F(HotkeySettingsViewTest, ALetterAloneIsRefusedWithTheReasonAndTheRecordingGoesOn) {
    // GIVEN Super+2 in force
    auto view = makeView();
    view->show();

    // WHEN the user clicks the recorder THEN the capture's grab is set aside and the tab says how
    // recording ends
    QTest::mouseClick(view->shortcutRecorder(), Qt::LeftButton);
    EXPECT_TRUE(shortcuts.paused);
    EXPECT_EQ(view->shortcutMessageLabel()->text(),
              "Press the new shortcut. Esc keeps Super+2; Backspace clears it.");

    // WHEN q and then Shift+Q are pressed
    for (const auto modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::keyClick(view->shortcutRecorder(), Qt::Key_Q, modifiers);
        // THEN nothing is stored, the status line says why in red, and the recorder still listens
        EXPECT_TRUE(shortcuts.sets.empty());
        EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
        EXPECT_TRUE(view->shortcutMessageLabel()->text().contains("would be taken from every program"))
            << view->shortcutMessageLabel()->text().toStdString();
        EXPECT_TRUE(view->viewModel().shortcutProblem());
        EXPECT_TRUE(view->viewModel().recorder().isRecording());
    }

    // WHEN Ctrl+Q follows THEN it is taken, and the grab is back
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(shortcuts.stored, QKeySequence("Ctrl+Q"));
    EXPECT_FALSE(shortcuts.paused);
    EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Ctrl+Q starts a capture.");
    // AND a letter handed to the model directly is refused too
    EXPECT_FALSE(view->viewModel().recordShortcut(QKeySequence(Qt::Key_W)));
    EXPECT_EQ(shortcuts.stored, QKeySequence("Ctrl+Q"));
}

TEST_F(HotkeySettingsViewTest, EscapeKeepsTheShortcutAndBackspaceOrDeleteClearsIt) {
    for (const Qt::Key clearKey : {Qt::Key_Backspace, Qt::Key_Delete}) {
        shortcuts = FakeShortcuts();
        shortcuts.stored = QKeySequence("Meta+2");
        // GIVEN a recording that has seen Super held down
        auto view = makeView();
        view->show();
        QTest::mouseClick(view->shortcutRecorder(), Qt::LeftButton);
        QTest::keyPress(view->shortcutRecorder(), Qt::Key_Meta, Qt::NoModifier);
        EXPECT_EQ(view->shortcutRecorder()->text(), "Super+\u2026");
        QTest::keyRelease(view->shortcutRecorder(), Qt::Key_Meta, Qt::MetaModifier);

        // WHEN Escape is pressed THEN the recording ends and Super+2 stays, stored nowhere anew
        QTest::keyClick(view->shortcutRecorder(), Qt::Key_Escape);
        EXPECT_FALSE(view->viewModel().recorder().isRecording());
        EXPECT_TRUE(shortcuts.sets.empty());
        EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
        EXPECT_EQ(view->shortcutRecorder()->text(), "Super+2");
        EXPECT_EQ(view->shortcutMessageLabel()->text(), "In force: Super+2 starts a capture.");
        EXPECT_FALSE(shortcuts.paused);

        // WHEN the recorder is clicked again and Backspace (or Delete) is pressed
        record(*view, clearKey);

        // THEN there is no shortcut, and the tab says captures start from the tray menu
        EXPECT_TRUE(shortcuts.cleared);
        EXPECT_FALSE(shortcuts.stored.has_value());
        EXPECT_EQ(view->shortcutRecorder()->text(), "");
        EXPECT_EQ(view->shortcutRecorder()->placeholderText(), "Record shortcut");
        EXPECT_EQ(view->shortcutMessageLabel()->text(),
                  "No shortcut: start a capture from the tray menu (Start capture).");
        EXPECT_FALSE(view->viewModel().shortcutProblem());
        EXPECT_FALSE(shortcuts.paused);

        // AND a tab opened later says the same
        auto later = makeView();
        EXPECT_EQ(later->shortcutMessageLabel()->text(), view->shortcutMessageLabel()->text());
    }
}

TEST_F(HotkeySettingsViewTest, TabLeavesTheRecorderAndLosingTheFocusEndsTheRecording) {
    // GIVEN the General tab as a window with the recorder listening
    auto view = makeView();
    view->show();
    QApplication::setActiveWindow(view.get());
    view->shortcutRecorder()->setFocus();
    QTest::mouseClick(view->shortcutRecorder(), Qt::LeftButton);
    ASSERT_TRUE(view->viewModel().recorder().isRecording());

    // WHEN Tab is pressed THEN the focus moves on and nothing was recorded
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_Tab);
    EXPECT_FALSE(view->viewModel().recorder().isRecording());
    EXPECT_FALSE(view->shortcutRecorder()->hasFocus());
    EXPECT_TRUE(shortcuts.sets.empty());

    // WHEN recording starts from the keyboard (Space) and the tab is hidden THEN it ends untouched
    view->shortcutRecorder()->setFocus();
    QTest::keyClick(view->shortcutRecorder(), Qt::Key_Space);
    ASSERT_TRUE(view->viewModel().recorder().isRecording());
    view->hide();
    EXPECT_FALSE(view->viewModel().recorder().isRecording());
    EXPECT_FALSE(shortcuts.paused);
    EXPECT_EQ(shortcuts.stored, QKeySequence("Meta+2"));
}

namespace {

// Every visible label of `view` shows all of its text: inside the view, as tall as its lines need
// at the width it got, and clear of every other visible control of the tab.
void expectNothingClipped(QWidget& view, const std::string& situation) {
    const QRect frame = view.rect();
    std::vector<std::pair<QWidget*, QRect>> placed;
    const QWidget* rows = view.findChild<QWidget*>("generalRows");
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        // The tab's own controls: the rows' and the button's, not the parts they are made of.
        const QWidget* parent = widget->parentWidget();
        if (!widget->isVisibleTo(&view) || widget == rows || (parent != &view && parent != rows)) {
            continue;
        }
        const QRect rect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(frame.contains(rect))
            << situation << ": " << widget->metaObject()->className() << " " << rect.x() << "," << rect.y()
            << " " << rect.width() << "x" << rect.height();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << situation << ": \"" << label->text().toStdString() << "\"";
            if (!label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width())
                    << situation << ": \"" << label->text().toStdString() << "\"";
            }
        }
        for (const auto& [other, otherRect] : placed) {
            EXPECT_FALSE(rect.intersects(otherRect)) << situation << ": " << widget->metaObject()->className()
                                                     << " overlaps " << other->metaObject()->className();
        }
        placed.emplace_back(widget, rect);
    }
}

} // namespace

TEST_F(HotkeySettingsViewTest, TheRowsGrowWithEachStatusMessageInsideTheFrame) {
    struct Situation {
        std::string name;
        std::function<void()> before;                                                // before the tab opens
        std::function<void(HotkeySettingsView&)> after = [](HotkeySettingsView&) {}; // once it shows
    };
    const auto status = [this](HotKeyStatus s) { return [this, s] { shortcuts.status = s; }; };
    const auto nothing = [] {};
    const auto blockAutostart = [this] {
        QFile blocker(config.path() + "/autostart");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };
    const auto switchStartupOn = [](HotkeySettingsView& view) {
        QTest::mouseClick(view.openOnStartupToggle(), Qt::LeftButton);
    };
    const std::vector<Situation> situations{
        {"in-force", status(HotKeyStatus::active)},
        {"taken", status(HotKeyStatus::taken)},
        {"unsupported-key", status(HotKeyStatus::unsupportedKey)},
        {"no-x11", status(HotKeyStatus::unavailable)},
        {"failed", status(HotKeyStatus::failed)},
        {"recording", nothing,
         [](HotkeySettingsView& view) { QTest::mouseClick(view.shortcutRecorder(), Qt::LeftButton); }},
        {"refused-letter", nothing, [](HotkeySettingsView& view) { record(view, Qt::Key_Q); }},
        {"damaged-and-taken",
         [&] {
             shortcuts.replacedDamaged = true;
             status(HotKeyStatus::taken)();
         }},
        {"refused-shortcut",
         [this] {
             shortcuts.stored = QKeySequence("Meta+3");
             shortcuts.takenByOthers = {QKeySequence("Meta+2")};
         },
         [](HotkeySettingsView& view) { record(view, Qt::Key_2, Qt::MetaModifier); }},
        {"cleared", nothing, [](HotkeySettingsView& view) { record(view, Qt::Key_Backspace); }},
        {"startup-failed", blockAutostart, switchStartupOn},
        {"taken-and-startup-failed",
         [&] {
             status(HotKeyStatus::taken)();
             blockAutostart();
         },
         switchStartupOn},
        {"refused-and-startup-failed", blockAutostart,
         [&](HotkeySettingsView& view) {
             switchStartupOn(view);
             record(view, Qt::Key_Q, Qt::ShiftModifier);
         }},
    };
    const QString shots = qEnvironmentVariable("BRIVANE_TEST_SCREENSHOTS");
    for (const Situation& situation : situations) {
        // GIVEN the General tab in its 400 x 300 frame, in this situation
        shortcuts = FakeShortcuts();
        shortcuts.stored = QKeySequence("Meta+2");
        QDir(config.path()).removeRecursively();
        QDir().mkpath(config.path());
        situation.before();
        auto view = makeView();
        view->setFixedSize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        situation.after(*view);
        ASSERT_TRUE(brivane::test::settleLayouts(*view)) << situation.name;

        // THEN the status lines show whole, each line of them, and the block stays centred
        EXPECT_FALSE(view->shortcutMessageLabel()->text().isEmpty()) << situation.name;
        expectNothingClipped(*view, situation.name);
        const auto* rows = view->findChild<QWidget*>("generalRows");
        EXPECT_NEAR(rows->geometry().center().x(), view->rect().center().x(), 2) << situation.name;
        if (!shots.isEmpty()) {
            view->grab().save(shots + "/general-" + QString::fromStdString(situation.name) + ".png");
        }
    }
}
