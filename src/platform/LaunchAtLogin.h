#pragma once

#include <QString>

namespace brivane::platform {

// "Open on startup" through XDG autostart: a desktop entry named after the program's id in the
// autostart folder starts the program at login; switching off removes it.
class LaunchAtLogin {
  public:
    // $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) and the running binary.
    LaunchAtLogin();
    LaunchAtLogin(QString autostartDirectory, QString executablePath);

    static QString defaultAutostartDirectory();

    QString desktopFilePath() const;
    // The entry exists and neither hides nor disables itself.
    bool isEnabled() const;
    // Writes or removes the entry; false (and logged, see lastError()) when that failed.
    bool setEnabled(bool enabled);
    QString lastError() const { return lastError_; }

    // The entry's text for a binary.
    static QString desktopEntry(const QString& executablePath);
    // A path as one argument of an Exec key: quoted when needed and escaped as a desktop-entry string.
    static QString execArgument(const QString& path);

  private:
    QString autostartDirectory_;
    QString executablePath_;
    QString lastError_;
};

} // namespace brivane::platform
