/*
 * A hover style with no fade, whose corners are 8 points while hovered and square otherwise; apply
 * gives it the button as parent, so the button owns it.
 */
#include "ui/InstantHoverStyle.h"

namespace brivane::ui {

InstantHoverStyle::InstantHoverStyle(QAbstractButton* button, ColorScheme scheme)
    : HoverStyle(button, scheme, 0) {}

InstantHoverStyle* InstantHoverStyle::apply(QAbstractButton* button, ColorScheme scheme) {
    return new InstantHoverStyle(button, scheme);
}

double InstantHoverStyle::cornerRadius(bool hovering) {
    return hovering ? kCornerRadius : 0.0;
}

double InstantHoverStyle::cornerRadius() const {
    return cornerRadius(isHovering());
}

} // namespace brivane::ui
