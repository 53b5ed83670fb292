#pragma once

#include "platform/HotKeyStatus.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivane::platform {
class KeyboardShortcuts;
class LaunchAtLogin;
} // namespace brivane::platform

namespace brivane::app {

class ShortcutRecorderModel;

// The General tab's state: the capture shortcut (recorded, stored through the hot-key layer and in
// effect at once; a combination another program owns, or one that would take a key from the
// user's typing, is refused and the old one kept; it may be cleared), "Open on startup" over the
// autostart entry, and the "Open logs" action.
class HotkeySettingsViewModel final : public QObject {
    Q_OBJECT
  public:
    static inline const QString kAutoPasteKey = QStringLiteral("autoPaste");
    static constexpr bool kAutoPasteDefault = false;
    static inline const QString kFeedbackAddress = QStringLiteral("feedback@brivane.app");

    // The hot-key layer as the tab uses it.
    struct Shortcuts {
        std::function<std::optional<QKeySequence>()> get;
        std::function<platform::HotKeyStatus(const QKeySequence&)> set;
        // What became of the shortcut's grab so far (at start-up, or the last recording).
        std::function<platform::HotKeyStatus()> status;
        // The user takes the shortcut away; it stays away across launches.
        std::function<void()> clear;
        // Sets the grab aside while a new shortcut is recorded (true), and back (false), so that
        // the keys in force reach the recorder.
        std::function<void(bool)> pause;
        // True when the stored shortcut could not be read at start and the default took its place.
        std::function<bool()> replacedDamaged;
    };

    HotkeySettingsViewModel(Shortcuts shortcuts, std::unique_ptr<platform::LaunchAtLogin> launchAtLogin,
                            std::function<void()> openLogs, QObject* parent = nullptr);
    ~HotkeySettingsViewModel() override;

    // The capture shortcut of the program's hot keys, which outlive the tab.
    static Shortcuts captureShortcutOf(platform::KeyboardShortcuts& shortcuts);

    // Declared by the tab; nothing reads it.
    static bool autoPaste();

    QKeySequence captureShortcut() const;
    // The capture shortcut as the desktop names it ("Super+2").
    QString captureShortcutText() const;
    // The recorder of the capture shortcut; its recordings end here.
    ShortcutRecorderModel& recorder() noexcept { return *recorder_; }
    // Records a capture shortcut; the same keys again try the grab again. False when it was
    // refused (a key without Ctrl, Alt or Super, or one another program holds); the old one then
    // stays (a cleared one stays cleared) and shortcutMessage() names both. An empty sequence is
    // ignored.
    bool recordShortcut(const QKeySequence& sequence);
    // No capture shortcut: captures start from the tray menu.
    void clearShortcut();
    // The shortcut's state, from the moment the tab opens: in force, or why it does not work here
    // (another program holds it, the key is not supported, no X11 session); empty with no shortcut.
    const QString& shortcutMessage() const noexcept { return shortcutMessage_; }
    // True when shortcutMessage() tells of a shortcut that does not work.
    bool shortcutProblem() const noexcept { return shortcutProblem_; }
    // The state text for a status (`sequence` names the shortcut in force).
    static QString stateText(platform::HotKeyStatus status, const QKeySequence& sequence);
    // Why `recorded` was refused (`refused`), and what stays: `inForce` with the status `kept` of
    // its grab, or none ("Super+2 is used by another program; Super+3 stays in force.").
    static QString refusalText(platform::HotKeyStatus refused, const QKeySequence& recorded,
                               platform::HotKeyStatus kept, const QKeySequence& inForce);

    bool openOnStartup() const;
    // False (and a message in startupMessage()) when the autostart entry could not be changed.
    bool setOpenOnStartup(bool enabled);
    const QString& startupMessage() const noexcept { return startupMessage_; }

    // "Have feedback? Send an email to " over the address on its own line.
    static QString feedbackText();

    void openLogs();

  signals:
    void captureShortcutChanged(const QKeySequence& sequence);
    void shortcutMessageChanged(const QString& message);
    void openOnStartupChanged(bool enabled);
    void startupMessageChanged(const QString& message);

  private:
    void pause(bool paused);
    void showStatus(platform::HotKeyStatus status, const QKeySequence& sequence);
    void showMessage(const QString& message, bool problem);
    void setStartupMessage(const QString& message);

    Shortcuts shortcuts_;
    ShortcutRecorderModel* recorder_;
    std::unique_ptr<platform::LaunchAtLogin> launchAtLogin_;
    std::function<void()> openLogs_;
    QString shortcutMessage_;
    bool shortcutProblem_ = false;
    QString startupMessage_;
};

} // namespace brivane::app
