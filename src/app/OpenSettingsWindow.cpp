#include "app/OpenSettingsWindow.h"

#include "app/SettingsWindow.h"

#include <QMetaObject>
#include <QObject>

namespace brivane::app {

namespace {

bool invokeIfPresent(QObject* target, const char* signature, const char* name) {
    if (target->metaObject()->indexOfMethod(signature) < 0) {
        return false;
    }
    return QMetaObject::invokeMethod(target, name, Qt::DirectConnection);
}

} // namespace

void openSettingsWindow(QObject* applicationDelegate) {
    if (SettingsWindow::shared().open() != nullptr) {
        return;
    }
    if (applicationDelegate == nullptr) {
        return;
    }
    if (invokeIfPresent(applicationDelegate, "showSettingsWindow()", "showSettingsWindow")) {
        return;
    }
    invokeIfPresent(applicationDelegate, "showPreferencesWindow()", "showPreferencesWindow");
}

} // namespace brivane::app
