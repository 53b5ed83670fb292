/*
 * Maps each shortcut status to a translated line for the settings. None and active give an empty
 * string because neither is a failure to show.
 */
#include "platform/HotKeyStatus.h"

#include <QCoreApplication>

namespace brivane::platform {

QString hotKeyStatusText(HotKeyStatus status) {
    switch (status) {
    case HotKeyStatus::none:
    case HotKeyStatus::active:
        return {};
    case HotKeyStatus::disabled:
        return QCoreApplication::translate("HotKeys", "The shortcut is paused.");
    case HotKeyStatus::unavailable:
        return QCoreApplication::translate("HotKeys", "Global shortcuts need an X11 session.");
    case HotKeyStatus::unsupportedKey:
        return QCoreApplication::translate("HotKeys", "This key cannot be used as a global shortcut.");
    case HotKeyStatus::taken:
        return QCoreApplication::translate("HotKeys", "Another program already uses this shortcut.");
    case HotKeyStatus::failed:
        return QCoreApplication::translate("HotKeys", "The shortcut could not be registered.");
    }
    // Reached only with a value outside the listed enumerators, such as one cast from an integer;
    // it gets the same empty text.
    return {};
}

} // namespace brivane::platform
