/*
 * Checks ActionBarPlacement::origin against a table of screens and selection boxes, using one 350
 * by 45 bar for every case.
 */
#include "capture/ActionBarPlacement.h"

#include <gtest/gtest.h>

using brivane::capture::ActionBarPlacement;

TEST(ActionBarPlacementTest, PlacesTheBarAboveTheBoxAndOnTheScreen) {
    const QSizeF bar(350, 45);
    struct Case {
        const char* what;
        QRectF screen;
        QRectF box;
        QPointF origin;
    };
    // Centred case: x = 400 + (600 - 350) / 2 = 525 and y = 225 - 5 - 45 = 175. The same box on
    // the second screen gives 1920 + 525, so the box is measured from the screen's corner. Cases
    // that would go off screen are clamped: at the right edge x = 1920 - 350 = 1570, and below the
    // screen y = 1080 - 45 = 1035.
    const Case cases[] = {
        {"centred, 5 points above", QRectF(0, 0, 1920, 1080), QRectF(400, 225, 600, 350), QPointF(525, 175)},
        {"on a second screen, global coordinates", QRectF(1920, 0, 1280, 1024), QRectF(400, 225, 600, 350),
         QPointF(2445, 175)},
        {"no room above: below the box", QRectF(0, 0, 1920, 1080), QRectF(400, 0, 600, 350),
         QPointF(525, 355)},
        {"barely room above", QRectF(0, 0, 1920, 1080), QRectF(400, 50, 600, 350), QPointF(525, 0)},
        {"box at the left edge", QRectF(0, 0, 1920, 1080), QRectF(-50, 500, 100, 100), QPointF(0, 450)},
        {"box at the right edge", QRectF(0, 0, 1920, 1080), QRectF(1900, 500, 100, 100), QPointF(1570, 450)},
        {"box as tall as the screen", QRectF(0, 0, 1920, 1080), QRectF(100, 0, 600, 1080), QPointF(225, 0)},
        {"box moved below the screen", QRectF(0, 0, 1920, 1080), QRectF(100, 1200, 600, 100),
         QPointF(225, 1035)},
    };
    for (const Case& c : cases) {
        // GIVEN a box on a screen WHEN the bar is placed THEN it lands where the user can reach it
        EXPECT_EQ(ActionBarPlacement::origin(c.box, c.screen, bar), c.origin) << c.what;
    }
}
