/*
 * Builds the outline clockwise from the top edge: four straight edges joined by one cubic Bézier
 * per corner.
 */
#include "ui/ContinuousRoundedRect.h"

#include <algorithm>

namespace brivane::ui {

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // Length of the curved part along each edge, and where its control points sit.
    const double reach = std::min({radius * 1.28, rect.width() / 2.0, rect.height() / 2.0});
    const double handle = reach * 0.23;
    const double l = rect.left();
    const double t = rect.top();
    const double r = rect.right();
    const double b = rect.bottom();
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - handle, t, r, t + handle, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - handle, r - handle, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + handle, b, l, b - handle, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + handle, l + handle, t, l + reach, t);
    path.closeSubpath();
    return path;
}

} // namespace brivane::ui
