#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace brivane::capture {

// Where the action bar goes for a box: centred on it, its lower edge 5 points above the box's
// upper edge; below the box when there is no room above; always wholly on the screen, since a bar
// the user cannot reach leaves the capture without a way to act.
class ActionBarPlacement {
  public:
    static constexpr double kGap = 5.0;

    // `box`: in the covered screen's own points (origin at its top-left corner, y down);
    // `screen`: that screen's geometry in global coordinates; result: the bar's global top-left.
    static QPointF origin(const QRectF& box, const QRectF& screen, const QSizeF& bar);

    // Where a sheet of the bar goes: hanging from the bar's top edge, centred on it; rising from
    // the bar's bottom edge when it would run past the screen's bottom; always on the screen.
    // `bar` and `screen` in global coordinates; result: the sheet's global top-left.
    static QPointF sheetOrigin(const QRectF& bar, const QRectF& screen, const QSizeF& sheet);
};

} // namespace brivane::capture
