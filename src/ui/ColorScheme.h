#pragma once

#include <QPalette>

namespace brivane::ui {

// The appearance the hover styles follow.
enum class ColorScheme { light, dark };

// Dark when the palette's window colour is darker than its text colour.
ColorScheme colorSchemeOf(const QPalette& palette);
// The application palette's appearance.
ColorScheme currentColorScheme();

} // namespace brivane::ui
