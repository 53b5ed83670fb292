/*
 * Keeps the General tab's shortcut message in step with the hot-key layer, which it reaches only
 * through the Shortcuts callbacks, and relays the startup toggle and the log action. The
 * constructor seeds the recorder with the stored shortcut and wires its signals. Starting a
 * recording pauses the grab, and the recorded, cleared and cancelled endings resume it before
 * recordShortcut, clearShortcut or showStatus runs. Every outcome ends in showMessage, which emits
 * only on a real change, and captureShortcutChanged feeds the settled sequence back into the
 * recorder.
 */
#include "app/HotkeySettingsViewModel.h"
#include "app/ShortcutNames.h"

#include "app/ShortcutRecorderModel.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/LaunchAtLogin.h"
#include "platform/UserDefaults.h"

namespace brivane::app {

namespace {

// A status that means the new shortcut would not work while another one could.
bool refuses(platform::HotKeyStatus status) {
    // Other statuses, active and none among them, leave the new keys stored and are only shown as
    // the state.
    return status == platform::HotKeyStatus::taken || status == platform::HotKeyStatus::unsupportedKey ||
           status == platform::HotKeyStatus::failed;
}

} // namespace

HotkeySettingsViewModel::HotkeySettingsViewModel(Shortcuts shortcuts,
                                                 std::unique_ptr<platform::LaunchAtLogin> launchAtLogin,
                                                 std::function<void()> openLogs, QObject* parent)
    : QObject(parent), shortcuts_(std::move(shortcuts)), recorder_(new ShortcutRecorderModel(this)),
      launchAtLogin_(std::move(launchAtLogin)), openLogs_(std::move(openLogs)) {
    // This runs before any connection exists, so it reaches the recorder directly rather than
    // through captureShortcutChanged.
    recorder_->setShortcut(captureShortcut());
    // status is optional; without it the message stays empty until the first recording or clear.
    if (shortcuts_.status) {
        showStatus(shortcuts_.status(), captureShortcut());
    }
    // Only the start of a recording is handled here; its outcome arrives through the other
    // recorder signals.
    connect(recorder_, &ShortcutRecorderModel::recordingChanged, this, [this](bool recording) {
        if (!recording) {
            return;
        }
        // The grab is paused first, so pressing the shortcut already in force reaches the recorder
        // instead of starting a capture.
        pause(true);
        const QKeySequence current = captureShortcut();
        showMessage(current.isEmpty() ? tr("Press the new shortcut, or Esc to stop.")
                                      : tr("Press the new shortcut. Esc keeps %1; Backspace clears it.")
                                            .arg(platform::KeyboardShortcuts::displayText(current)),
                    false);
    });
    connect(recorder_, &ShortcutRecorderModel::recorded, this, [this](const QKeySequence& sequence) {
        // The grab is resumed before recordShortcut, so it is back even when the sequence is empty
        // and recordShortcut returns early.
        pause(false);
        recordShortcut(sequence);
    });
    connect(recorder_, &ShortcutRecorderModel::cleared, this, [this] {
        pause(false);
        clearShortcut();
    });
    connect(recorder_, &ShortcutRecorderModel::cancelled, this, [this] {
        pause(false);
        // Cancelling re-reads the grab's status, so Esc brings back the message shown before the
        // prompt; without a status callback the state shows as none.
        showStatus(shortcuts_.status ? shortcuts_.status() : platform::HotKeyStatus::none, captureShortcut());
    });
    // A refusal from the recorder only shows its reason as a problem; the stored shortcut and grab
    // are untouched.
    connect(recorder_, &ShortcutRecorderModel::refused, this,
            [this](const QString& reason) { showMessage(reason, true); });
    // Keeps the recorder's displayed keys equal to what was settled, including the previous keys
    // after a rollback.
    connect(this, &HotkeySettingsViewModel::captureShortcutChanged, recorder_,
            &ShortcutRecorderModel::setShortcut);
}

HotkeySettingsViewModel::~HotkeySettingsViewModel() = default;

// Every callback holds `shortcuts` by reference, so that object must outlive the returned
// Shortcuts and any view model built on it.
HotkeySettingsViewModel::Shortcuts
HotkeySettingsViewModel::captureShortcutOf(platform::KeyboardShortcuts& shortcuts) {
    const QString name = app::kCaptureShortcut;
    return {
        [&shortcuts, name] { return shortcuts.getShortcut(name); },
        [&shortcuts, name](const QKeySequence& sequence) { return shortcuts.setShortcut(name, sequence); },
        [&shortcuts, name] { return shortcuts.status(name); },
        [&shortcuts, name] { shortcuts.clearShortcut(name); },
        [&shortcuts, name](bool paused) {
            if (paused) {
                shortcuts.disable(name);
            } else {
                shortcuts.enable(name);
            }
        },
        [&shortcuts, name] { return shortcuts.replacedDamaged(name); }};
}

// Read from the stored settings on each call; an absent key gives kAutoPasteDefault.
bool HotkeySettingsViewModel::autoPaste() {
    return platform::UserDefaults::open()->value(kAutoPasteKey, kAutoPasteDefault).toBool();
}

// No stored shortcut and an empty one both come back empty, which the rest of the class reads as
// no shortcut.
QKeySequence HotkeySettingsViewModel::captureShortcut() const {
    return shortcuts_.get().value_or(QKeySequence());
}

QString HotkeySettingsViewModel::captureShortcutText() const {
    return platform::KeyboardShortcuts::displayText(captureShortcut());
}

// The empty check comes first, so an active status without keys still gives the no-shortcut text;
// keys whose status is not active defer to hotKeyStatusText.
QString HotkeySettingsViewModel::stateText(platform::HotKeyStatus status, const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return tr("No shortcut: start a capture from the tray menu (Start capture).");
    }
    if (status == platform::HotKeyStatus::active) {
        return tr("In force: %1 starts a capture.").arg(platform::KeyboardShortcuts::displayText(sequence));
    }
    return platform::hotKeyStatusText(status);
}

