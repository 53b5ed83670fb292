#include "support/EventLoopWait.h"
#include "ui/ExpandableButton.h"
#include "ui/ExpandableButtonLabel.h"
#include "ui/InstantHoverStyle.h"
#include "ui/SpringMotion.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using brivane::test::processEventsUntil;
using brivane::ui::ExpandableButton;
using brivane::ui::ExpandableButtonLabel;
using brivane::ui::SpringMotion;

namespace {

void sendHover(QWidget* widget, QEvent::Type type, QPointF at) {
    QHoverEvent event(type, at, widget->mapToGlobal(at), QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

void sendClick(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

struct Fixture {
    explicit Fixture(const QString& text = "Copy", double side = 15)
        : button(std::make_unique<ExpandableButton>(text, "rectangle.portrait.on.rectangle.portrait", side,
                                                    side)) {
        QObject::connect(button.get(), &ExpandableButton::clicked, [this] { ++clicks; });
        button->show();
        button->adjustSize();
    }
    int clicks = 0;
    std::unique_ptr<ExpandableButton> button;
};

TEST(SpringMotionTest, ReachesTheTargetWithASlightOvershoot) {
    // GIVEN the button's spring at rest on 0
    SpringMotion spring(0.2, 0.7, 0.0);

    // WHEN it is sent to 1
    spring.retarget(1.0, 0.0);

    // THEN it starts in place, passes 1 a little, and settles on 1 within a second
    EXPECT_DOUBLE_EQ(spring.valueAt(0.0), 0.0);
    double peak = 0;
    for (double t = 0; t < 1.0; t += 0.005)
        peak = std::max(peak, spring.valueAt(t));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.1);
    EXPECT_TRUE(spring.isSettledAt(1.0));
    EXPECT_NEAR(spring.valueAt(1.0), 1.0, 1e-3);

    // WHEN it is sent back half way through
    const double at = spring.valueAt(0.05);
    spring.retarget(0.0, 0.05);

    // THEN it continues from where it was
    EXPECT_NEAR(spring.valueAt(0.05), at, 1e-9);
}

TEST(ExpandableButtonTest, SizesFollowTheIconFrame) {
    // GIVEN a 15 x 15 icon button that is not hovered
    Fixture f;

    // THEN the row is the icon plus 12 across and 20 down, the whole button plus 22 and 30
    EXPECT_EQ(f.button->label()->size(), QSize(15 + 12, 15 + 20));
    EXPECT_EQ(f.button->sizeHint(), QSize(15 + 22, 15 + 30));
    EXPECT_FALSE(f.button->label()->isTextShown());
}

TEST(ExpandableButtonTest, PointerInTheMarginShowsTheTextButNotTheGrey) {
    // GIVEN a button
    Fixture f;

    // WHEN the pointer is in the 5-point margin, outside the row
    sendHover(f.button.get(), QEvent::HoverEnter, QPointF(2, 2));

    // THEN the text shows, the grey does not
    EXPECT_TRUE(f.button->isHovering());
    EXPECT_TRUE(f.button->label()->isTextShown());
    EXPECT_FALSE(f.button->modifier()->isHovering());
    EXPECT_EQ(f.button->modifier()->backgroundColor().alpha(), 0);

    // WHEN the pointer also enters the row
    sendHover(f.button->label(), QEvent::HoverEnter, QPointF(5, 5));

    // THEN the grey shows at once with 8-point corners
    EXPECT_TRUE(f.button->modifier()->isHovering());
    EXPECT_EQ(f.button->modifier()->cornerRadius(), 8.0);
}

TEST(ExpandableButtonTest, GrowsByTheTextAndShrinksBackWhenLeft) {
    for (const QString& text : {QString("Try Again"), QString()}) {
        // GIVEN a button with a text (or an empty one)
        Fixture f(text);
        const int collapsed = f.button->label()->width();
        const int textWidth = f.button->label()->fontMetrics().horizontalAdvance(text);
        int hoverChanges = 0;
        QObject::connect(f.button.get(), &ExpandableButton::hoveringChanged, [&] { ++hoverChanges; });

        // WHEN the pointer enters and moves around inside
        sendHover(f.button.get(), QEvent::HoverEnter, QPointF(3, 3));
        sendHover(f.button.get(), QEvent::HoverMove, QPointF(6, 8));
        sendHover(f.button.get(), QEvent::HoverMove, QPointF(9, 8));

        // THEN the state is asserted without further change, and the row grows by the text,
        // its 8 points of padding and the spacing (also for an empty text)
        EXPECT_EQ(hoverChanges, 1);
        EXPECT_TRUE(f.button->isAnimating());
        ASSERT_TRUE(processEventsUntil([&] { return !f.button->isAnimating(); }, 3s));
        EXPECT_EQ(f.button->label()->width(), collapsed + 8 + 8 + textWidth);

        // WHEN the pointer leaves
        sendHover(f.button.get(), QEvent::HoverLeave, QPointF(-1, -1));

        // THEN the text goes and the row shrinks back
        EXPECT_FALSE(f.button->label()->isTextShown());
        ASSERT_TRUE(processEventsUntil([&] { return !f.button->isAnimating(); }, 3s));
        EXPECT_EQ(f.button->label()->width(), collapsed);
    }
}

TEST(ExpandableButtonTest, AClickAnywhereOnTheRowRunsTheActionOnce) {
    // GIVEN an expanded button
    Fixture f("Copy");
    sendHover(f.button.get(), QEvent::HoverEnter, QPointF(3, 3));
    f.button->finishAnimation();
    ExpandableButtonLabel* row = f.button->label();

    // WHEN the icon, the gap after it and the text are clicked
    sendClick(row, QPointF(12, row->height() / 2.0));
    sendClick(row, QPointF(4 + 4 + 15 + 4, row->height() / 2.0));
    sendClick(row, QPointF(row->width() - 6, row->height() / 2.0));

    // THEN the action ran once per click; hover state is untouched by clicking
    EXPECT_EQ(f.clicks, 3);
    EXPECT_TRUE(f.button->isHovering());

    // WHEN the margin outside the row is clicked
    sendClick(f.button.get(), QPointF(1, 1));

    // THEN nothing runs
    EXPECT_EQ(f.clicks, 3);
}

} // namespace
