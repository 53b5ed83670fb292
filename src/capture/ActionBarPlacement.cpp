/*
 * Pure placement math for the action bar and its sheets. Each function clamps a top-left point so
 * the whole window lies inside the screen rectangle. Clamp bounds are floored at the screen's
 * top-left, which pins a window larger than the screen to that corner.
 */
#include "capture/ActionBarPlacement.h"

#include <algorithm>

namespace brivane::capture {

QPointF ActionBarPlacement::origin(const QRectF& box, const QRectF& screen, const QSizeF& bar) {
    const QRectF b = box.normalized();
    const double minX = screen.left();
    // The max keeps minX <= maxX, which std::clamp requires, when the bar is wider than the
    // screen.
    const double maxX = std::max(minX, screen.left() + screen.width() - bar.width());
    const double minY = screen.top();
    const double maxY = std::max(minY, screen.top() + screen.height() - bar.height());

    const double centredX = screen.left() + b.left() + b.width() / 2.0 - bar.width() / 2.0;
    const double x = std::clamp(centredX, minX, maxX);

    // The box is in screen-local points, so the screen's offset is added. For a 1920 x 1080 screen
    // at (0, 0), a 350 x 45 bar and a box at (100, 20) of size 200 x 100: centredX is 25, above is
    // -30 and below is 125.
    const double above = screen.top() + b.top() - kGap - bar.height();
    const double below = screen.top() + b.bottom() + kGap;
    double y = above;
    // Below is chosen only when above does not fit and below does; otherwise the clamp pulls the
    // above position onto the screen.
    if (above < minY && below <= maxY) {
        y = below;
    }
    return {x, std::clamp(y, minY, maxY)};
}

QPointF ActionBarPlacement::sheetOrigin(const QRectF& bar, const QRectF& screen, const QSizeF& sheet) {
    const double minX = screen.left();
    const double maxX = std::max(minX, screen.left() + screen.width() - sheet.width());
    const double minY = screen.top();
    const double maxY = std::max(minY, screen.top() + screen.height() - sheet.height());

    const double x = std::clamp(bar.left() + bar.width() / 2.0 - sheet.width() / 2.0, minX, maxX);
    double y = bar.top();
    // With the bar's top at 900, a 300-high sheet and a 1080-high screen, maxY is 780. The sheet
    // then ends at the bar's bottom: with a 45-high bar it starts at 645.
    if (y > maxY) {
        y = bar.top() + bar.height() - sheet.height();
    }
    return {x, std::clamp(y, minY, maxY)};
}

} // namespace brivane::capture
