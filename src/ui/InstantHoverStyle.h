#pragma once

#include "ui/HoverStyle.h"

namespace brivane::ui {

// Hover style whose grey background and 8-point corners appear at once on hover; square
// corners and no background otherwise.
class InstantHoverStyle : public HoverStyle {
    Q_OBJECT
  public:
    // Styles the button; the modifier lives as long as the button.
    static InstantHoverStyle* apply(QAbstractButton* button, ColorScheme scheme);

    double cornerRadius() const override;
    static double cornerRadius(bool hovering);

  private:
    InstantHoverStyle(QAbstractButton* button, ColorScheme scheme);
};

} // namespace brivane::ui
