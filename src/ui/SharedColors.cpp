#include "ui/SharedColors.h"

#include "ui/ColorFromHex.h"

namespace brivane::ui {

const QColor& SharedColors::hoverColor() {
    // A function-local static is initialised exactly once, also with concurrent first readers.
    static const QColor color = [] {
        QColor c = colorFromHex(QStringLiteral("#282828"));
        c.setAlphaF(c.alphaF() * 0.6F);
        return c;
    }();
    return color;
}

} // namespace brivane::ui
