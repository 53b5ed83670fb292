/*
 * Checks that DecimalText::of writes doubles, negative and zero included, with at least one
 * fractional digit.
 */
#include "capture/DecimalText.h"

#include <gtest/gtest.h>

#include <utility>

using brivane::capture::DecimalText;

TEST(DecimalTextTest, AlwaysShowsAFraction) {
    // Whole values gain ".0"; 1.25 keeps both of its digits.
    const std::pair<double, const char*> cases[] = {{2.0, "2.0"},     {1.0, "1.0"}, {300.5, "300.5"},
                                                    {-14.0, "-14.0"}, {0.0, "0.0"}, {1.25, "1.25"}};
    for (const auto& [value, text] : cases) {
        // GIVEN a double WHEN rendered THEN it reads like "120.0"
        EXPECT_EQ(DecimalText::of(value), text);
    }
}
