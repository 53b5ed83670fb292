#pragma once

#include "capture/HoverBackgroundModifier.h"

namespace brivane::capture {

// Hover style with 8-point corners always and a grey background that fades in and out.
class Button2ViewModifier : public HoverBackgroundModifier {
    Q_OBJECT
public:
    // Length of the fade (the toolkit's default animation).
    static constexpr int kFadeMs = 350;

    // Styles the button; the modifier lives as long as the button.
    static Button2ViewModifier* apply(QAbstractButton* button, ColorScheme scheme);

    double cornerRadius() const override { return kCornerRadius; }

private:
    Button2ViewModifier(QAbstractButton* button, ColorScheme scheme);
};

} // namespace brivane::capture
