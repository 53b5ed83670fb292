#include "platform/KeyboardShortcuts.h"
#include "platform/ShortcutStore.h"
#include "platform/UserDefaults.h"

#include "support/RecordingLogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using brivane::platform::HotKeyStatus;
using brivane::platform::KeyboardShortcuts;
using brivane::platform::ShortcutStore;
using brivane::platform::UserDefaults;

namespace {

// Shortcut names as a program would pass them in.
const QString kCaptureName = QStringLiteral("captureScreen");
const QString kCancelName = QStringLiteral("captureScreenCancel");

class KeyboardShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    QTemporaryDir config_;
};

} // namespace

TEST_F(KeyboardShortcutsTest, ANameHasNoShortcutUntilOneIsStored) {
    // GIVEN fresh user defaults
    KeyboardShortcuts shortcuts;
    // WHEN the capture name is read THEN it has no shortcut of its own
    EXPECT_FALSE(shortcuts.getShortcut(kCaptureName).has_value());
    EXPECT_FALSE(shortcuts.getShortcut(kCancelName).has_value());
}

TEST_F(KeyboardShortcutsTest, SetStoresPerNameAndResetForgets) {
    KeyboardShortcuts shortcuts;
    // GIVEN Super+2 set for the capture and Escape for the cancel
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.setShortcut(kCancelName, QKeySequence(Qt::Key_Escape));

    // THEN each is stored under its own key in the user defaults and reads back
    EXPECT_EQ(UserDefaults::open()->value("KeyboardShortcuts_captureScreen").toString(), "Meta+2");
    EXPECT_EQ(shortcuts.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2));
    // and survives a new instance (the next launch)
    KeyboardShortcuts later;
    EXPECT_EQ(later.getShortcut(kCancelName), QKeySequence(Qt::Key_Escape));

    // WHEN the cancel name is reset THEN it has no shortcut and the capture keeps its own
    shortcuts.reset(kCancelName);
    EXPECT_FALSE(shortcuts.getShortcut(kCancelName).has_value());
    EXPECT_FALSE(UserDefaults::open()->contains("KeyboardShortcuts_captureScreenCancel"));
    EXPECT_TRUE(shortcuts.getShortcut(kCaptureName).has_value());
}

TEST_F(KeyboardShortcutsTest, DefaultIsStoredOnlyWhenNothingWasRecorded) {
    KeyboardShortcuts shortcuts;
    // GIVEN fresh user defaults WHEN the capture default is ensured THEN it is Super+2
    shortcuts.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(shortcuts.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2));

    // GIVEN a shortcut the user recorded WHEN the default is ensured at the next launch THEN it is kept
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
    KeyboardShortcuts nextLaunch;
    nextLaunch.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(nextLaunch.getShortcut(kCaptureName), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
}

TEST_F(KeyboardShortcutsTest, AShortcutClearedOnPurposeStaysClearedAtTheNextLaunch) {
    KeyboardShortcuts shortcuts;
    shortcuts.onKeyUp(kCaptureName, [] {});
    // GIVEN Super+2 for the capture, cleared by the user
    shortcuts.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.clearShortcut(kCaptureName);

    // THEN the name has no shortcut, nothing is grabbed, and the store remembers the choice
    EXPECT_FALSE(shortcuts.getShortcut(kCaptureName).has_value());
    EXPECT_TRUE(shortcuts.isCleared(kCaptureName));
    EXPECT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::none);
    EXPECT_TRUE(UserDefaults::open()->contains("KeyboardShortcuts_captureScreen"));

    // WHEN the next launch ensures the default THEN the name stays without a shortcut
    KeyboardShortcuts nextLaunch;
    nextLaunch.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_FALSE(nextLaunch.getShortcut(kCaptureName).has_value());
    EXPECT_TRUE(nextLaunch.isCleared(kCaptureName));

    // WHEN a shortcut is recorded again THEN it is no longer cleared
    nextLaunch.setShortcut(kCaptureName, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    EXPECT_FALSE(nextLaunch.isCleared(kCaptureName));
    EXPECT_EQ(UserDefaults::open()->value("KeyboardShortcuts_captureScreen").toString(), "Ctrl+Alt+C");

    // WHEN a name is reset THEN it is neither cleared nor set, and the default comes back
    nextLaunch.reset(kCaptureName);
    EXPECT_FALSE(nextLaunch.isCleared(kCaptureName));
    nextLaunch.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(nextLaunch.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2));
}

