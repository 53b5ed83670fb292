/*
 * Gives a button a hover background with no fade (a length of 0 passed to the base) and corners
 * that are rounded only while the pointer is over it. The static overload lets callers get the
 * radius for a hover state without an instance.
 */
#include "capture/Button1ViewModifier.h"

namespace brivane::capture {

Button1ViewModifier::Button1ViewModifier(QAbstractButton* button, ColorScheme scheme)
    : HoverBackgroundModifier(button, scheme, 0) {}

Button1ViewModifier* Button1ViewModifier::apply(QAbstractButton* button, ColorScheme scheme) {
    return new Button1ViewModifier(button, scheme);
}

// Either kCornerRadius or 0, never a value in between.
double Button1ViewModifier::cornerRadius(bool hovering) {
    return hovering ? kCornerRadius : 0.0;
}

double Button1ViewModifier::cornerRadius() const {
    return cornerRadius(isHovering());
}

} // namespace brivane::capture
