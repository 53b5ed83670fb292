/*
 * Returns the declared desktop file name, or the application name when none was declared.
 */
#include "platform/ApplicationIdentity.h"

#include <QGuiApplication>

namespace brivane::platform {

QString applicationIdentity() {
    const QString declared = QGuiApplication::desktopFileName();
    return declared.isEmpty() ? QCoreApplication::applicationName() : declared;
}

} // namespace brivane::platform
