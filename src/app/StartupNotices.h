#pragma once

#include "platform/HotKeyStatus.h"

#include <QKeySequence>
#include <QString>

#include <optional>

namespace brivane::app {

// The desktop notifications start-up sends when the user would otherwise have no way in or no
// working hot key: their texts, decided from what start-up found.
class StartupNotices {
  public:
    struct Notice {
        QString summary;
        QString body;
    };

    // Why the capture hot key does not work and what to do about it; empty when it works.
    static QString hotKeyProblem(platform::HotKeyStatus status);
    // The notice of why the capture hot key `shortcut` does not work; none when it is in force or
    // paused on purpose.
    static std::optional<Notice> hotKey(platform::HotKeyStatus status, const QKeySequence& shortcut);
    // The desktop has no system tray: how to reach the program anyway.
    static Notice noTray(const QKeySequence& shortcut, platform::HotKeyStatus status);
    // A second start: the program runs already; how to reach it (the capture shortcut, none when
    // the user cleared it, and the tray).
    static Notice alreadyRunning(const std::optional<QKeySequence>& shortcut);
    // The single-instance lock could not be used: `reason` says why, and the program does not start.
    static Notice notStarted(const QString& reason);
};

} // namespace brivane::app
