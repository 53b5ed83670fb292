#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

namespace brivane::app {

// The shortcut recorder's state machine, fed with key presses and releases. A recording ends with
// a combination that may become a desktop-wide hot key (recorded), Escape (cancelled: the old one
// stays), Backspace or Delete (cleared), or Tab (cancelled, focus moves on). A key alone, or with
// only Shift, is refused: as a global grab it would be taken from every program the user types in;
// so is Ctrl with a key every program edits text with (Ctrl+C, Ctrl+Z, Ctrl+Left ...). Function
// keys may stand alone. A keypad key is recorded as the keypad's, and a key held with Shift by
// what it types without Shift.
class ShortcutRecorderModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
  public:
    // What a key press did to the recording.
    enum class Outcome {
        ignored,   // not recording, or a key that names nothing
        pending,   // a modifier: the text shows the modifiers held so far ("Super+…")
        recorded,  // a complete combination; recording ended
        refused,   // a key that cannot be a global shortcut; still recording
        cleared,   // Backspace or Delete; recording ended
        cancelled, // Escape or Tab; recording ended
    };

    explicit ShortcutRecorderModel(QObject* parent = nullptr);

    // The shortcut in force, shown while not recording (empty: none).
    void setShortcut(const QKeySequence& shortcut);
    const QKeySequence& shortcut() const noexcept { return shortcut_; }

    bool isRecording() const noexcept { return recording_; }
    // The shortcut in force in the desktop's notation ("Super+2"); while recording, the modifiers
    // held so far followed by an ellipsis, or empty before the first key.
    QString text() const;

    void start();
    // Ends a recording without changing anything (Escape, focus lost).
    void cancel();
    // `unshiftedKey`: what the same key types without Shift, when known (0 otherwise).
    Outcome keyPressed(int key, Qt::KeyboardModifiers modifiers, int unshiftedKey = 0);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

    // Why `combination` cannot be a global shortcut; empty when it can.
    static QString refusal(QKeyCombination combination);
    // True for keys that only modify others (Shift, Ctrl, Super, Caps Lock ...).
    static bool isModifierKey(int key);

  signals:
    void recordingChanged(bool recording);
    void textChanged(const QString& text);
    void recorded(const QKeySequence& shortcut);
    void cleared();
    void cancelled();
    void refused(const QString& reason);

  private:
    void finish();
    void setHeld(Qt::KeyboardModifiers held);

    QKeySequence shortcut_;
    bool recording_ = false;
    Qt::KeyboardModifiers held_;
};

} // namespace brivane::app
