#include "app/ShortcutRecorderModel.h"

#include "platform/KeyboardShortcuts.h"
#include "platform/X11KeyMapping.h"

namespace brivane::app {

namespace {

constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// The modifiers that keep a combination out of the user's typing; Shift alone types capitals.
constexpr Qt::KeyboardModifiers kTypingSafeModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The modifier a modifier key sets while it is down.
Qt::KeyboardModifiers modifierOf(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return {};
    }
}

bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// Ctrl and a key every program edits text with: copy, paste, cut, undo, redo, select all, save and
// find; with Shift too, a terminal's copy and paste, redo and save as; and with or without Shift,
// the word and page moves (which select with Shift) and the word deletions. Taken by a global grab,
// they would stop working in every program.
bool isEditingShortcut(QKeyCombination combination) {
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & kShortcutModifiers;
    if (!modifiers.testFlag(Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (combination.key()) {
    case Qt::Key_C:
    case Qt::Key_S:
    case Qt::Key_V:
    case Qt::Key_Z:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        return true;
    case Qt::Key_A:
    case Qt::Key_F:
    case Qt::Key_X:
    case Qt::Key_Y:
        return !shift;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorderModel::ShortcutRecorderModel(QObject* parent) : QObject(parent) {}

void ShortcutRecorderModel::setShortcut(const QKeySequence& shortcut) {
    const QString before = text();
    shortcut_ = shortcut.isEmpty() ? QKeySequence() : QKeySequence(shortcut[0]);
    if (text() != before) {
        emit textChanged(text());
    }
}

QString ShortcutRecorderModel::text() const {
    if (!recording_) {
        return platform::KeyboardShortcuts::displayText(shortcut_);
    }
    return held_ ? platform::KeyboardShortcuts::modifiersText(held_) + QChar(0x2026) : QString();
}

void ShortcutRecorderModel::start() {
    if (recording_) {
        return;
    }
    recording_ = true;
    held_ = {};
    emit recordingChanged(true);
    emit textChanged(text());
}

void ShortcutRecorderModel::cancel() {
    if (!recording_) {
        return;
    }
    finish();
    emit cancelled();
}

void ShortcutRecorderModel::finish() {
    recording_ = false;
    held_ = {};
    emit recordingChanged(false);
    emit textChanged(text());
}

void ShortcutRecorderModel::setHeld(Qt::KeyboardModifiers held) {
    held &= kShortcutModifiers;
    if (held != held_) {
        held_ = held;
        emit textChanged(text());
    }
}

ShortcutRecorderModel::Outcome ShortcutRecorderModel::keyPressed(int key, Qt::KeyboardModifiers modifiers,
                                                                 int unshiftedKey) {
    if (!recording_ || key == 0 || key == Qt::Key_unknown) {
        return Outcome::ignored;
    }
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    modifiers &= kShortcutModifiers;
    if (isModifierKey(key)) {
        setHeld(modifiers | modifierOf(key));
        return Outcome::pending;
    }
    // Tab and Shift+Tab (Backtab) move the focus on, as everywhere else in the window.
    const bool movesFocus =
        (key == Qt::Key_Tab && !modifiers) || (key == Qt::Key_Backtab && !(modifiers & ~Qt::ShiftModifier));
    if ((key == Qt::Key_Escape && !modifiers) || movesFocus) {
        cancel();
        return Outcome::cancelled;
    }
    if (!modifiers && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        finish();
        emit cleared();
        return Outcome::cleared;
    }
    // With Shift the desktop names the key by what it types without Shift: "Super+Shift+2", not
    // "Super+Shift+@". The grab is the same key either way.
    if (modifiers.testFlag(Qt::ShiftModifier) && unshiftedKey != 0 && unshiftedKey != Qt::Key_unknown &&
        !isModifierKey(unshiftedKey)) {
        key = unshiftedKey;
    }
    // A keypad key stays one: grabbed as the main row's key, it would never fire.
    const bool onKeypad = keypad && platform::X11KeyMapping::toKeypadKeysym(static_cast<Qt::Key>(key));
    const QKeyCombination combination(onKeypad ? modifiers | Qt::KeypadModifier : modifiers,
                                      static_cast<Qt::Key>(key));
    const QString reason = refusal(combination);
    if (!reason.isEmpty()) {
        setHeld(modifiers);
        emit refused(reason);
        return Outcome::refused;
    }
    finish();
    emit recorded(QKeySequence(combination));
    return Outcome::recorded;
}

void ShortcutRecorderModel::keyReleased(int key, Qt::KeyboardModifiers modifiers) {
    if (recording_ && isModifierKey(key)) {
        setHeld(modifiers & ~modifierOf(key));
    }
}

QString ShortcutRecorderModel::refusal(QKeyCombination combination) {
    const int key = combination.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) {
        return tr("This key cannot be used as a shortcut.");
    }
    if (isEditingShortcut(combination)) {
        return tr("%1 edits text in every program (copy, paste, undo and the like): hold Alt or Super "
                  "with it, or choose another key.")
            .arg(platform::KeyboardShortcuts::displayText(QKeySequence(combination)));
    }
    if (isFunctionKey(key) || (combination.keyboardModifiers() & kTypingSafeModifiers)) {
        return {};
    }
    return tr("%1 would be taken from every program you type in: hold Ctrl, Alt or Super with it "
              "(function keys work alone).")
        .arg(platform::KeyboardShortcuts::displayText(QKeySequence(combination)));
}

bool ShortcutRecorderModel::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace brivane::app
