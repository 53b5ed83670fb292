#pragma once

#include "capture/HoverBackgroundModifier.h"

namespace brivane::capture {

// Hover style whose grey background and 8-point corners appear at once on hover; square
// corners and no background otherwise.
class Button1ViewModifier : public HoverBackgroundModifier {
    Q_OBJECT
public:
    // Styles the button; the modifier lives as long as the button.
    static Button1ViewModifier* apply(QAbstractButton* button, ColorScheme scheme);

    double cornerRadius() const override;
    static double cornerRadius(bool hovering);

private:
    Button1ViewModifier(QAbstractButton* button, ColorScheme scheme);
};

} // namespace brivane::capture
