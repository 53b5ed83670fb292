/*
 * Keeps the whole state of the selection gesture and leaves drawing to the view. mouseDown decides
 * whether a press resizes from a corner, moves the box, or starts a new one, and snapshots the box
 * when it resizes or moves. mouseDragged recomputes the box from that snapshot and the press
 * point. mouseUp ends the gesture, normalises the box, prints its trace, and turns a click or tiny
 * box into a fixed-size box. state, handles, handlesVisible and cursor are read back by the view
 * after each event.
 */
#include "capture/SelectionModel.h"

#include "capture/DecimalText.h"

#include <cmath>
#include <cstdio>

namespace brivane::capture {

namespace {

// Absolute size from the stored origin.
QRectF absolute(const QRectF& r) {
    // Keeps x and y as stored, so a box with a negative width is read as extending right of its
    // origin.
    return {r.x(), r.y(), std::abs(r.width()), std::abs(r.height())};
}

} // namespace

SelectionModel::SelectionModel()
    : printer_([](const std::string& line) {
          // Each trace line is written with a newline and flushed at once.
          std::fputs((line + "\n").c_str(), stdout);
          std::fflush(stdout);
      }) {}

QPointF SelectionModel::cornerPoint(const QRectF& box, ResizeEdge edge) {
    const QRectF b = absolute(box);
    switch (edge) {
    case ResizeEdge::topLeft:
        return {b.left(), b.top()};
    case ResizeEdge::topRight:
        return {b.left() + b.width(), b.top()};
    case ResizeEdge::bottomLeft:
        return {b.left(), b.top() + b.height()};
    case ResizeEdge::bottomRight:
        return {b.left() + b.width(), b.top() + b.height()};
    }
    return {};
}

QRectF SelectionModel::hitBox(const QRectF& box, ResizeEdge edge) {
    const QPointF c = cornerPoint(box, edge);
    // The square is centred on the corner, so it reaches 14 points both inside and outside the
    // box. For a top-left corner at (100, 100), the hit box is (86, 86, 28×28).
    return {c.x() - kHitBoxSize / 2.0, c.y() - kHitBoxSize / 2.0, kHitBoxSize, kHitBoxSize};
}

bool SelectionModel::containsPoint(const QRectF& rect, QPointF p) {
    const QRectF r = rect.normalized();
    // y grows downwards: the bottom edge (larger y) is inside, the top edge is outside.
    return p.x() >= r.left() && p.x() < r.right() && p.y() > r.top() && p.y() <= r.bottom();
}

std::optional<ResizeEdge> SelectionModel::cornerAt(const QRectF& box, QPointF p) {
    // The first hit wins, in kAllResizeEdges order. On a box narrower than 28 points, hit boxes
    // overlap, and the top corners are preferred.
    for (ResizeEdge edge : kAllResizeEdges) {
        if (containsPoint(hitBox(box, edge), p)) {
            return edge;
        }
    }
    return std::nullopt;
}

std::string SelectionModel::areaLine(const QRectF& box) {
    return "Screenshot area rect: (" + DecimalText::of(box.x()) + ", " + DecimalText::of(box.y()) + ", " +
           DecimalText::of(box.width()) + ", " + DecimalText::of(box.height()) + ")";
}

void SelectionModel::startNewBox(QPointF p) {
    box_ = QRectF(p.x(), p.y(), 0.0, 0.0);
    isEdgeResizing_ = false;
    isMoving_ = false;
    resizeEdge_.reset();
    boxAtGestureStart_.reset();
}

void SelectionModel::mouseDown(QPointF p) {
    mousePoint_ = p;
    cursor_ = Cursor::crosshair;
    instructionVisible_ = false;

    // Corners are tested before the interior, so a press just inside a corner resizes rather than
    // moves. A press outside both throws the old box away and starts a new zero-size one.
    if (!box_) {
        startNewBox(p);
    } else if (const auto edge = cornerAt(*box_, p)) {
        isEdgeResizing_ = true;
        resizeEdge_ = edge;
        boxAtGestureStart_ = box_;
    } else if (containsPoint(absolute(*box_), p)) {
        boxAtGestureStart_ = box_;
        isMoving_ = true;
    } else {
        startNewBox(p);
    }
    isMouseDown_ = true;
}

bool SelectionModel::mouseDragged(QPointF p) {
    // A drag without a recorded press does nothing and asks for no repaint.
    if (!mousePoint_ || !isMouseDown_) {
        return false;
    }
    // Offsets are measured from the press point and applied to the box as it was at the press, so
    // repeated drag events never add up their error.
    const QPointF m = *mousePoint_;
    const double dx = p.x() - m.x();
    const double dy = p.y() - m.y();

    if (isEdgeResizing_ && resizeEdge_) {
        if (!boxAtGestureStart_) {
            return false;
        }
        const QRectF w = absolute(*boxAtGestureStart_);
        const double x0 = w.x();
        const double y0 = w.y();
        const double w0 = w.width();
        const double h0 = w.height();
        switch (*resizeEdge_) {
        case ResizeEdge::topLeft:
            // The dragged corner follows the pointer and the opposite corner stays put. For
            // example, a box (100, 100, 200×100) whose top-left is dragged by (+30, +10) becomes
            // (130, 110, 170×90). Dragging past the opposite side leaves a negative size.
            box_ = QRectF(x0 + dx, y0 + dy, w0 - dx, h0 - dy);
            break;
        case ResizeEdge::topRight:
            box_ = QRectF(x0, y0 + dy, w0 + dx, h0 - dy);
            break;
        case ResizeEdge::bottomLeft:
            box_ = QRectF(x0 + dx, y0, w0 - dx, h0 + dy);
            break;
        case ResizeEdge::bottomRight:
            box_ = QRectF(x0, y0, w0 + dx, h0 + dy);
            break;
        }
        return true;
    }
    if (isMoving_ && boxAtGestureStart_) {
        const QRectF w = absolute(*boxAtGestureStart_);
        // Moving keeps the size and shifts the origin by the offset.
        box_ = QRectF(w.x() + dx, w.y() + dy, w.width(), w.height());
        return true;
    }
    if (!box_) {
        return false;
    }
    // Drawing spans from the press point to the pointer in any direction. A press at (300, 200)
    // dragged to (250, 260) gives (250, 200, 50×60), so the box stays normalised while it is
    // drawn.
    box_ = QRectF(std::min(m.x(), p.x()), std::min(m.y(), p.y()), std::abs(dx), std::abs(dy));
    return true;
}

void SelectionModel::mouseMoved(QPointF /*p*/) {
    // With a box the cursor is an arrow on hover. isMoving_ is cleared at mouse-up, so only the
    // empty model shows the crosshair here.
    cursor_ = (!box_ || isMoving_) ? Cursor::crosshair : Cursor::arrow;
}

bool SelectionModel::mouseUp(QPointF p) {
    mousePoint_ = p;
    isMouseDown_ = false;
    isEdgeResizing_ = false;
    isMoving_ = false;
    resizeEdge_.reset();
    boxAtGestureStart_.reset();
    // Every gesture flag is already cleared, so a release without a box still leaves the model
    // idle.
    if (!box_) {
        return false;
    }
    // A corner dragged past the opposite side leaves a negative size: normalise it so that the
    // hole, the handles, the hit boxes and the captured pixels all mean the same rectangle.
    box_ = box_->normalized();
    if (printer_) {
        printer_(areaLine(*box_));
    }
    // Both sides must be at most 50 points. A click at (400, 300) leaves a 0×0 box there and
    // becomes (100, 125, 600×350); a 40×200 box is kept as it is.
    if (box_->width() <= kSmallBoxLimit && box_->height() <= kSmallBoxLimit) {
        // Centred on the box's bottom-left corner, which for a click is the click itself.
        const QPointF anchor(box_->left(), box_->top() + box_->height());
        box_ = QRectF(anchor.x() - kClickBoxWidth / 2.0, anchor.y() - kClickBoxHeight / 2.0, kClickBoxWidth,
                      kClickBoxHeight);
    }
    return true;
}

// Resizing outranks moving, and moving outranks drawing, while the button is down.
SelectionModel::State SelectionModel::state() const {
    if (!box_) {
        return State::empty;
    }
    if (!isMouseDown_) {
        return State::idle;
    }
    if (isEdgeResizing_) {
        return State::resizing;
    }
    return isMoving_ ? State::moving : State::drawing;
}

std::optional<QRectF> SelectionModel::normalizedBox() const {
    if (!box_) {
        return std::nullopt;
    }
    return box_->normalized();
}

bool SelectionModel::handlesVisible() const {
    // The handles are hidden only while a new box is being drawn.
    return box_.has_value() && !(isMouseDown_ && !isEdgeResizing_ && !isMoving_);
}

std::vector<SelectionModel::Polyline> SelectionModel::handles() const {
    if (!box_) {
        return {};
    }
    // Each handle sits 5 points outside its corner, with 28-point arms. For a box (100, 100,
    // 200×100) the top-left handle runs (123, 95) → (95, 95) → (95, 123).
    const QRectF b = box_->normalized();
    const double left = b.left() - kHandleOffset;
    const double right = b.right() + kHandleOffset;
    const double top = b.top() - kHandleOffset;
    const double bottom = b.bottom() + kHandleOffset;
    return {
        Polyline{QPointF(left + kHandleArm, top), QPointF(left, top), QPointF(left, top + kHandleArm)},
        Polyline{QPointF(right - kHandleArm, top), QPointF(right, top), QPointF(right, top + kHandleArm)},
        Polyline{QPointF(left + kHandleArm, bottom), QPointF(left, bottom),
                 QPointF(left, bottom - kHandleArm)},
        Polyline{QPointF(right - kHandleArm, bottom), QPointF(right, bottom),
                 QPointF(right, bottom - kHandleArm)},
    };
}

} // namespace brivane::capture
