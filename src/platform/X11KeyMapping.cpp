/*
 * Converts Qt key combinations to X11 key symbols and core modifier masks for grabbing, and
 * converts X11 symbols back to Qt keys. toChord tries a keypad symbol first when Qt's keypad
 * modifier is set, falls back to the plain symbol, and pairs it with the mask from toX11Modifiers.
 * lockVariants and significantModifiers strip CapsLock and NumLock, so grabs and incoming events
 * compare on the same bits.
 */
#include "platform/X11KeyMapping.h"

#include <X11/keysym.h>

namespace brivane::platform {

// Qt's KeypadModifier and any other flag add no bit here; the keypad modifier only selects the key
// symbol in toChord.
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
        // Qt names letters by their capitals (Key_C is 0x43), so Key_C becomes XK_a + 2, which is
        // XK_c.
        return static_cast<std::uint32_t>(XK_a + (code - Qt::Key_A)); // the unshifted symbol
    }
    // Function keys run consecutively in both sets, so Key_F5 becomes XK_F1 + 4, which is XK_F5.
    if (code >= Qt::Key_F1 && code <= Qt::Key_F35) {
        return static_cast<std::uint32_t>(XK_F1 + (code - Qt::Key_F1));
    }
    // Only digits and punctuation reach this range check; letters were taken above.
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
    // Qt's Enter is the keypad key, so it maps to the keypad's symbol even without the keypad
    // modifier.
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

std::optional<std::uint32_t> X11KeyMapping::toKeypadKeysym(Qt::Key key) {
    const int code = static_cast<int>(key);
    // Key_7 with the keypad modifier becomes XK_KP_0 + 7, which is XK_KP_7.
    if (code >= Qt::Key_0 && code <= Qt::Key_9) {
        return static_cast<std::uint32_t>(XK_KP_0 + (code - Qt::Key_0));
    }
    switch (key) {
    case Qt::Key_Asterisk:
        return XK_KP_Multiply;
    case Qt::Key_Plus:
        return XK_KP_Add;
    case Qt::Key_Minus:
        return XK_KP_Subtract;
    case Qt::Key_Slash:
        return XK_KP_Divide;
    case Qt::Key_Period:
        return XK_KP_Decimal;
    case Qt::Key_Comma:
        return XK_KP_Separator;
    case Qt::Key_Equal:
        return XK_KP_Equal;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    // The keypad's navigation symbols are the ones its keys send with NumLock off.
    case Qt::Key_Home:
        return XK_KP_Home;
    case Qt::Key_End:
        return XK_KP_End;
    case Qt::Key_Left:
        return XK_KP_Left;
    case Qt::Key_Up:
        return XK_KP_Up;
    case Qt::Key_Right:
        return XK_KP_Right;
    case Qt::Key_Down:
        return XK_KP_Down;
    case Qt::Key_PageUp:
        return XK_KP_Prior;
    case Qt::Key_PageDown:
        return XK_KP_Next;
    case Qt::Key_Insert:
        return XK_KP_Insert;
    case Qt::Key_Delete:
        return XK_KP_Delete;
    // Clear is the keypad's middle key without NumLock, whose symbol is KP_Begin.
    case Qt::Key_Clear:
        return XK_KP_Begin;
    default:
        return std::nullopt;
    }
}

std::optional<Qt::Key> X11KeyMapping::toQtKey(std::uint32_t keysym) {
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<Qt::Key>(Qt::Key_A + static_cast<int>(keysym - XK_a));
    }
    // Printable ASCII symbols equal Qt's key codes; for example, XK_slash (0x2f) is Qt::Key_Slash.
    if (keysym >= XK_space && keysym <= XK_asciitilde) {
        return static_cast<Qt::Key>(keysym);
    }
    // Latin-1 small letters (but the division sign) are named by their capitals, 0x20 below.
    if (keysym >= XK_agrave && keysym <= XK_thorn && keysym != XK_division) {
        // For example, XK_eacute (0xe9) becomes 0xc9, which is Qt::Key_Eacute. The division sign
        // has no capital and is kept by the next range.
        return static_cast<Qt::Key>(keysym - 0x20);
    }
    if (keysym >= XK_nobreakspace && keysym <= XK_ydiaeresis) {
        return static_cast<Qt::Key>(keysym);
    }
    return std::nullopt;
}

std::optional<X11KeyChord> X11KeyMapping::toChord(QKeyCombination combination) {
    std::optional<std::uint32_t> keysym;
    if (combination.keyboardModifiers().testFlag(Qt::KeypadModifier)) {
        keysym = toKeypadKeysym(combination.key());
    }
    // A key that Qt reports on the keypad but the keypad lacks falls through to its ordinary
    // symbol.
    if (!keysym) {
        keysym = toKeysym(combination.key());
    }
    if (!keysym) {
        return std::nullopt;
    }
    return X11KeyChord{*keysym, toX11Modifiers(combination.keyboardModifiers())};
}

std::array<std::uint16_t, 4> X11KeyMapping::lockVariants(std::uint16_t modifiers) {
    const std::uint16_t base = significantModifiers(modifiers);
    // For Control (0x04) the four masks are 0x04, 0x06, 0x14 and 0x16.
    return {base, static_cast<std::uint16_t>(base | kLock), static_cast<std::uint16_t>(base | kMod2),
            static_cast<std::uint16_t>(base | kLock | kMod2)};
}

std::uint16_t X11KeyMapping::significantModifiers(std::uint16_t state) {
    // Shift, Control, Mod1, Mod3, Mod4, Mod5; no Lock, no NumLock (Mod2), no buttons.
    constexpr std::uint16_t kModifierBits = 0x00ff;
    // The low byte holds Shift through Mod5. A state of 0x0116 (Button1 with Control, Lock and
    // Mod2) becomes 0x16 after the byte mask and 0x04 after clearing Lock and Mod2.
    return static_cast<std::uint16_t>(state & kModifierBits & ~(kLock | kMod2));
}

} // namespace brivane::platform
