#pragma once

#include <QColor>

namespace brivane::app {

// Colours that several views share.
class Constants {
public:
    Constants() = delete;

    // Background of a hovered button: "#282828" at opacity 0.6. Made once, on first use.
    static const QColor& hoverColor();
};

} // namespace brivane::app
