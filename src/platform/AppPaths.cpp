#include "platform/AppPaths.h"

#include <QDir>

namespace brivane::platform {

QString AppPaths::documentsDirectory() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return base + QStringLiteral("/Brivane/Documents");
}

} // namespace brivane::platform
