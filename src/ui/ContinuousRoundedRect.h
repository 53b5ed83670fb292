#pragma once

#include <QPainterPath>
#include <QRectF>

namespace brivane::ui {

// A rounded rectangle whose corners ease into the straight edges (continuous curvature look)
// instead of meeting them with circular arcs. Each corner starts 1.28 x radius from the corner
// point, so the rounding looks as large as a circular one of the given radius.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

} // namespace brivane::ui
