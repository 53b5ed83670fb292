#include "app/HotkeySettingsViewModel.h"
#include "app/ShortcutNames.h"

#include "platform/KeyboardShortcuts.h"
#include "platform/LaunchAtLogin.h"
#include "platform/UserDefaults.h"

namespace brivane::app {

namespace {

// A status that means the new shortcut would not work while another one could.
bool refuses(platform::HotKeyStatus status) {
    return status == platform::HotKeyStatus::taken || status == platform::HotKeyStatus::unsupportedKey ||
           status == platform::HotKeyStatus::failed;
}

} // namespace

HotkeySettingsViewModel::HotkeySettingsViewModel(Shortcuts shortcuts,
                                                 std::unique_ptr<platform::LaunchAtLogin> launchAtLogin,
                                                 std::function<void()> openLogs, QObject* parent)
    : QObject(parent), shortcuts_(std::move(shortcuts)), launchAtLogin_(std::move(launchAtLogin)),
      openLogs_(std::move(openLogs)) {
    if (shortcuts_.status) {
        showStatus(shortcuts_.status(), captureShortcut());
    }
}

HotkeySettingsViewModel::~HotkeySettingsViewModel() = default;

HotkeySettingsViewModel::Shortcuts
HotkeySettingsViewModel::captureShortcutOf(platform::KeyboardShortcuts& shortcuts) {
    const QString name = app::kCaptureShortcut;
    return {
        [&shortcuts, name] { return shortcuts.getShortcut(name); },
        [&shortcuts, name](const QKeySequence& sequence) { return shortcuts.setShortcut(name, sequence); },
        [&shortcuts, name] { return shortcuts.status(name); }};
}

bool HotkeySettingsViewModel::autoPaste() {
    return platform::UserDefaults::open()->value(kAutoPasteKey, kAutoPasteDefault).toBool();
}

QKeySequence HotkeySettingsViewModel::captureShortcut() const {
    return shortcuts_.get().value_or(QKeySequence());
}

QString HotkeySettingsViewModel::captureShortcutText() const {
    return platform::KeyboardShortcuts::displayText(captureShortcut());
}

QString HotkeySettingsViewModel::stateText(platform::HotKeyStatus status, const QKeySequence& sequence) {
    if (status == platform::HotKeyStatus::active) {
        return tr("In force: %1 starts a capture.").arg(platform::KeyboardShortcuts::displayText(sequence));
    }
    return platform::hotKeyStatusText(status);
}

bool HotkeySettingsViewModel::recordShortcut(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return false;
    }
    const QKeySequence recorded(sequence[0]);
    const QKeySequence previous = captureShortcut();
    // Also for the keys in force: the grab is tried again (the program that held them may be gone).
    const platform::HotKeyStatus status = shortcuts_.set(recorded);
    if (refuses(status) && recorded != previous) {
        // Put the old shortcut back in force (or none, when there was none); the message tells
        // why the new one was refused.
        shortcuts_.set(previous);
        showStatus(status, recorded);
        emit captureShortcutChanged(previous);
        return false;
    }
    showStatus(status, recorded);
    emit captureShortcutChanged(recorded);
    return !refuses(status);
}

bool HotkeySettingsViewModel::openOnStartup() const {
    return launchAtLogin_->isEnabled();
}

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

void HotkeySettingsViewModel::showStatus(platform::HotKeyStatus status, const QKeySequence& sequence) {
    const QString message = stateText(status, sequence);
    const bool problem = status != platform::HotKeyStatus::active && !message.isEmpty();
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