bool HotkeySettingsViewModel::recordShortcut(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return false;
    }
    // Only the first combination is kept: a recorded Ctrl+K, Ctrl+C becomes Ctrl+K.
    const QKeySequence recorded(sequence[0]);
    // The recorder's own check runs before the hot-key layer is touched, so a key it refuses
    // leaves the stored shortcut as it was.
    if (const QString reason = ShortcutRecorderModel::refusal(recorded[0]); !reason.isEmpty()) {
        showMessage(reason, true);
        return false;
    }
    const QKeySequence previous = captureShortcut();
    // Also for the keys in force: the grab is tried again (the program that held them may be gone).
    const platform::HotKeyStatus status = shortcuts_.set(recorded);
    // Refused keys equal to the previous ones skip the rollback, since setting them again would
    // repeat the same failure; their failure status is shown as the state instead.
    if (refuses(status) && recorded != previous) {
        // The old shortcut comes back in force; one the user had cleared stays cleared, also for
        // the next launch. The message names both and lasts until the shortcut changes again.
        platform::HotKeyStatus kept = platform::HotKeyStatus::none;
        // An empty previous shortcut is restored by clearing; kept stays none, and refusalText
        // tests inForce's emptiness before kept.
        if (previous.isEmpty() && shortcuts_.clear) {
            shortcuts_.clear();
        } else {
            kept = shortcuts_.set(previous);
        }
        // Marked as a problem even when the old keys came back active, because the user's new keys
        // did not take.
        showMessage(refusalText(status, recorded, kept, previous), true);
        emit captureShortcutChanged(previous);
        return false;
    }
    showStatus(status, recorded);
    emit captureShortcutChanged(recorded);
    // False for a refused status on unchanged keys, true otherwise; the state message was shown in
    // both cases.
    return !refuses(status);
}

