#pragma once

#include "ui/HoverStyle.h"

namespace brivane::ui {

// Hover style with 8-point corners always and a grey background that fades in and out.
class FadingHoverStyle : public HoverStyle {
    Q_OBJECT
  public:
    // Length of the fade (the toolkit's default animation).
    static constexpr int kFadeMs = 350;

    // Styles the button; the modifier lives as long as the button.
    static FadingHoverStyle* apply(QAbstractButton* button, ColorScheme scheme);

    double cornerRadius() const override { return kCornerRadius; }

  private:
    FadingHoverStyle(QAbstractButton* button, ColorScheme scheme);
};

} // namespace brivane::ui
