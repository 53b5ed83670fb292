#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace brivane::capture {

// Where an answer window opens and how it grows with its text. Qt's global coordinates: y grows
// downwards, a rectangle's top edge is its smallest y.
class AnswerWindowGeometry {
  public:
    static constexpr int kWidth = 400;
    static constexpr int kInitialHeight = 150;
    static constexpr int kMaxHeight = 650;
    // Header (45) and bottom bar (50) around the text.
    static constexpr int kChromeHeight = 95;

    // A screen's whole frame and the part not taken by panels and docks.
    struct ScreenArea {
        QRect frame;
        QRect available;
    };

    // The first screen, in list order, whose frame holds the point (left and top edges inside, right
    // and bottom edges outside); nothing when none does.
    static std::optional<std::size_t> screenIndexAt(const std::vector<ScreenArea>& screens,
                                                    const QPoint& point);

    // 400 x 150 at the top of the screen's available area, its right edge the available width to
    // the right of the frame's left edge (flush with the available area unless a panel sits on the left).
    static QRect initialFrame(const ScreenArea& screen);

    // The frame after the text block reached `textHeight`: min(650, text + 95) high but never lower
    // than now, 400 wide, the top edge kept, and grown no further than the bottom of `available`.
    static QRect grownFrame(const QRect& current, int textHeight, const QRect& available);
};

} // namespace brivane::capture
