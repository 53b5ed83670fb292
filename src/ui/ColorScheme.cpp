/*
 * Picks light or dark by comparing the lightness of the window and window-text colours; equal
 * lightness counts as light.
 */
#include "ui/ColorScheme.h"

#include <QGuiApplication>

namespace brivane::ui {

ColorScheme colorSchemeOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF()
               ? ColorScheme::dark
               : ColorScheme::light;
}

ColorScheme currentColorScheme() {
    return colorSchemeOf(QGuiApplication::palette());
}

} // namespace brivane::ui
