#include "capture/SelectionModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brivane::capture::ResizeEdge;
using brivane::capture::SelectionModel;

namespace {

// A model whose trace lines are collected instead of printed.
struct Fixture {
    SelectionModel model;
    std::vector<std::string> lines;

    Fixture() {
        model.setPrinter([this](const std::string& line) { lines.push_back(line); });
    }

    void drag(QPointF from, QPointF to) {
        model.mouseDown(from);
        model.mouseDragged(to);
        model.mouseUp(to);
    }
};

} // namespace

TEST(SelectionModelTest, ClickWithoutDragGivesTheClickBoxCentredOnThePoint) {
    // GIVEN an empty screen
    Fixture f;
    // WHEN the user clicks at (700, 400) without moving
    f.model.mouseDown({700, 400});
    const bool placeBar = f.model.mouseUp({700, 400});
    // THEN the box is 600 x 350 centred on the click and the bar is to be placed
    EXPECT_TRUE(placeBar);
    EXPECT_EQ(f.model.box(), QRectF(400, 225, 600, 350));
    EXPECT_EQ(f.lines, (std::vector<std::string>{"Screenshot area rect: (700.0, 400.0, 0.0, 0.0)"}));
}

TEST(SelectionModelTest, SmallBoxRule) {
    struct Case {
        QPointF from;
        QPointF to;
        QRectF box;
    };
    const Case cases[] = {
        // 50 x 50 is small: 600 x 350 centred on its bottom-left corner (100, 150)
        {{100, 100}, {150, 150}, QRectF(-200, -25, 600, 350)},
        // 51 x 10 is not small: kept as drawn
        {{100, 100}, {151, 110}, QRectF(100, 100, 51, 10)},
        // 10 x 51 is not small either
        {{100, 100}, {110, 151}, QRectF(100, 100, 10, 51)},
        // 20 x 30 drawn up and to the left is small, centred on the bottom-left corner of the drawn box
        {{300, 300}, {280, 270}, QRectF(-20, 125, 600, 350)},
    };
    for (const Case& c : cases) {
        // GIVEN a drag WHEN released THEN small boxes become 600 x 350, others stay
        Fixture f;
        f.drag(c.from, c.to);
        EXPECT_EQ(f.model.box(), c.box) << f.lines.front();
    }
}

TEST(SelectionModelTest, DrawingAlwaysSpansThePressPointAndThePointer) {
    // GIVEN a press at (500, 500)
    Fixture f;
    f.model.mouseDown({500, 500});
    const std::pair<QPointF, QRectF> steps[] = {
        {{450, 560}, QRectF(450, 500, 50, 60)}, // left and down
        {{400, 600}, QRectF(400, 500, 100, 100)},
        {{500, 500}, QRectF(500, 500, 0, 0)},   // back on the press point
        {{580, 420}, QRectF(500, 420, 80, 80)}, // past it, right and up
    };
    for (const auto& [pointer, box] : steps) {
        // WHEN the pointer moves THEN the box spans exactly the press point and the pointer
        EXPECT_TRUE(f.model.mouseDragged(pointer));
        EXPECT_EQ(f.model.box(), box);
    }
}

TEST(SelectionModelTest, CornerHitTestFollowsTheCornerOrder) {
    // GIVEN an idle 100 x 20 box from (200, 300): its top and bottom hit boxes overlap
    const QRectF box(200, 300, 100, 20);
    struct Case {
        QPointF press;
        std::optional<ResizeEdge> edge;
        SelectionModel::State state;
    };
    const Case cases[] = {
        {{200, 310}, ResizeEdge::topLeft, SelectionModel::State::resizing}, // left edge, 10 above the bottom
        {{200, 318},
         ResizeEdge::bottomLeft,
         SelectionModel::State::resizing}, // left edge, 2 above the bottom
        {{299, 305}, ResizeEdge::topRight, SelectionModel::State::resizing},
        {{310, 325},
         ResizeEdge::bottomRight,
         SelectionModel::State::resizing},                         // outside the box, in the hit box
        {{250, 310}, std::nullopt, SelectionModel::State::moving}, // inside, no corner
        {{300, 310}, ResizeEdge::topRight, SelectionModel::State::resizing}, // right edge, in a hit box
        {{320, 340}, std::nullopt, SelectionModel::State::drawing},          // outside, beyond every hit box
        {{400, 400}, std::nullopt, SelectionModel::State::drawing},          // far outside
    };
    for (const Case& c : cases) {
        Fixture f;
        f.drag(box.topLeft(), box.bottomRight());
        ASSERT_EQ(f.model.box(), box);
        // WHEN the user presses THEN the first corner in the order tl, tr, bl, br wins, else move or new box
        f.model.mouseDown(c.press);
        EXPECT_EQ(f.model.resizeEdge(), c.edge) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(f.model.state(), c.state) << c.press.x() << "," << c.press.y();
    }
}

