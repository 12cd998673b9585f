/*
 * Checks colorsInRange as an inclusive per-channel tolerance, where a negative tolerance rejects
 * even identical colours, and checks the dotted-decimal output and the max and sum of sColor.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "color.h"

TEST(Color, InRangeIsInclusivePerChannel)
{
    struct Case {
        sColor a, b;
        int tolerance;
        bool expected;
    };
    // In the last case blue differs by 3, beyond tolerance 2, although red and green match
    // exactly.
    const Case cases[] = {
        {{10, 20, 30}, {11, 19, 30}, 1, true},
        {{10, 20, 30}, {11, 19, 30}, 0, false},
        {{10, 20, 30}, {10, 20, 30}, 0, true},
        {{10, 20, 30}, {10, 20, 30}, -1, false},
        {{0, 0, 0}, {255, 255, 255}, 254, false},
        {{0, 0, 0}, {255, 255, 255}, 255, true},
        {{0, 0, 200}, {0, 0, 203}, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorsInRange(c.a, c.b, c.tolerance), c.expected)
            << c.a << " vs " << c.b << " tolerance " << c.tolerance;
}

TEST(Color, WritesDottedDecimalAndSummaries)
{
    std::ostringstream os;
    os << sColor(0, 0, 0) << ' ' << sColor(255, 128, 0);
    EXPECT_EQ(os.str(), "0.0.0 255.128.0");
    EXPECT_EQ(sColor(3, 250, 7).max(), 250);
    EXPECT_EQ(sColor(255, 255, 255).sum(), 765);
}