TEST_F(KeyboardShortcutsTest, OnlyTheFirstCombinationIsKeptAndEmptyResets) {
    KeyboardShortcuts shortcuts;
    // GIVEN a two-step sequence WHEN set THEN only its first combination is stored
    shortcuts.setShortcut("name", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(shortcuts.getShortcut("name"), QKeySequence(Qt::CTRL | Qt::Key_K));
    // WHEN an empty sequence is set THEN the name has no shortcut any more
    shortcuts.setShortcut("name", QKeySequence());
    EXPECT_FALSE(shortcuts.getShortcut("name").has_value());
}

TEST_F(KeyboardShortcutsTest, UnreadableStoredTextIsNoShortcut) {
    const QString cases[] = {QString(), QStringLiteral("Nonsense+Key+Here"), QStringLiteral("Ctrl+Bogus")};
    for (const QString& text : cases) {
        // GIVEN text in the user defaults that is no key sequence WHEN read THEN there is no shortcut
        UserDefaults::open()->setValue(ShortcutStore::keyFor("edited"), text);
        EXPECT_FALSE(ShortcutStore::read("edited").has_value()) << text.toStdString();
    }
}

TEST_F(KeyboardShortcutsTest, ADamagedStoredShortcutIsLoggedAndReplacedButAClearedOneStaysCleared) {
    struct Case {
        const char* line; // the entry as the file spells it
        bool damaged;
    };
    const Case cases[] = {
        {"", false},                                   // cleared with Backspace
        {"\"\"", false},                               // cleared, as a hand edit may quote it
        {R"(@Variant(\0\0\0\n\0\0\0\xff\xff))", true}, // a text value whose length is wrong
        {R"(@Variant(\0\0\0\n\0\0\0\x10\0M))", true},  // a text value cut short
        {R"(@Variant(\0\0\0\x7f\0\0\0\x2))", true},    // a type Qt cannot read
        {"@Invalid()", true},                          // no value at all
        {"Meta+2, Ctrl+3", true},                      // a list
        {"@ByteArray(Meta+2)", true},                  // bytes, not text
        {"Meta+Nonsense", true},                       // text that names no key
    };
    for (const Case& c : cases) {
        // GIVEN the capture's entry in the user defaults as the file spells it
        QFile file(UserDefaults::filePath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[General]\nKeyboardShortcuts_captureScreen=") + c.line + "\n");
        file.close();
        const auto log = brivane::test::RecordingLogSink::attach();

        // WHEN the next launch ensures the default
        KeyboardShortcuts launch;
        EXPECT_EQ(ShortcutStore::cleared(kCaptureName), !c.damaged) << c.line;
        launch.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));

        // THEN a damaged entry is said in the log, with what the file held, and Super+2 takes its place
        const auto lines = log->linesContaining("The stored shortcut for captureScreen cannot be read");
        if (c.damaged) {
            ASSERT_EQ(lines.size(), 1U) << c.line;
            EXPECT_NE(lines[0].find(std::string("(KeyboardShortcuts_captureScreen=") + c.line + " in "),
                      std::string::npos)
                << lines[0];
            EXPECT_EQ(launch.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2)) << c.line;
            EXPECT_TRUE(launch.replacedDamaged(kCaptureName)) << c.line;
            // AND it is said until the shortcut changes
            launch.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_3));
            EXPECT_FALSE(launch.replacedDamaged(kCaptureName)) << c.line;
        } else {
            // AND a cleared shortcut stays cleared, without a word
            EXPECT_TRUE(lines.empty()) << c.line;
            EXPECT_FALSE(launch.getShortcut(kCaptureName).has_value()) << c.line;
            EXPECT_TRUE(launch.isCleared(kCaptureName)) << c.line;
            EXPECT_FALSE(launch.replacedDamaged(kCaptureName)) << c.line;
        }
    }
}

TEST_F(KeyboardShortcutsTest, ADamagedEntryIsQuotedShortAndWithoutControlCharacters) {
    // GIVEN an entry of raw bytes: an escape sequence, a line of the log's own form, and then 5000 more
    QFile file(UserDefaults::filePath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nKeyboardShortcuts_captureScreen=\x1b[2J\r[ERROR 2025-01-01 00:00:00] Forged\x7f" +
               QByteArray(5000, 'x') + "\n");
    file.close();
    const auto log = brivane::test::RecordingLogSink::attach();

    // WHEN the launch ensures the default
    KeyboardShortcuts launch;
    launch.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));

    // THEN the log line quotes the beginning of it only, with no control character in it
    const auto lines = log->linesContaining("The stored shortcut for captureScreen cannot be read");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_LT(lines[0].size(), 400U) << lines[0];
    EXPECT_EQ(lines[0].find_first_of("\x1b\r\n\x7f"), std::string::npos) << lines[0];
    EXPECT_EQ(launch.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2));
}

