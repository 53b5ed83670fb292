// The busy indicator turns only while it is on screen: a hidden one (a login form at rest, a window
// behind others' tabs) costs no timer wake-ups.
#include "ui/BusyIndicator.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using brivane::ui::BusyIndicator;

TEST(BusyIndicatorTest, TurnsOnlyWhileShown) {
    // GIVEN an indicator in a window that is not shown yet
    QWidget window;
    auto* indicator = new BusyIndicator(20, &window);

    // THEN it is square at its diameter and does not turn
    EXPECT_EQ(indicator->size(), QSize(20, 20));
    EXPECT_FALSE(indicator->isSpinning());

    // WHEN the window shows / THEN it turns
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(indicator->isSpinning());

    // WHEN the indicator alone is hidden / THEN it stops, and turns again once shown
    indicator->hide();
    EXPECT_FALSE(indicator->isSpinning());
    indicator->show();
    EXPECT_TRUE(indicator->isSpinning());

    // WHEN the whole window is hidden (the indicator itself still "visible") / THEN it stops
    window.hide();
    EXPECT_FALSE(indicator->isSpinning());
}
