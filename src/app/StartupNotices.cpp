/*
 * Builds the translated summary and body of each start-up desktop notice from the hot key status
 * and shortcut that start-up found. A status counts as working when it is active or none.
 * hotKeyProblem turns any other status into the platform's status text and, except for
 * unavailable, adds a hint to pick another shortcut; hotKey uses that text as its notice body.
 * noTray, alreadyRunning and notStarted each return a fixed summary, and their bodies name the
 * shortcut only when one is set (and, for noTray, working).
 */
#include "app/StartupNotices.h"

#include "platform/KeyboardShortcuts.h"

#include <QCoreApplication>

namespace brivane::app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("StartupNotices", text);
}

// none counts as working, so it yields neither a problem text nor a hot key notice.
bool works(platform::HotKeyStatus status) {
    return status == platform::HotKeyStatus::active || status == platform::HotKeyStatus::none;
}

} // namespace

QString StartupNotices::hotKeyProblem(platform::HotKeyStatus status) {
    if (works(status)) {
        return {};
    }
    QString problem = platform::hotKeyStatusText(status);
    // Another shortcut helps unless the session has no global shortcuts at all.
    if (status != platform::HotKeyStatus::unavailable) {
        problem += QLatin1Char(' ') + tr("Choose another shortcut under Settings > General.");
    }
    return problem;
}

std::optional<StartupNotices::Notice> StartupNotices::hotKey(platform::HotKeyStatus status,
                                                             const QKeySequence& shortcut) {
    // disabled gets no notice here, yet hotKeyProblem still returns a text for it, since only
    // works() empties that.
    if (works(status) || status == platform::HotKeyStatus::disabled) {
        return std::nullopt;
    }
    return Notice{
        tr("Brivane: %1 does not start a capture").arg(platform::KeyboardShortcuts::displayText(shortcut)),
        hotKeyProblem(status)};
}

StartupNotices::Notice StartupNotices::noTray(const QKeySequence& shortcut, platform::HotKeyStatus status) {
    const QString keys = platform::KeyboardShortcuts::displayText(shortcut);
    // With a working status and a non-empty shortcut, the body starts with the press hint and a
    // space; otherwise it holds only the tray sentence.
    QString body = works(status) && !keys.isEmpty()
                       ? tr("Press %1 to capture part of the screen.").arg(keys) + QLatin1Char(' ')
                       : QString();
    body += tr("The menu (Settings, How it works, Quit) needs a system tray on the panel; Brivane's icon "
               "appears there as soon as one runs.");
    return Notice{tr("Brivane is running without a tray icon"), body};
}

StartupNotices::Notice StartupNotices::alreadyRunning(const std::optional<QKeySequence>& shortcut) {
    // An empty key sequence is treated like no shortcut at all, so the body points only to the
    // tray.
    if (shortcut && !shortcut->isEmpty()) {
        return Notice{tr("Brivane is already running"),
                      tr("Press %1 to capture part of the screen, or use Brivane's icon in the system tray.")
                          .arg(platform::KeyboardShortcuts::displayText(*shortcut))};
    }
    return Notice{tr("Brivane is already running"),
                  tr("Use Brivane's icon in the system tray to capture part of the screen.")};
}

StartupNotices::Notice StartupNotices::notStarted(const QString& reason) {
    return Notice{tr("Brivane did not start"), reason};
}

} // namespace brivane::app
