#include "app/ShortcutRecorderModel.h"

#include "platform/KeyboardShortcuts.h"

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

ShortcutRecorderModel::Outcome ShortcutRecorderModel::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (!recording_ || key == 0 || key == Qt::Key_unknown) {
        return Outcome::ignored;
    }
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
    const QKeyCombination combination(modifiers, static_cast<Qt::Key>(key));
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