TEST(SelectionModelTest, PressOnTheRightOrTopEdgeStartsANewBox) {
    // GIVEN an idle box large enough that its edges' middles lie outside every hit box
    const QRectF box(100, 100, 300, 200);
    const QPointF presses[] = {{400, 200},  // right edge
                               {250, 100}}; // top edge
    for (const QPointF& press : presses) {
        Fixture f;
        f.drag(box.topLeft(), box.bottomRight());
        // WHEN pressed exactly on the right or top edge THEN a new empty box starts there
        f.model.mouseDown(press);
        EXPECT_EQ(f.model.state(), SelectionModel::State::drawing);
        EXPECT_EQ(f.model.box(), QRectF(press.x(), press.y(), 0, 0));
    }
    for (const QPointF& press : {QPointF(100, 200), QPointF(250, 300)}) {
        Fixture f;
        f.drag(box.topLeft(), box.bottomRight());
        // WHEN pressed on the left or bottom edge THEN the box moves
        f.model.mouseDown(press);
        EXPECT_EQ(f.model.state(), SelectionModel::State::moving);
    }
}

TEST(SelectionModelTest, ResizeByEachCornerKeepsTheOppositeCorner) {
    const QRectF start(100, 100, 200, 100);
    struct Case {
        QPointF grab;
        QRectF result; // after dragging the corner by (+10, -20)
    };
    const Case cases[] = {
        {{100, 100}, QRectF(110, 80, 190, 120)}, // top-left: bottom-right stays at (300, 200)
        {{300, 100}, QRectF(100, 80, 210, 120)}, // top-right: bottom-left stays at (100, 200)
        {{100, 200}, QRectF(110, 100, 190, 80)}, // bottom-left: top-right stays at (300, 100)
        {{300, 200}, QRectF(100, 100, 210, 80)}, // bottom-right: top-left stays at (100, 100)
    };
    for (const Case& c : cases) {
        Fixture f;
        f.drag(start.topLeft(), start.bottomRight());
        // GIVEN a press on a corner WHEN dragged by (+10, -20) THEN only that corner moves
        f.model.mouseDown(c.grab);
        f.model.mouseDragged(c.grab + QPointF(10, -20));
        EXPECT_EQ(f.model.box(), c.result);
    }
}

TEST(SelectionModelTest, CornerDraggedPastTheOppositeSideIsNormalisedAtMouseUp) {
    // GIVEN an idle box 200 x 100
    Fixture f;
    f.drag({100, 100}, {300, 200});
    // WHEN its top-left corner is dragged past the bottom-right one
    f.model.mouseDown({100, 100});
    f.model.mouseDragged({350, 260});
    EXPECT_LT(f.model.box()->width(), 0); // the gesture's own arithmetic, while dragging
    EXPECT_EQ(f.model.normalizedBox(), QRectF(300, 200, 50, 60));
    f.model.mouseUp({350, 260});
    // THEN at mouse-up the box is the positive rectangle the hole and handles showed, and is printed so
    EXPECT_EQ(f.model.box(), QRectF(300, 200, 50, 60));
    EXPECT_EQ(f.lines.back(), "Screenshot area rect: (300.0, 200.0, 50.0, 60.0)");
}

TEST(SelectionModelTest, MoveKeepsTheSizeAndMayLeaveTheScreen) {
    // GIVEN an idle box
    Fixture f;
    f.drag({100, 100}, {300, 200});
    // WHEN it is grabbed inside and moved past the left edge
    f.model.mouseDown({150, 150});
    f.model.mouseDragged({0, 170});
    f.model.mouseUp({0, 170});
    // THEN it keeps its size and stays partly off-screen (never clamped)
    EXPECT_EQ(f.model.box(), QRectF(-50, 120, 200, 100));
}

TEST(SelectionModelTest, ClickInsideWithoutMovingPrintsAndAsksForTheBarAgain) {
    // GIVEN an idle box
    Fixture f;
    f.drag({100, 100}, {300, 200});
    // WHEN the user clicks inside it without moving
    f.model.mouseDown({200, 150});
    EXPECT_TRUE(f.model.mouseUp({200, 150}));
    // THEN the unchanged box is printed again and the bar is to be placed again
    EXPECT_EQ(f.model.box(), QRectF(100, 100, 200, 100));
    EXPECT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], f.lines[1]);
}

