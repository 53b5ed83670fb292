#include "services/VersionComparator.h"

#include <gtest/gtest.h>

using brivane::services::VersionComparator;

TEST(VersionComparatorTest, OrdersVersionsPartByPart) {
    // GIVEN pairs of versions with the expected order (1: first is newer, 0: same, -1: older)
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.0", "1.0", 0},
        {"1.0.1", "1.0", 1},
        {"1.0", "1.0b1", 1},
        {"1.0b2", "1.0b1", 1},
        {"1.0rc1", "1.0b9", 1}, // letter runs compare lexically
        {"1.10", "1.9", 1},     // digit runs compare by number, not as text
        {"2", "10", -1},
        {"1.0.1", "1.0b1", 1}, // a number beats a letter run
        {"1.0a", "1.0.1", -1},
        {"1.0", "1.0.0", 0}, // zeros alone add nothing
        {"1.0", "1.0.0b1", 1},
        {"1.0", "1.0.0.1", -1},
        {"1.2-beta", "1.2", -1},
        {"1.02", "1.2", 0},                                  // leading zeros do not count
        {"99999999999999999999", "99999999999999999998", 1}, // no overflow on long digit runs
        {" 12 ", "12", 0},
        {"", "1", -1},
        {"13b1", "12", 1},
        {"13", "13b1", 1},
    };
    for (const auto& c : cases) {
        // WHEN compared both ways
        const int forward = VersionComparator::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        const int backward = VersionComparator::compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a));

        // THEN the order is as expected and symmetric
        EXPECT_EQ(forward, c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(backward, -c.expected) << c.b << " vs " << c.a;
    }
}
