/*
 * Builds a HoverStyle whose fade lasts kFadeMs. The constructor is private, so apply is the way to
 * create one.
 */
#include "ui/FadingHoverStyle.h"

namespace brivane::ui {

FadingHoverStyle::FadingHoverStyle(QAbstractButton* button, ColorScheme scheme)
    : HoverStyle(button, scheme, kFadeMs) {}

FadingHoverStyle* FadingHoverStyle::apply(QAbstractButton* button, ColorScheme scheme) {
    return new FadingHoverStyle(button, scheme);
}

} // namespace brivane::ui
