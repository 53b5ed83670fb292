#include "app/Constants.h"

#include "app/ColorFromHex.h"

namespace brivane::app {

const QColor& Constants::hoverColor() {
    // A function-local static is initialised exactly once, also with concurrent first readers.
    static const QColor color = [] {
        QColor c = colorFromHex(QStringLiteral("#282828"));
        c.setAlphaF(c.alphaF() * 0.6F);
        return c;
    }();
    return color;
}

} // namespace brivane::app
