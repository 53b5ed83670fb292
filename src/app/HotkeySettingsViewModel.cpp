#include "app/HotkeySettingsViewModel.h"
#include "app/ShortcutNames.h"

#include "app/WindowController.h"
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
      openLogs_(std::move(openLogs)) {}

HotkeySettingsViewModel::HotkeySettingsViewModel(QObject* parent)
    : HotkeySettingsViewModel(
          sharedShortcuts(), std::make_unique<platform::LaunchAtLogin>(),
          [] { WindowController::shared().showLogsWindow(); }, parent) {}

HotkeySettingsViewModel::~HotkeySettingsViewModel() = default;

HotkeySettingsViewModel::Shortcuts HotkeySettingsViewModel::sharedShortcuts() {
    const QString name = app::kCaptureShortcut;
    return {[name] { return platform::KeyboardShortcuts::shared().getShortcut(name); },
            [name](const QKeySequence& sequence) {
                return platform::KeyboardShortcuts::shared().setShortcut(name, sequence);
            }};
}

bool HotkeySettingsViewModel::autoPaste() {
    return platform::UserDefaults::open()->value(kAutoPasteKey, kAutoPasteDefault).toBool();
}

QKeySequence HotkeySettingsViewModel::captureShortcut() const {
    return shortcuts_.get().value_or(QKeySequence());
}

bool HotkeySettingsViewModel::recordShortcut(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return false;
    }
    const QKeySequence recorded(sequence[0]);
    const QKeySequence previous = captureShortcut();
    if (recorded == previous) {
        return true;
    }
    const platform::HotKeyStatus status = shortcuts_.set(recorded);
    if (refuses(status)) {
        // Put the old shortcut back in force (or none, when there was none).
        shortcuts_.set(previous);
        setShortcutMessage(platform::hotKeyStatusText(status));
        emit captureShortcutChanged(previous);
        return false;
    }
    // Stored; a desktop without global shortcuts is said, not refused.
    setShortcutMessage(platform::hotKeyStatusText(
        status == platform::HotKeyStatus::unavailable ? status : platform::HotKeyStatus::active));
    emit captureShortcutChanged(recorded);
    return true;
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

void HotkeySettingsViewModel::setShortcutMessage(const QString& message) {
    if (shortcutMessage_ != message) {
        shortcutMessage_ = message;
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
