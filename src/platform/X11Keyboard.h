#pragma once

#include <QtGlobal>

#include <optional>

namespace brivane::platform {

// The keyboard map of the X server the program runs on.
class X11Keyboard {
  public:
    // The Qt key that `keycode` types without Shift in the current layout group: Key_2 for the key
    // that types "@" with Shift on a US layout. Nothing without an X11 display, or for a key whose
    // unshifted symbol is not printable.
    static std::optional<int> unshiftedKey(quint32 keycode);
};

} // namespace brivane::platform
