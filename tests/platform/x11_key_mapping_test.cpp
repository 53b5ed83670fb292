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
