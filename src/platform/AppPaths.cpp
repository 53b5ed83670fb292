#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace brivane::platform {

QString AppPaths::documentsDirectory() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    // Named after the program, as it declared itself to Qt.
    return base + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/Documents");
}

} // namespace brivane::platform
