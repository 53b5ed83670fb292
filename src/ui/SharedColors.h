#pragma once

#include <QColor>

namespace brivane::ui {

// Colours that several views share.
class SharedColors {
  public:
    SharedColors() = delete;

    // Background of a hovered button: "#282828" at opacity 0.6. Made once, on first use.
    static const QColor& hoverColor();
};

} // namespace brivane::ui
