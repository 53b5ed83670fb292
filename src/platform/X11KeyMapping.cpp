#include "platform/X11KeyMapping.h"

#include <X11/keysym.h>

namespace brivane::platform {

std::uint16_t X11KeyMapping::toX11Modifiers(Qt::KeyboardModifiers modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= kShift;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= kControl;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= kMod1;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= kMod4;
    }
    return mask;
}

std::optional<std::uint32_t> X11KeyMapping::toKeysym(Qt::Key key) {
    const int code = static_cast<int>(key);
    if (code >= Qt::Key_A && code <= Qt::Key_Z) {
        return static_cast<std::uint32_t>(XK_a + (code - Qt::Key_A)); // the unshifted symbol
    }
    if (code >= Qt::Key_F1 && code <= Qt::Key_F35) {
        return static_cast<std::uint32_t>(XK_F1 + (code - Qt::Key_F1));
    }
    if (code >= 0x20 && code <= 0x7e) {
        return static_cast<std::uint32_t>(code); // Latin-1 keys share their code with the key symbol
    }
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    default:
        return std::nullopt;
    }
}

std::optional<X11KeyChord> X11KeyMapping::toChord(QKeyCombination combination) {
    const auto keysym = toKeysym(combination.key());
    if (!keysym) {
        return std::nullopt;
    }
    return X11KeyChord{*keysym, toX11Modifiers(combination.keyboardModifiers())};
}

std::array<std::uint16_t, 4> X11KeyMapping::lockVariants(std::uint16_t modifiers) {
    const std::uint16_t base = significantModifiers(modifiers);
    return {base, static_cast<std::uint16_t>(base | kLock), static_cast<std::uint16_t>(base | kMod2),
            static_cast<std::uint16_t>(base | kLock | kMod2)};
}

std::uint16_t X11KeyMapping::significantModifiers(std::uint16_t state) {
    // Shift, Control, Mod1, Mod3, Mod4, Mod5; no Lock, no NumLock (Mod2), no buttons.
    constexpr std::uint16_t kModifierBits = 0x00ff;
    return static_cast<std::uint16_t>(state & kModifierBits & ~(kLock | kMod2));
}

} // namespace brivane::platform
