// The shortcut recorder's rules: what ends a recording, what is refused and why, and what the field
// shows meanwhile; and, under random key mashing, that nothing a user types can become a global
// shortcut that takes keys from every program.
#include "app/ShortcutRecorderModel.h"
#include "platform/X11KeyMapping.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <random>

using brivane::app::ShortcutRecorderModel;
using Outcome = ShortcutRecorderModel::Outcome;

namespace {

struct Press {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    Outcome outcome;
    QString recorded;     // portable text of the recorded shortcut, when one is
    QString reason = {};  // a part of the refusal's reason, when refused
    int unshiftedKey = 0; // what the key types without Shift, when the keyboard map is known
    QString shown = {};   // the shortcut as the field names it, when recorded
};

const QString kTyping = QStringLiteral("Ctrl, Alt or Super");
const QString kEditing = QStringLiteral("edits text in every program");

} // namespace

TEST(ShortcutRecorderModelTest, EachKindOfKeyEndsOrContinuesTheRecordingAsUsersExpect) {
    const std::vector<Press> cases{
        {"a letter alone", Qt::Key_Q, Qt::NoModifier, Outcome::refused, {}, kTyping},
        {"a letter with Shift", Qt::Key_Q, Qt::ShiftModifier, Outcome::refused, {}, kTyping},
        {"Return alone", Qt::Key_Return, Qt::NoModifier, Outcome::refused, {}, kTyping},
        {"Space alone", Qt::Key_Space, Qt::NoModifier, Outcome::refused, {}, kTyping},
        {"a keypad digit alone", Qt::Key_2, Qt::KeypadModifier, Outcome::refused, {}, kTyping},
        {"copy", Qt::Key_C, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"paste", Qt::Key_V, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"cut", Qt::Key_X, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"undo", Qt::Key_Z, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Outcome::refused, {}, kEditing},
        {"select all", Qt::Key_A, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"save", Qt::Key_S, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"a terminal's copy",
         Qt::Key_C,
         Qt::ControlModifier | Qt::ShiftModifier,
         Outcome::refused,
         {},
         kEditing},
        {"a word to the left", Qt::Key_Left, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"a word deleted", Qt::Key_Backspace, Qt::ControlModifier, Outcome::refused, {}, kEditing},
        {"copy with Alt as well", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, Outcome::recorded,
         "Ctrl+Alt+C"},
        {"C with Super", Qt::Key_C, Qt::MetaModifier, Outcome::recorded, "Meta+C"},
        {"a keypad digit with Super",
         Qt::Key_2,
         Qt::MetaModifier | Qt::KeypadModifier,
         Outcome::recorded,
         "Meta+Num+2",
         {},
         0,
         "Super+Keypad 2"},
        {"a keypad key without NumLock, with Super",
         Qt::Key_Down,
         Qt::MetaModifier | Qt::KeypadModifier,
         Outcome::recorded,
         "Meta+Num+Down",
         {},
         0,
         "Super+Keypad Down"},
        {"a digit with Super and Shift (US layout)",
         Qt::Key_At,
         Qt::MetaModifier | Qt::ShiftModifier,
         Outcome::recorded,
         "Meta+Shift+2",
         {},
         Qt::Key_2,
         "Super+Shift+2"},
        {"a digit with Super and Shift (German layout)",
         Qt::Key_QuoteDbl,
         Qt::MetaModifier | Qt::ShiftModifier,
         Outcome::recorded,
         "Meta+Shift+2",
         {},
         Qt::Key_2,
         "Super+Shift+2"},
        {"Shift with a key map that is not known",
         Qt::Key_At,
         Qt::MetaModifier | Qt::ShiftModifier,
         Outcome::recorded,
         "Meta+Shift+@",
         {},
         0,
         "Super+Shift+@"},
        {"the unshifted key is not used without Shift",
         Qt::Key_At,
         Qt::MetaModifier,
         Outcome::recorded,
         "Meta+@",
         {},
         Qt::Key_2,
         "Super+@"},
        {"a digit with Super", Qt::Key_3, Qt::MetaModifier, Outcome::recorded, "Meta+3"},
        {"a letter with Ctrl and Alt", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, Outcome::recorded,
         "Ctrl+Alt+X"},
        {"a letter with Ctrl and Shift", Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier,
         Outcome::recorded, "Ctrl+Shift+X"},
        {"a function key alone", Qt::Key_F5, Qt::NoModifier, Outcome::recorded, "F5"},
        {"a function key with Shift", Qt::Key_F12, Qt::ShiftModifier, Outcome::recorded, "Shift+F12"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, Outcome::cancelled, {}},
        {"Escape with Ctrl", Qt::Key_Escape, Qt::ControlModifier, Outcome::recorded, "Ctrl+Esc"},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, Outcome::cancelled, {}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, Outcome::cancelled, {}},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, Outcome::cleared, {}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, Outcome::cleared, {}},
        {"Delete with Ctrl and Alt", Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, Outcome::recorded,
         "Ctrl+Alt+Del"},
        {"Super alone", Qt::Key_Super_L, Qt::NoModifier, Outcome::pending, {}},
        {"Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, Outcome::pending, {}},
        {"a key that names nothing", Qt::Key_unknown, Qt::NoModifier, Outcome::ignored, {}},
    };
    for (const Press& press : cases) {
        // GIVEN a recording with Super+2 in force
        ShortcutRecorderModel model;
        model.setShortcut(QKeySequence(Qt::META | Qt::Key_2));
        QSignalSpy recorded(&model, &ShortcutRecorderModel::recorded);
        QSignalSpy refused(&model, &ShortcutRecorderModel::refused);
        model.start();

        // WHEN the key goes down
        const Outcome outcome = model.keyPressed(press.key, press.modifiers, press.unshiftedKey);

        // THEN the outcome is the expected one
        EXPECT_EQ(outcome, press.outcome) << press.what;
        const bool ends =
            outcome == Outcome::recorded || outcome == Outcome::cancelled || outcome == Outcome::cleared;
        EXPECT_EQ(model.isRecording(), !ends) << press.what;
        if (outcome == Outcome::recorded) {
            ASSERT_EQ(recorded.count(), 1) << press.what;
            const auto shortcut = recorded.at(0).at(0).value<QKeySequence>();
            EXPECT_EQ(shortcut.toString(QKeySequence::PortableText), press.recorded) << press.what;
            if (!press.shown.isEmpty()) {
                model.setShortcut(shortcut);
                EXPECT_EQ(model.text(), press.shown) << press.what;
            }
        } else {
            EXPECT_EQ(recorded.count(), 0) << press.what;
        }
        // AND a refusal says why and what to do instead
        EXPECT_EQ(refused.count(), outcome == Outcome::refused ? 1 : 0) << press.what;
        if (outcome == Outcome::refused) {
            EXPECT_TRUE(refused.at(0).at(0).toString().contains(press.reason))
                << press.what << ": " << refused.at(0).at(0).toString().toStdString();
        }
    }
}

