#include "platform/X11KeyMapping.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

using brivane::platform::X11KeyChord;
using brivane::platform::X11KeyMapping;

TEST(X11KeyMappingTest, KeyCombinationsBecomeKeySymbolsAndModifiers) {
    struct Case {
        QKeyCombination combination;
        std::optional<X11KeyChord> chord;
    };
    const Case cases[] = {
        {Qt::META | Qt::Key_2, X11KeyChord{XK_2, X11KeyMapping::kMod4}}, // the capture default, Super+2
        {QKeyCombination(Qt::Key_Escape), X11KeyChord{XK_Escape, 0}},    // the cancel key, no modifier
        {Qt::CTRL | Qt::SHIFT | Qt::Key_A,
         X11KeyChord{XK_a, X11KeyMapping::kControl | X11KeyMapping::kShift}},
        {Qt::ALT | Qt::Key_F12, X11KeyChord{XK_F12, X11KeyMapping::kMod1}},
        {Qt::META | Qt::Key_Space, X11KeyChord{XK_space, X11KeyMapping::kMod4}},
        {Qt::CTRL | Qt::Key_Print, X11KeyChord{XK_Print, X11KeyMapping::kControl}},
        {Qt::KeypadModifier | Qt::Key_Enter, X11KeyChord{XK_KP_Enter, 0}},
        // a keypad key is the keypad's own key, not the main row's
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_2, X11KeyChord{XK_KP_2, X11KeyMapping::kMod4}},
        {Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus,
         X11KeyChord{XK_KP_Add, X11KeyMapping::kControl}},
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_Down, X11KeyChord{XK_KP_Down, X11KeyMapping::kMod4}},
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_Period,
         X11KeyChord{XK_KP_Decimal, X11KeyMapping::kMod4}},
        // a key the keypad does not have stays the main key
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_Q, X11KeyChord{XK_q, X11KeyMapping::kMod4}},
        // Shift with a digit grabs the digit's key with Shift
        {Qt::META | Qt::SHIFT | Qt::Key_2, X11KeyChord{XK_2, X11KeyMapping::kMod4 | X11KeyMapping::kShift}},
        {QKeyCombination(Qt::Key_Shift), std::nullopt}, // a modifier alone is no shortcut
        {QKeyCombination(Qt::Key_unknown), std::nullopt},
        {QKeyCombination(Qt::Key_VolumeUp), std::nullopt},
    };
    for (const Case& c : cases) {
        // GIVEN a Qt key combination WHEN mapped THEN the X11 symbol and modifier mask come back
        EXPECT_EQ(X11KeyMapping::toChord(c.combination), c.chord) << c.combination.toCombined();
    }
}

TEST(X11KeyMappingTest, GrabsCoverCapsLockAndNumLock) {
    // GIVEN Super WHEN the grab masks are made THEN plain, +CapsLock, +NumLock and +both, in that order
    const auto variants = X11KeyMapping::lockVariants(X11KeyMapping::kMod4);
    EXPECT_EQ(variants[0], 0x40);
    EXPECT_EQ(variants[1], 0x42);
    EXPECT_EQ(variants[2], 0x50);
    EXPECT_EQ(variants[3], 0x52);
}

TEST(X11KeyMappingTest, EventStateIgnoresLocksAndButtons) {
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0x40, 0x40},         // Super
        {0x40 | 0x02, 0x40},  // Super with CapsLock on
        {0x40 | 0x10, 0x40},  // Super with NumLock on
        {0x04 | 0x100, 0x04}, // Control while the left button is held
        {0x12, 0x00},         // only the locks
    };
    for (const auto& [state, significant] : cases) {
        // GIVEN an event's modifier state WHEN reduced THEN only the modifiers a shortcut names remain
        EXPECT_EQ(X11KeyMapping::significantModifiers(state), significant) << state;
    }
}

TEST(X11KeyMappingTest, PrintableSymbolsBecomeQtKeys) {
    const std::pair<std::uint32_t, std::optional<Qt::Key>> cases[] = {
        {XK_2, Qt::Key_2},                   // what the key of "@" types without Shift on a US layout
        {XK_a, Qt::Key_A},                   // letters by their capitals, as Qt names keys
        {XK_at, Qt::Key_At},                 //
        {XK_odiaeresis, Qt::Key_Odiaeresis}, // Latin-1 small letters by their capitals too
        {XK_ssharp, Qt::Key_ssharp},         // which has no capital here
        {XK_division, Qt::Key_division},     // a sign among the small letters
        {XK_KP_2, std::nullopt},             // not printable as a main key
        {XK_Return, std::nullopt},
        {XK_Cyrillic_a, std::nullopt}, // beyond Latin-1: Qt's own key stays
    };
    for (const auto& [keysym, key] : cases) {
        // GIVEN an X11 symbol WHEN mapped to a Qt key THEN printable Latin-1 symbols map, others not
        EXPECT_EQ(X11KeyMapping::toQtKey(keysym), key) << keysym;
    }
}
