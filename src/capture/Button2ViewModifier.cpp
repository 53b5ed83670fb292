/*
 * Gives a button a hover background that fades over kFadeMs, which is passed to the base. The
 * corner radius stays fixed.
 */
#include "capture/Button2ViewModifier.h"

namespace brivane::capture {

Button2ViewModifier::Button2ViewModifier(QAbstractButton* button, ColorScheme scheme)
    : HoverBackgroundModifier(button, scheme, kFadeMs) {}

Button2ViewModifier* Button2ViewModifier::apply(QAbstractButton* button, ColorScheme scheme) {
    return new Button2ViewModifier(button, scheme);
}

} // namespace brivane::capture
