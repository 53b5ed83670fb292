#pragma once

#include "capture/ResizeEdge.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivane::capture {

// The selection gesture on the frozen screen: drawing a box, moving it, resizing it by a corner,
// and what the view shows for it (dimming hole, handles, cursor, instruction). Coordinates are the
// view's points with the origin at the top-left corner and y down; "top" always means the edge
// at the top on screen.
class SelectionModel {
  public:
    static constexpr double kHitBoxSize = 28.0;
    static constexpr double kSmallBoxLimit = 50.0;
    static constexpr double kClickBoxWidth = 600.0;
    static constexpr double kClickBoxHeight = 350.0;
    static constexpr double kHandleArm = 28.0;
    static constexpr double kHandleOffset = 5.0;

    enum class State { empty, drawing, moving, resizing, idle };
    enum class Cursor { crosshair, arrow };
    using Polyline = std::array<QPointF, 3>; // start, bend, end

    SelectionModel();

    // Where the "Screenshot area rect: " trace goes; standard output by default.
    void setPrinter(std::function<void(const std::string&)> printer) { printer_ = std::move(printer); }

    void mouseDown(QPointF p);
    // True when the box changed and the view should repaint.
    bool mouseDragged(QPointF p);
    // The pointer moving without a button: only the cursor follows.
    void mouseMoved(QPointF p);
    // True when there is a box: the action bar is then placed and raised.
    bool mouseUp(QPointF p);

    State state() const;
    // The box as the gesture made it; during a resize across the opposite side its width or height
    // may be negative. It is normalised at every mouse-up.
    const std::optional<QRectF>& box() const noexcept { return box_; }
    std::optional<QRectF> normalizedBox() const;
    const std::optional<QPointF>& mousePoint() const noexcept { return mousePoint_; }
    const std::optional<QRectF>& boxAtGestureStart() const noexcept { return boxAtGestureStart_; }
    const std::optional<ResizeEdge>& resizeEdge() const noexcept { return resizeEdge_; }
    bool isMouseDown() const noexcept { return isMouseDown_; }
    bool isEdgeResizing() const noexcept { return isEdgeResizing_; }
    bool isMoving() const noexcept { return isMoving_; }

    bool instructionVisible() const noexcept { return instructionVisible_; }
    bool handlesVisible() const;
    Cursor cursor() const noexcept { return cursor_; }
    // The four L-shaped handles in the order top-left, top-right, bottom-left, bottom-right;
    // empty without a box.
    std::vector<Polyline> handles() const;

    // Geometry of a box (the absolute size is used, from the stored origin).
    static QPointF cornerPoint(const QRectF& box, ResizeEdge edge);
    static QRectF hitBox(const QRectF& box, ResizeEdge edge);
    // Point-in-rectangle with the left and bottom edges inside and the right and top edges outside.
    static bool containsPoint(const QRectF& rect, QPointF p);
    static std::optional<ResizeEdge> cornerAt(const QRectF& box, QPointF p);
    // "Screenshot area rect: (120.0, 300.5, 420.0, 180.0)"
    static std::string areaLine(const QRectF& box);

  private:
    void startNewBox(QPointF p);

    std::optional<QPointF> mousePoint_;
    std::optional<QRectF> box_;
    std::optional<QRectF> boxAtGestureStart_;
    bool isMouseDown_ = false;
    bool isEdgeResizing_ = false;
    bool isMoving_ = false;
    std::optional<ResizeEdge> resizeEdge_;
    bool instructionVisible_ = true;
    Cursor cursor_ = Cursor::crosshair;
    std::function<void(const std::string&)> printer_;
};

} // namespace brivane::capture