TEST(SelectionModelTest, InstructionGoesAtTheFirstPressEvenWhenOnlyMoving) {
    // GIVEN a new model THEN the instruction shows
    Fixture f;
    EXPECT_TRUE(f.model.instructionVisible());
    // WHEN the first press comes THEN it goes
    f.model.mouseDown({10, 10});
    EXPECT_FALSE(f.model.instructionVisible());
    f.model.mouseUp({10, 10});
    // WHEN later presses come (a move) THEN it stays gone
    f.model.mouseDown({10, 10});
    f.model.mouseUp({10, 10});
    EXPECT_FALSE(f.model.instructionVisible());
}

TEST(SelectionModelTest, HandlesHiddenOnlyWhileANewBoxIsDrawn) {
    Fixture f;
    // GIVEN no box THEN no handles
    EXPECT_FALSE(f.model.handlesVisible());
    EXPECT_TRUE(f.model.handles().empty());
    // WHEN a new box is being drawn THEN no handles
    f.model.mouseDown({100, 100});
    f.model.mouseDragged({300, 200});
    EXPECT_FALSE(f.model.handlesVisible());
    // WHEN released THEN handles
    f.model.mouseUp({300, 200});
    EXPECT_TRUE(f.model.handlesVisible());
    // WHEN moved THEN handles
    f.model.mouseDown({200, 150});
    f.model.mouseDragged({210, 160});
    EXPECT_TRUE(f.model.handlesVisible());
    f.model.mouseUp({210, 160});
    // WHEN resized THEN handles
    f.model.mouseDown({110, 110});
    f.model.mouseDragged({120, 120});
    EXPECT_TRUE(f.model.handlesVisible());
}

TEST(SelectionModelTest, HandlesAreLsWithTheirBendFivePointsOutside) {
    // GIVEN a box (100, 100, 200, 100)
    Fixture f;
    f.drag({100, 100}, {300, 200});
    const auto handles = f.model.handles();
    ASSERT_EQ(handles.size(), 4u);
    // THEN top-left, top-right, bottom-left, bottom-right, each with arms of 28 pointing along the box
    const SelectionModel::Polyline expected[] = {
        {QPointF(123, 95), QPointF(95, 95), QPointF(95, 123)},
        {QPointF(277, 95), QPointF(305, 95), QPointF(305, 123)},
        {QPointF(123, 205), QPointF(95, 205), QPointF(95, 177)},
        {QPointF(277, 205), QPointF(305, 205), QPointF(305, 177)},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(handles[i], expected[i]) << i;
    }
}

TEST(SelectionModelTest, CursorRules) {
    Fixture f;
    // GIVEN no box WHEN hovering THEN crosshair
    f.model.mouseMoved({10, 10});
    EXPECT_EQ(f.model.cursor(), SelectionModel::Cursor::crosshair);
    // GIVEN an idle box WHEN hovering THEN arrow
    f.drag({100, 100}, {300, 200});
    f.model.mouseMoved({10, 10});
    EXPECT_EQ(f.model.cursor(), SelectionModel::Cursor::arrow);
    // WHEN pressing THEN crosshair
    f.model.mouseDown({200, 150});
    EXPECT_EQ(f.model.cursor(), SelectionModel::Cursor::crosshair);
}

TEST(SelectionModelTest, DragWithoutPressOrAfterReleaseDoesNothing) {
    // GIVEN no press WHEN dragged THEN nothing changes
    Fixture f;
    EXPECT_FALSE(f.model.mouseDragged({100, 100}));
    EXPECT_FALSE(f.model.box().has_value());
    // GIVEN a released box WHEN a stray drag comes THEN it keeps its place
    f.drag({100, 100}, {300, 200});
    EXPECT_FALSE(f.model.mouseDragged({500, 500}));
    EXPECT_EQ(f.model.box(), QRectF(100, 100, 200, 100));
}

TEST(SelectionModelTest, MouseUpResetsTheGestureFields) {
    Fixture f;
    f.drag({100, 100}, {300, 200});
    f.model.mouseDown({100, 100});
    f.model.mouseUp({100, 100});
    // THEN idle: all flags false, no corner, no remembered box
    EXPECT_EQ(f.model.state(), SelectionModel::State::idle);
    EXPECT_FALSE(f.model.isMouseDown());
    EXPECT_FALSE(f.model.isEdgeResizing());
    EXPECT_FALSE(f.model.isMoving());
    EXPECT_FALSE(f.model.resizeEdge().has_value());
    EXPECT_FALSE(f.model.boxAtGestureStart().has_value());
    EXPECT_EQ(f.model.mousePoint(), QPointF(100, 100));
}