TEST_F(KeyboardShortcutsTest, WithoutAnX11DisplayNothingIsGrabbedAndTheStatusSaysSo) {
    // GIVEN the offscreen platform (no X11 display)
    KeyboardShortcuts shortcuts;
    EXPECT_FALSE(shortcuts.globalShortcutsAvailable());
    int calls = 0;

    // WHEN a shortcut and a handler are registered
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::none); // no handler yet
    shortcuts.onKeyUp(kCaptureName, [&calls] { ++calls; });

    // THEN the status is unavailable, with a text the settings can show, and the shortcut is still stored
    EXPECT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::unavailable);
    EXPECT_FALSE(brivane::platform::hotKeyStatusText(HotKeyStatus::unavailable).isEmpty());
    EXPECT_TRUE(shortcuts.getShortcut(kCaptureName).has_value());
    EXPECT_EQ(calls, 0);
}

TEST_F(KeyboardShortcutsTest, KeyUpRunsEveryHandlerUnlessDisabled) {
    KeyboardShortcuts shortcuts;
    std::vector<int> order;
    // GIVEN two handlers on a name with a shortcut
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.onKeyUp(kCaptureName, [&order] { order.push_back(1); });
    shortcuts.onKeyUp(kCaptureName, [&order] { order.push_back(2); });

    // WHEN its key comes up THEN both run, in the order they were added
    shortcuts.triggerKeyUp(kCaptureName);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // WHEN the name is disabled THEN a key-up runs nothing, and the status says disabled
    shortcuts.disable(kCaptureName);
    shortcuts.triggerKeyUp(kCaptureName);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::disabled);

    // WHEN enabled again THEN handlers run again and the shortcut was never forgotten
    shortcuts.enable(kCaptureName);
    shortcuts.triggerKeyUp(kCaptureName);
    EXPECT_EQ(order.size(), 4u);
    EXPECT_TRUE(shortcuts.getShortcut(kCaptureName).has_value());
}

TEST_F(KeyboardShortcutsTest, AHandlerOfAnotherNameDoesNotRun) {
    KeyboardShortcuts shortcuts;
    bool cancelled = false;
    // GIVEN a handler on the cancel name WHEN the capture name comes up THEN the cancel handler stays quiet
    shortcuts.onKeyUp(kCancelName, [&cancelled] { cancelled = true; });
    shortcuts.triggerKeyUp(kCaptureName);
    EXPECT_FALSE(cancelled);
}

TEST_F(KeyboardShortcutsTest, ASettingsFileThatCannotBeWrittenKeepsTheShortcutForTheRunAndIsLogged) {
    // GIVEN a settings "file" that is a folder, so nothing can be stored
    ASSERT_TRUE(QDir().mkpath(UserDefaults::filePath()));
    const auto log = brivane::test::RecordingLogSink::attach();
    KeyboardShortcuts shortcuts;
    shortcuts.onKeyUp(kCaptureName, [] {});

    // WHEN the default capture shortcut is ensured
    shortcuts.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));

    // THEN the shortcut is in force from memory (the grab is tried: no X11 display here)
    EXPECT_EQ(shortcuts.getShortcut(kCaptureName), QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::unavailable);
    // AND the failed store is logged with the file's path
    EXPECT_FALSE(log->linesContaining(UserDefaults::filePath().toStdString()).empty());

    // WHEN it is cleared THEN it stays cleared for the run, also against the default
    shortcuts.clearShortcut(kCaptureName);
    shortcuts.ensureShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_FALSE(shortcuts.getShortcut(kCaptureName).has_value());
    EXPECT_TRUE(shortcuts.isCleared(kCaptureName));

    // WHEN it is reset THEN it is gone for the run too
    shortcuts.reset(kCaptureName);
    EXPECT_FALSE(shortcuts.getShortcut(kCaptureName).has_value());
    EXPECT_FALSE(shortcuts.isCleared(kCaptureName));
}

TEST(KeyboardShortcutsTextTest, TheLogoKeyIsNamedSuper) {
    const std::vector<std::pair<QKeySequence, QString>> cases{
        {QKeySequence(Qt::META | Qt::Key_2), "Super+2"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), "Ctrl+Shift+X"},
        {QKeySequence(Qt::META | Qt::ALT | Qt::Key_F5), "Super+Alt+F5"},
        {QKeySequence(Qt::Key_Escape), "Esc"},
        {QKeySequence(), ""},
    };
    for (const auto& [sequence, text] : cases) {
        EXPECT_EQ(KeyboardShortcuts::displayText(sequence), text) << text.toStdString();
    }
}
