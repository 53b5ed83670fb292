// Where an answer window opens and how it grows with its text.
#include "capture/AnswerWindowGeometry.h"

#include <gtest/gtest.h>

namespace brivane::capture {
namespace {

using Area = AnswerWindowGeometry::ScreenArea;

struct ScreenAtCase {
    const char* name;
    QPoint point;
    std::optional<std::size_t> screen;
};

void PrintTo(const ScreenAtCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenAtTest : public ::testing::TestWithParam<ScreenAtCase> {};

TEST_P(ScreenAtTest, PicksTheFirstScreenWhoseFrameHoldsThePointer) {
    // GIVEN a 1920x1080 screen with a 1280x1024 screen to its right
    const std::vector<Area> screens{{QRect(0, 0, 1920, 1080), QRect(0, 27, 1920, 1053)},
                                    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}};
    // WHEN the pointer is at the case's point
    // THEN the expected screen holds it
    EXPECT_EQ(AnswerWindowGeometry::screenIndexAt(screens, GetParam().point), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenAtTest,
    ::testing::Values(ScreenAtCase{"InsideFirst", QPoint(100, 100), 0},
                      ScreenAtCase{"TopLeftCornerCounts", QPoint(0, 0), 0},
                      ScreenAtCase{"LastPixelOfFirst", QPoint(1919, 1079), 0},
                      ScreenAtCase{"RightEdgeBelongsToTheNextScreen", QPoint(1920, 10), 1},
                      ScreenAtCase{"BottomEdgeIsOutside", QPoint(100, 1080), std::nullopt},
                      ScreenAtCase{"BelowTheSmallerScreen", QPoint(2000, 1050), std::nullopt},
                      ScreenAtCase{"FarAway", QPoint(-5, 5000), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlacementCase {
    const char* name;
    Area screen;
    QRect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, OpensAtTheTopRightOfTheAvailableArea) {
    // GIVEN the case's screen
    // WHEN a window opens on it
    // THEN it is 400 x 150 at the expected place
    EXPECT_EQ(AnswerWindowGeometry::initialFrame(GetParam().screen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        PlacementCase{
            "TopPanel", {QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)}, QRect(1040, 25, 400, 150)},
        PlacementCase{
            "BottomDock", {QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 830)}, QRect(1040, 0, 400, 150)},
        // The right edge lies the available width from the frame's left edge: short of the
        // screen's right edge by the width of a panel on the left.
        PlacementCase{
            "LeftPanel", {QRect(0, 0, 1440, 900), QRect(70, 0, 1370, 900)}, QRect(970, 0, 400, 150)},
        PlacementCase{"SecondScreen",
                      {QRect(1440, -200, 1920, 1080), QRect(1440, -200, 1920, 1040)},
                      QRect(2960, -200, 400, 150)}),
    [](const auto& info) { return std::string(info.param.name); });

struct GrowthCase {
    const char* name;
    QRect current;
    int textHeight;
    QRect expected;
};

void PrintTo(const GrowthCase& c, std::ostream* out) {
    *out << c.name;
}

class GrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthTest, GrowsDownwardsToTheTextAndNeverShrinks) {
    // GIVEN a 1440x900 screen whose available area starts below a 25-point panel
    const QRect available(0, 25, 1440, 875);
    // WHEN the text block reaches the case's height
    // THEN the window takes the expected frame
    EXPECT_EQ(AnswerWindowGeometry::grownFrame(GetParam().current, GetParam().textHeight, available),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthTest,
    ::testing::Values(
        GrowthCase{"Text100Gives195", QRect(1040, 25, 400, 150), 100, QRect(1040, 25, 400, 195)},
        GrowthCase{"Text600GivesTheMaximum650", QRect(1040, 25, 400, 195), 600, QRect(1040, 25, 400, 650)},
        GrowthCase{"SmallTextKeepsTheOpeningHeight", QRect(1040, 25, 400, 150), 20,
                   QRect(1040, 25, 400, 150)},
        GrowthCase{"ShrinkingTextNeverShrinksTheWindow", QRect(1040, 25, 400, 495), 100,
                   QRect(1040, 25, 400, 495)},
        GrowthCase{"WidenedWindowReturnsTo400", QRect(900, 25, 640, 195), 300, QRect(900, 25, 400, 395)},
        GrowthCase{"MovedWindowKeepsItsTopEdge", QRect(300, 400, 400, 150), 200, QRect(300, 400, 400, 295)},
        GrowthCase{"StopsAtTheBottomOfTheAvailableArea", QRect(1040, 700, 400, 150), 600,
                   QRect(1040, 700, 400, 200)},
        GrowthCase{"AlreadyPastTheBottomIsNotShrunk", QRect(1040, 820, 400, 150), 600,
                   QRect(1040, 820, 400, 150)},
        GrowthCase{"ResizedTallerByTheUserStaysTaller", QRect(1040, 25, 400, 700), 600,
                   QRect(1040, 25, 400, 700)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrowthSequenceTest, TextShrinkingFrom400To100LeavesTheWindowAt495) {
    // GIVEN a window that grew with a 400-point text block
    const QRect available(0, 0, 1440, 900);
    const QRect grown = AnswerWindowGeometry::grownFrame(QRect(1040, 0, 400, 150), 400, available);
    ASSERT_EQ(grown.height(), 495);

    // WHEN the text block shrinks to 100
    const QRect after = AnswerWindowGeometry::grownFrame(grown, 100, available);

    // THEN the window stays 495 high
    EXPECT_EQ(after, grown);
}

} // namespace
} // namespace brivane::capture
