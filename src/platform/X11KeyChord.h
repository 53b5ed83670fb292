#pragma once

#include <array>
#include <cstdint>

namespace brivane::platform {

// A global shortcut as the X server sees it: a key symbol and the core modifier mask
// (Shift 0x1, Control 0x4, Mod1/Alt 0x8, Mod4/Super 0x40).
struct X11KeyChord {
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;

    friend bool operator==(const X11KeyChord&, const X11KeyChord&) = default;
};

} // namespace brivane::platform
