#pragma once

#include <QString>

namespace brivane::platform {

// What became of a named shortcut's global grab; the settings show the text of a failure.
enum class HotKeyStatus {
    none,           // no shortcut stored, or no handler registered yet
    active,         // grabbed on the X server
    disabled,       // set aside on purpose (while a new shortcut is being recorded)
    unavailable,    // no X11 display (Wayland, offscreen)
    unsupportedKey, // the key has no X11 key symbol or no key code on this keyboard
    taken,          // another program holds the combination (BadAccess)
    failed,         // any other error of the X server
};

// Short user-facing explanation; empty for none and active.
QString hotKeyStatusText(HotKeyStatus status);

} // namespace brivane::platform
