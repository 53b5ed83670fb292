#include "platform/ScreenCapture.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using brivane::platform::ScreenCapture;

TEST(ScreenCaptureTest, DisplayIdIsThePlaceInTheScreenList) {
    // GIVEN the application's screens WHEN asked for a display id THEN the primary has its index, none has
    // none
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(ScreenCapture::displayId(primary),
              static_cast<std::uint32_t>(QGuiApplication::screens().indexOf(primary)));
    EXPECT_FALSE(ScreenCapture::displayId(nullptr).has_value());
}

TEST(ScreenCaptureTest, ScreenAtCountsOnlyTheLeftAndTopEdgesAsInside) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect g = primary->geometry();
    // GIVEN the screen's geometry WHEN looking up points on its edges THEN right and bottom edges are outside
    EXPECT_EQ(ScreenCapture::screenAt(g.topLeft()), primary);
    EXPECT_EQ(ScreenCapture::screenAt(QPoint(g.x() + g.width(), g.y())), nullptr);
    EXPECT_EQ(ScreenCapture::screenAt(QPoint(g.x(), g.y() + g.height())), nullptr);
}

TEST(ScreenCaptureTest, WithoutAScreenNothingIsGrabbed) {
    // GIVEN no screen WHEN grabbed THEN no picture, not a crash
    EXPECT_FALSE(ScreenCapture::grabScreen(nullptr).has_value());
}