// The none state with an empty sequence makes stateText give the no-shortcut text.
void HotkeySettingsViewModel::clearShortcut() {
    if (shortcuts_.clear) {
        shortcuts_.clear();
    }
    showStatus(platform::HotKeyStatus::none, QKeySequence());
    emit captureShortcutChanged(QKeySequence());
}

// Without a pause callback recordings proceed with the grab still live.
void HotkeySettingsViewModel::pause(bool paused) {
    if (shortcuts_.pause) {
        shortcuts_.pause(paused);
    }
}

bool HotkeySettingsViewModel::openOnStartup() const {
    return launchAtLogin_->isEnabled();
}

// openOnStartupChanged carries the state read back after the attempt, so on failure the toggle
// returns to what is really set; success clears an earlier error.
bool HotkeySettingsViewModel::setOpenOnStartup(bool enabled) {
    const bool ok = launchAtLogin_->setEnabled(enabled);
    setStartupMessage(ok ? QString()
                         : tr("Could not change the startup setting: %1").arg(launchAtLogin_->lastError()));
    emit openOnStartupChanged(launchAtLogin_->isEnabled());
    return ok;
}

QString HotkeySettingsViewModel::feedbackText() {
    return tr("Have feedback? Send an email to ") + QLatin1Char('\n') + kFeedbackAddress;
}

void HotkeySettingsViewModel::openLogs() {
    if (openLogs_) {
        openLogs_();
    }
}

// Only taken and unsupportedKey get their own wording; failed and any other status get the generic
// text.
QString HotkeySettingsViewModel::refusalText(platform::HotKeyStatus refused, const QKeySequence& recorded,
                                             platform::HotKeyStatus kept, const QKeySequence& inForce) {
    const QString keys = platform::KeyboardShortcuts::displayText(recorded);
    QString text;
    switch (refused) {
    case platform::HotKeyStatus::taken:
        text = tr("%1 is used by another program").arg(keys);
        break;
    case platform::HotKeyStatus::unsupportedKey:
        text = tr("%1 cannot be used as a global shortcut").arg(keys);
        break;
    default:
        text = tr("%1 could not be registered").arg(keys);
        break;
    }
    const QString keptKeys = platform::KeyboardShortcuts::displayText(inForce);
    // An empty inForce wins over kept, since after a clear kept is none and names no keys.
    if (inForce.isEmpty()) {
        return text + tr("; there is still no shortcut: start a capture from the tray menu (Start capture).");
    }
    if (kept == platform::HotKeyStatus::active) {
        return text + tr("; %1 stays in force.").arg(keptKeys);
    }
    return text +
           tr("; %1 stays, but does not work either: %2").arg(keptKeys, platform::hotKeyStatusText(kept));
}

void HotkeySettingsViewModel::showStatus(platform::HotKeyStatus status, const QKeySequence& sequence) {
    QString message = stateText(status, sequence);
    // The damaged-store notice is prefixed on every status refresh while replacedDamaged reports
    // true, not only the first.
    if (shortcuts_.replacedDamaged && shortcuts_.replacedDamaged()) {
        message = tr("The stored shortcut could not be read, so the default took its place.") +
                  QLatin1Char(' ') + message;
    }
    // A problem only when keys exist and are not active; the no-shortcut text is information.
    showMessage(message,
                !sequence.isEmpty() && status != platform::HotKeyStatus::active && !message.isEmpty());
}

void HotkeySettingsViewModel::showMessage(const QString& message, bool problem) {
    // A change of the flag alone also emits, with the same text, so the view can restyle it.
    if (shortcutMessage_ != message || shortcutProblem_ != problem) {
        shortcutMessage_ = message;
        shortcutProblem_ = problem;
        emit shortcutMessageChanged(shortcutMessage_);
    }
}

void HotkeySettingsViewModel::setStartupMessage(const QString& message) {
    if (startupMessage_ != message) {
        startupMessage_ = message;
        emit startupMessageChanged(startupMessage_);
    }
}

} // namespace brivane::app
