/*
 * Finds the Qt key that a hardware keycode types at shift level 0 in the active layout group. It
 * uses Qt's open X display and passes the keysym to X11KeyMapping.
 */
#include "platform/X11Keyboard.h"

#include "platform/X11KeyMapping.h"

#include <QCoreApplication>
#include <QGuiApplication>

// Xlib last: its macros (None, Bool, Status...) clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace brivane::platform {

std::optional<int> X11Keyboard::unshiftedKey(quint32 keycode) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui != nullptr ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    // X keycodes span 8 to 255. Outside that range, or without an X display, there is nothing to
    // look up.
    if (display == nullptr || keycode < 8 || keycode > 255) {
        return std::nullopt;
    }
    XkbStateRec state{};
    // XkbGetState returns 0 on success; if it fails, group 0 is used.
    const unsigned int group = XkbGetState(display, XkbUseCoreKbd, &state) == 0 ? state.group : 0;
    const KeySym symbol =
        XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), static_cast<int>(group), 0);
    if (const auto key = X11KeyMapping::toQtKey(static_cast<std::uint32_t>(symbol))) {
        return static_cast<int>(*key);
    }
    return std::nullopt;
}

} // namespace brivane::platform
