#include "platform/UserDefaults.h"

#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

namespace brivane::platform {

QString UserDefaults::filePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    const QString name = QCoreApplication::applicationName();
    return base + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".conf");
}

std::unique_ptr<QSettings> UserDefaults::open() {
    // Never through a symbolic link: then a private copy stands in for the file (see SettingsFile).
    return std::make_unique<QSettings>(SettingsFile::usablePath(filePath()), QSettings::IniFormat);
}

} // namespace brivane::platform
