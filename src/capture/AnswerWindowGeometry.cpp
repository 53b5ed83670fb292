/*
 * Rectangle arithmetic for answer windows on plain QRect values: picking a screen for a point, the
 * opening frame and the frame after the text grows. It uses no screen objects, so callers pass
 * each screen's rectangles in.
 */
#include "capture/AnswerWindowGeometry.h"

#include <algorithm>

namespace brivane::capture {

std::optional<std::size_t> AnswerWindowGeometry::screenIndexAt(const std::vector<ScreenArea>& screens,
                                                               const QPoint& point) {
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const QRect& frame = screens[index].frame;
        // Half-open bounds: a frame at x 0 with width 1920 holds x 0 to 1919, and x 1920 belongs
        // to the screen on its right.
        const bool insideX = point.x() >= frame.x() && point.x() < frame.x() + frame.width();
        const bool insideY = point.y() >= frame.y() && point.y() < frame.y() + frame.height();
        if (insideX && insideY) {
            return index;
        }
    }
    return std::nullopt;
}

QRect AnswerWindowGeometry::initialFrame(const ScreenArea& screen) {
    // Example: frame x 0 and available width 1920 give x 1520, so the 400-wide window ends at
    // 1920.
    const int x = screen.frame.x() + screen.available.width() - kWidth;
    return QRect(x, screen.available.y(), kWidth, kInitialHeight);
}

QRect AnswerWindowGeometry::grownFrame(const QRect& current, int textHeight, const QRect& available) {
    // Negative text heights count as 0. Text 300 gives min(650, 395) = 395, and text 1000 gives
    // 650.
    int target = std::min(kMaxHeight, std::max(0, textHeight) + kChromeHeight);
    if (target > current.height()) {
        // Grow downwards from the top edge, stopping at the bottom of the available area.
        const int room = available.y() + available.height() - current.y();
        // Example: top at y 25 with available bottom 1080 gives room 1055, so 395 stays. The outer
        // max keeps the current height when the room is smaller than it, so the window never
        // shrinks here.
        target = std::max(current.height(), std::min(target, room));
    } else {
        target = current.height();
    }
    return QRect(current.x(), current.y(), kWidth, target);
}

} // namespace brivane::capture
