/*
 * Puts the recorder model behind a read-only line edit: clicks and keys start a recording and feed
 * presses and releases to the model, and the model's textChanged and recordingChanged drive the
 * field's text, placeholder and keyboard grab. grabbing_ records whether the grab is held, so it
 * is released once, when the recording ends or the field is destroyed.
 */
#include "app/ShortcutRecorder.h"

#include "app/ShortcutRecorderModel.h"
#include "platform/X11Keyboard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace brivane::app {

ShortcutRecorder::ShortcutRecorder(ShortcutRecorderModel* model, QWidget* parent)
    : QLineEdit(parent), model_(model) {
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Capture shortcut"));
    // The field shows the model's current state at once; the signals connected below only report
    // later changes.
    setText(model_->text());
    showRecording(model_->isRecording());
    connect(model_, &ShortcutRecorderModel::textChanged, this, &QLineEdit::setText);
    connect(model_, &ShortcutRecorderModel::recordingChanged, this, &ShortcutRecorder::showRecording);
}

ShortcutRecorder::~ShortcutRecorder() {
    // The model may already be gone, so its recordingChanged cannot be counted on to release the
    // grab.
    if (grabbing_) {
        releaseKeyboard();
    }
}

QSize ShortcutRecorder::sizeHint() const {
    // Room for a long combination without the field changing its width while recording.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("Super+Ctrl+Alt+Shift+F12"));
    return {qMax(QLineEdit::sizeHint().width(), text + 24), QLineEdit::sizeHint().height()};
}

void ShortcutRecorder::showRecording(bool recording) {
    setPlaceholderText(recording ? tr("Press shortcut") : tr("Record shortcut"));
    // While recording, the field takes every key, also those another program or the window manager
    // has bound, so that they can be recorded (or refused with a reason) rather than vanish.
    if (recording && !grabbing_ && isVisible()) {
        grabKeyboard();
        grabbing_ = true;
    } else if (!recording && grabbing_) {
        releaseKeyboard();
        grabbing_ = false;
    }
}

void ShortcutRecorder::cancelRecording() {
    if (model_ != nullptr) {
        model_->cancel();
    }
}

bool ShortcutRecorder::event(QEvent* event) {
    if (model_ != nullptr && model_->isRecording()) {
        // Window shortcuts and Tab's focus move wait until the recording is over.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Key presses go straight to keyPressEvent, past QLineEdit's own handling, so Tab
            // reaches the model instead of moving the focus.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (model_ == nullptr) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!model_->isRecording()) {
        const int key = event->key();
        // Outside a recording, Space, Return and Enter with no modifier start one; other keys act
        // as in a read-only line edit.
        if (event->modifiers() == Qt::NoModifier &&
            (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            model_->start();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key reports only once, so a refused combination is not refused again on every repeat.
    if (event->isAutoRepeat()) {
        return;
    }
    // Only with Shift is the scan code looked up: Super+Shift+2 arrives as the key for @, and the
    // unshifted 2 lets the model record Super+Shift+2; 0 leaves the key as it came.
    const int unshifted = event->modifiers().testFlag(Qt::ShiftModifier)
                              ? platform::X11Keyboard::unshiftedKey(event->nativeScanCode()).value_or(0)
                              : 0;
    const auto outcome = model_->keyPressed(event->key(), event->modifiers(), unshifted);
    // Tab and Shift+Tab end the recording as cancelled; event() kept the focus move from
    // happening, so it is done here.
    if (outcome == ShortcutRecorderModel::Outcome::cancelled &&
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab);
    }
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    if (model_ != nullptr && model_->isRecording()) {
        event->accept();
        if (!event->isAutoRepeat()) {
            // Releasing a modifier takes it out of the held text, for example Super+… back to
            // empty.
            model_->keyReleased(event->key(), event->modifiers());
        }
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || model_ == nullptr) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // Focus comes first, so that losing it later cancels the recording through focusOutEvent.
    setFocus(Qt::MouseFocusReason);
    model_->start();
    event->accept();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    // Losing focus or hiding ends a recording with the old shortcut kept; the model's
    // recordingChanged then releases the grab.
    cancelRecording();
    QLineEdit::focusOutEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    cancelRecording();
    QLineEdit::hideEvent(event);
}

} // namespace brivane::app
