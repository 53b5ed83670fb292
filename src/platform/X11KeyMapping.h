#pragma once

#include "platform/X11KeyChord.h"

#include <QKeyCombination>

#include <array>
#include <cstdint>
#include <optional>

namespace brivane::platform {

// Translation between Qt key combinations and X11 key symbols and modifier masks. Pure: no
// display is needed, so it is tested without an X server.
class X11KeyMapping {
  public:
    static constexpr std::uint16_t kShift = 0x0001;
    static constexpr std::uint16_t kLock = 0x0002; // CapsLock
    static constexpr std::uint16_t kControl = 0x0004;
    static constexpr std::uint16_t kMod1 = 0x0008; // Alt
    static constexpr std::uint16_t kMod2 = 0x0010; // NumLock
    static constexpr std::uint16_t kMod4 = 0x0040; // Super (Qt's Meta)

    // Nothing for a key without an X11 symbol here, or a combination that is only modifiers. With
    // Qt's keypad modifier, a key the keypad has becomes the keypad's symbol (its own key code).
    static std::optional<X11KeyChord> toChord(QKeyCombination combination);

    // The masks to grab so the shortcut works whatever CapsLock and NumLock are: mods, +Lock,
    // +NumLock, +both.
    static std::array<std::uint16_t, 4> lockVariants(std::uint16_t modifiers);

    // An event's modifier state without CapsLock, NumLock and the mouse-button bits.
    static std::uint16_t significantModifiers(std::uint16_t state);

    static std::uint16_t toX11Modifiers(Qt::KeyboardModifiers modifiers);
    static std::optional<std::uint32_t> toKeysym(Qt::Key key);
    // The keypad's symbol for a key it has (digits, operators, the point, Enter, and the moves
    // its keys make without NumLock); nothing for any other key.
    static std::optional<std::uint32_t> toKeypadKeysym(Qt::Key key);
    // The Qt key of a printable Latin-1 symbol (a letter as its capital, as Qt names keys).
    static std::optional<Qt::Key> toQtKey(std::uint32_t keysym);
};

} // namespace brivane::platform
