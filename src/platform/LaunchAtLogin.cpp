/*
 * Turns the program's start at login on and off by writing or removing a desktop entry, named
 * after the application identity, in the XDG autostart folder. isEnabled() reads that entry back.
 * It counts as off when missing, when Hidden is true or when X-GNOME-Autostart-enabled is false.
 * setEnabled() records any failure in lastError_ and logs it. The entry it writes quotes and
 * escapes the executable path as the desktop-entry format requires.
 */
#include "platform/LaunchAtLogin.h"

#include "brivane/logger/Log.h"
#include "platform/ApplicationIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brivane::platform {

namespace {

// Characters that make the desktop-entry format require a quoted Exec argument.
bool needsQuoting(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    // An empty argument needs quotes too, or it would vanish from the command line.
    return argument.isEmpty();
}

// The value of a key in the [Desktop Entry] group, or nothing.
QString entryValue(const QString& text, const QString& key) {
    bool inGroup = false;
    // Each group header sets inGroup anew, so keys under any other group are never taken, and the
    // first match in the group wins.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line that starts with '=' is skipped, and a localized key such as Name[fr] does not
        // equal the plain key.
        if (equals > 0 && line.left(equals).trimmed() == key) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

} // namespace

LaunchAtLogin::LaunchAtLogin()
    : LaunchAtLogin(defaultAutostartDirectory(), QCoreApplication::applicationFilePath()) {}

LaunchAtLogin::LaunchAtLogin(QString autostartDirectory, QString executablePath)
    : autostartDirectory_(std::move(autostartDirectory)), executablePath_(std::move(executablePath)) {}

QString LaunchAtLogin::defaultAutostartDirectory() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories must be absolute; relative values are ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/autostart");
}

QString LaunchAtLogin::desktopFilePath() const {
    return autostartDirectory_ + QLatin1Char('/') + applicationIdentity() + QStringLiteral(".desktop");
}

bool LaunchAtLogin::isEnabled() const {
    QFile file(desktopFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // A missing key gives an empty string, which matches neither "true" nor "false", so an entry
    // without these keys counts as enabled.
    if (entryValue(text, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled"))
               .compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool LaunchAtLogin::setEnabled(bool enabled) {
    lastError_.clear();
    const QString path = desktopFilePath();
    if (!enabled) {
        // Disabling when no entry exists is a success.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            lastError_ = QStringLiteral("Could not remove the autostart entry %1.").arg(path);
        }
    } else if (executablePath_.isEmpty()) {
        lastError_ = QStringLiteral("The program's own path is unknown; no autostart entry was written.");
    } else if (!QDir().mkpath(autostartDirectory_)) {
        lastError_ = QStringLiteral("Could not create the autostart folder %1.").arg(autostartDirectory_);
    } else {
        // QSaveFile writes to a temporary file and replaces the entry only on commit(), so a
        // failed write leaves any earlier entry as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(executablePath_).toUtf8()) < 0 ||
            !file.commit()) {
            lastError_ =
                QStringLiteral("Could not write the autostart entry %1: %2").arg(path, file.errorString());
        }
    }
    if (!lastError_.isEmpty()) {
        logger::log(lastError_.toStdString(), logger::Level::error);
        return false;
    }
    return true;
}

QString LaunchAtLogin::desktopEntry(const QString& executablePath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%2\n"
                          "Exec=%1\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executablePath), QCoreApplication::applicationName());
}

QString LaunchAtLogin::execArgument(const QString& path) {
    QString argument = path;
    // A literal percent sign is written twice (field codes start with one).
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Quoting is decided on the path itself. Inside the quotes, double quote, backtick, dollar and
    // backslash get a backslash. For a/b$c this gives "a/b\$c", which the next step turns into
    // "a/b\\$c".
    if (needsQuoting(path)) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\')) {
                quoted += QLatin1Char('\\');
            }
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The key's value is itself a desktop-entry string, in which a backslash is written twice.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Line breaks cannot stand in a value.
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return argument;
}

} // namespace brivane::platform
