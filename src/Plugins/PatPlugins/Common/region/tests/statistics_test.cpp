/*
 * Tests cStatistics on point lists: population averages, variances and covariance, componentwise
 * extremes, the certainty of a linear fit and its regression line. PrintTo and the name generator
 * give each regression case its name, so a failure reports which case broke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "Statistics.h"

namespace {

typedef std::vector<sPoint> Points;

struct LineCase {
    const char* name;
    Points points;
    float certainty;
    sPoint start;
    sPoint end;
};

// A failing case names itself instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.points.size() << " points)";
}

class RegressionCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(RegressionCases, CertaintyAndLineEnds)
{
    const LineCase& c = GetParam();
    EXPECT_NEAR(cStatistics::Certainty(c.points), c.certainty, 1e-5f);
    const sLine l = cStatistics::RegressionLine(c.points);
    EXPECT_NEAR(l.Start.x, c.start.x, 1e-4f);
    EXPECT_NEAR(l.Start.y, c.start.y, 1e-4f);
    EXPECT_NEAR(l.End.x, c.end.x, 1e-4f);
    // End.y alone is compared only to 1e-3.
    EXPECT_NEAR(l.End.y, c.end.y, 1e-3f);
    // BuildLine gives it a unit normal for signed distances.
    EXPECT_NEAR(VectorLen(l.Normal), 1.0f, 1e-5f);
}

// In the uncorrelated case, x - 1 is -1, 0, 1 and y - 1/3 is -1/3, 2/3, -1/3, so the covariance is
// 0, the certainty is 0, and the line lies flat at the mean y.
INSTANTIATE_TEST_SUITE_P(
    Statistics, RegressionCases,
    ::testing::Values(LineCase{"slanted", {{0, 1}, {1, 3}, {2, 5}}, 1.0f, {0, 1}, {2, 5}},
                      // All x equal: a steep line of slope 100 through the mean, given a
                      // direction by stepping 0.1 to the right.
                      LineCase{"vertical", {{0.5f, 0}, {0.5f, 1}, {0.5f, 2}}, 1.0f, {0.5f, 1}, {0.6f, 11}},
                      LineCase{"uncorrelated", {{0, 0}, {1, 1}, {2, 0}}, 0.0f, {0, 1.0f / 3}, {2, 1.0f / 3}},
                      LineCase{"horizontal", {{0, 2}, {1, 2}, {3, 2}}, 1.0f, {0, 2}, {3, 2}}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(Statistics, MomentsArePopulationMoments)
{
    const Points pts = {{0, 0}, {2, 4}};
    // Divided by n, not n - 1: x values 0 and 2 give ((-1)² + 1²) / 2 = 1, and the covariance is
    // ((-1)(-2) + 1·2) / 2 = 2.
    const sPoint var = cStatistics::Variance(pts);
    EXPECT_FLOAT_EQ(var.x, 1.0f);
    EXPECT_FLOAT_EQ(var.y, 4.0f);
    EXPECT_FLOAT_EQ(cStatistics::CoVariance(pts), 2.0f);
    const sPoint avg = cStatistics::Average(pts);
    EXPECT_FLOAT_EQ(avg.x, 1.0f);
    EXPECT_FLOAT_EQ(avg.y, 2.0f);

    const Points mixed = {{3, -1}, {-2, 5}, {1, 0}};
    // Min and Max take each coordinate separately, so their x and y come from different points.
    EXPECT_EQ(cStatistics::Min(mixed), sPoint(-2, -1));
    EXPECT_EQ(cStatistics::Max(mixed), sPoint(3, 5));
}

TEST(Statistics, CertaintyThresholds)
{
    // Below 0.0001 in either variance counts as a straight line.
    EXPECT_FLOAT_EQ(cStatistics::Certainty(0.5f, sPoint(0.00009f, 4.0f)), 1.0f);
    EXPECT_FLOAT_EQ(cStatistics::Certainty(0.5f, sPoint(4.0f, -0.00009f)), 1.0f);
    // This case fits cov² / (var.x · var.y) = 1 / (1 · 4).
    EXPECT_FLOAT_EQ(cStatistics::Certainty(1.0f, sPoint(1.0f, 4.0f)), 0.25f);
}

TEST(Statistics, EmptyListGivesStartValuesAndNaN)
{
    const Points none;
    // With nothing to compare, Min and Max return their start values, and the average divides by
    // zero.
    EXPECT_EQ(cStatistics::Min(none), sPoint(99999, 99999));
    EXPECT_EQ(cStatistics::Max(none), sPoint(-99999, -99999));
    EXPECT_TRUE(std::isnan(cStatistics::Average(none).x));
    EXPECT_TRUE(std::isnan(cStatistics::Certainty(none)));
}

}  // namespace