TEST(ShortcutRecorderModelTest, TheFieldShowsTheModifiersHeldAndAfterwardsTheDesktopsNames) {
    // GIVEN Super+2 in force
    ShortcutRecorderModel model;
    model.setShortcut(QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(model.text(), "Super+2");

    // WHEN a recording starts THEN the field is empty (its placeholder asks for keys)
    model.start();
    EXPECT_EQ(model.text(), "");
    // WHEN Super and then Ctrl go down THEN it shows them with an ellipsis for the key to come
    model.keyPressed(Qt::Key_Super_L, Qt::NoModifier);
    EXPECT_EQ(model.text(), "Super+\u2026");
    model.keyPressed(Qt::Key_Control, Qt::MetaModifier);
    EXPECT_EQ(model.text(), "Super+Ctrl+\u2026");
    // WHEN Ctrl comes up again THEN only Super is left
    model.keyReleased(Qt::Key_Control, Qt::MetaModifier | Qt::ControlModifier);
    EXPECT_EQ(model.text(), "Super+\u2026");

    // WHEN 3 goes down THEN the recording ends; the field names the shortcut in force once the
    // program took it, never in Qt's notation
    model.keyPressed(Qt::Key_3, Qt::MetaModifier);
    model.setShortcut(QKeySequence(Qt::META | Qt::Key_3));
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(model.text(), "Super+3");

    // WHEN a recording is cancelled THEN the shortcut in force is shown again
    model.start();
    model.keyPressed(Qt::Key_Alt, Qt::NoModifier);
    model.cancel();
    EXPECT_EQ(model.text(), "Super+3");
}

TEST(ShortcutRecorderModelTest, KeysMashedAtRandomNeverRecordAShortcutThatTakesTyping) {
    // GIVEN keys a user may hit: letters, digits, punctuation, editing and navigation keys,
    // function keys and modifiers, with any mix of modifiers held
    std::vector<int> keys;
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
        keys.push_back(key);
    }
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key) {
        keys.push_back(key);
    }
    keys.insert(keys.end(), {Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_AltGr, Qt::Key_Multi_key, Qt::Key_Menu,
                             Qt::Key_unknown, 0, Qt::Key_Adiaeresis, Qt::Key_VolumeUp, Qt::Key_Print});
    const Qt::KeyboardModifiers modifierBits[] = {Qt::ShiftModifier,  Qt::ControlModifier,
                                                  Qt::AltModifier,    Qt::MetaModifier,
                                                  Qt::KeypadModifier, Qt::GroupSwitchModifier};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pickKey(0, keys.size() - 1);
    std::uniform_int_distribution<int> pickModifiers(0, 63);
    std::uniform_int_distribution<int> pickAction(0, 9);

    ShortcutRecorderModel model;
    const QKeySequence start(Qt::META | Qt::Key_2);
    model.setShortcut(start);
    QKeySequence inForce = start;
    QObject::connect(&model, &ShortcutRecorderModel::recorded, [&](const QKeySequence& shortcut) {
        // THEN every recorded shortcut holds Ctrl, Alt or Super, or is a function key
        const QKeyCombination combination = shortcut[0];
        const bool functionKey = combination.key() >= Qt::Key_F1 && combination.key() <= Qt::Key_F35;
        const bool guarded =
            combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        EXPECT_TRUE(functionKey || guarded) << shortcut.toString().toStdString();
        // AND none is one of the editing shortcuts every program uses
        EXPECT_TRUE(ShortcutRecorderModel::refusal(combination).isEmpty())
            << shortcut.toString().toStdString();
        const bool ctrlOnly =
            (combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            Qt::ControlModifier;
        EXPECT_FALSE(ctrlOnly &&
                     QList<int>({Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_A, Qt::Key_S})
                         .contains(combination.key()))
            << shortcut.toString().toStdString();
        // AND the keypad is kept only for a key the keypad has
        EXPECT_FALSE(combination.keyboardModifiers() & Qt::GroupSwitchModifier)
            << shortcut.toString().toStdString();
        if (combination.keyboardModifiers() & Qt::KeypadModifier) {
            EXPECT_TRUE(brivane::platform::X11KeyMapping::toKeypadKeysym(combination.key()).has_value())
                << shortcut.toString().toStdString();
        }
        EXPECT_FALSE(ShortcutRecorderModel::isModifierKey(combination.key()));
        inForce = shortcut;
    });
    QObject::connect(&model, &ShortcutRecorderModel::cleared, [&] { inForce = QKeySequence(); });

    // WHEN thousands of presses, releases, starts and cancels come in any order
    for (int step = 0; step < 20000; ++step) {
        const int key = keys[pickKey(random)];
        Qt::KeyboardModifiers modifiers;
        const int bits = pickModifiers(random);
        for (int bit = 0; bit < 6; ++bit) {
            if (bits & (1 << bit)) {
                modifiers |= modifierBits[bit];
            }
        }
        const int action = pickAction(random);
        if (action == 0) {
            model.start();
        } else if (action == 1) {
            model.cancel();
        } else if (action < 7) {
            model.keyPressed(key, modifiers);
        } else {
            model.keyReleased(key, modifiers);
        }
        model.setShortcut(inForce);
        // THEN outside a recording the field shows the shortcut in force; inside, at most the
        // modifiers held
        if (!model.isRecording()) {
            ASSERT_FALSE(model.text().contains(QChar(0x2026)));
        } else {
            ASSERT_TRUE(model.text().isEmpty() || model.text().endsWith(QChar(0x2026))) << step;
        }
    }
}
