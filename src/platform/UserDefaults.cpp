#include "platform/UserDefaults.h"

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
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

} // namespace brivane::platform
