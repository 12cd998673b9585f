// The salamander's automatic outline: on generated bellies, stage by stage on
// small fixtures, and on the degenerate pictures that leave the spine fit
// without rows or without spread.

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "Image.h"
#include "SAContourEstimation.h"
#include "salamander_photo.h"

namespace {

bool allFinite(const std::vector<sPoint>& points)
{
    for (const sPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// What lies at a path: nothing, or its size and change time.
std::string Stamp(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return "none";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

TEST(SalamanderContour, GeneratedBodiesGiveSixteenPointsPerSideNearTheEdges)
{
    struct Case {
        const char* name;
        float bend;
        unsigned animal;
    };
    const Case cases[] = {{"straight", 0.0f, 1}, {"bent", 8.0f, 3}, {"bent the other way", -6.0f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalamanderBody body;
        body.bend = c.bend;
        body.animal = c.animal;
        const ContourPair contour = SAContourEstimation().run(cImage(DrawSalamander(body)));
        ASSERT_EQ(contour.first.size(), 16u);
        ASSERT_EQ(contour.second.size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            const float row = float(27 * i);
            EXPECT_FLOAT_EQ(contour.first[i].y, row / 420.0f);
            EXPECT_FLOAT_EQ(contour.second[i].y, row / 420.0f);
            // Along the flat middle of the body the edges are known; the
            // quartic through all rows stays within 5 % of the width there.
            if (HalfWidthAt(body, row) < 0.95f * body.halfWidth)
                continue;
            const float spine = SpineAt(body, row), half = HalfWidthAt(body, row);
            EXPECT_NEAR(contour.first[i].x * 140.0f, spine - half, 7.0f) << "left, row " << row;
            EXPECT_NEAR(contour.second[i].x * 140.0f, spine + half, 7.0f) << "right, row " << row;
        }
    }
}

TEST(SalamanderContour, DegeneratePicturesStillGiveTwoFiniteListsAndWriteNothing)
{
    const char* const formerDiagnostics[] = {"/tmp/spine.png", "/tmp/sp.png"};
    const std::string before[] = {Stamp(formerDiagnostics[0]), Stamp(formerDiagnostics[1])};

    SalamanderBody noYellow;
    noYellow.spots = 0;
    cPixelCore oneColumn = DrawSalamander(noYellow);
    for (int y = 40; y < 380; ++y) oneColumn.SetPixel(sPoint(70, float(y)), sColor(235, 200, 30));
    cPixelCore uniform(sPoint(140, 420));
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 140; ++x) uniform.SetPixel(sPoint(float(x), float(y)), sColor(90, 90, 90));
    const std::pair<const char*, cPixelCore> cases[] = {
        {"no yellow", DrawSalamander(noYellow)},
        {"spots in one column", oneColumn},
        {"one colour", uniform},
        {"smallest scaled region", DrawSalamander(SalamanderBody{70, 210, 35, 0, 7, 196, 22, 3, 12})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const ContourPair contour = SAContourEstimation().run(cImage(c.second));
        EXPECT_EQ(contour.first.size(), contour.second.size());
        EXPECT_GE(contour.first.size(), 15u);
        EXPECT_TRUE(allFinite(contour.first));
        EXPECT_TRUE(allFinite(contour.second));
    }
    EXPECT_EQ(Stamp(formerDiagnostics[0]), before[0]);
    EXPECT_EQ(Stamp(formerDiagnostics[1]), before[1]);
}

TEST(SalamanderContour, SpineWithoutSpotsIsTheCentreAndWithoutSpreadTheWeightsStayFinite)
{
    SAContourEstimation estimation;
    const cv::Mat empty(60, 40, CV_8UC1, cv::Scalar(0));
    const std::pair<std::vector<float>, float> none = estimation.estimateSpinePosition(empty);
    ASSERT_EQ(none.first.size(), 60u);
    for (float s : none.first) ASSERT_EQ(s, 20.0f);
    EXPECT_TRUE(std::isnan(none.second));

    // Blobs all centred on column 12: a spine there, no spread between rows.
    cv::Mat column(60, 40, CV_8UC1, cv::Scalar(0));
    column(cv::Rect(8, 5, 9, 50)).setTo(255);
    const std::pair<std::vector<float>, float> one = estimation.estimateSpinePosition(column);
    for (float s : one.first) ASSERT_NEAR(s, 12.0f, 1e-3f);

    // Only three rows: too few for a cubic.
    cv::Mat three(60, 40, CV_8UC1, cv::Scalar(0));
    three(cv::Rect(2, 10, 30, 3)).setTo(255);
    EXPECT_EQ(estimation.estimateSpinePosition(three).first, std::vector<float>(60, 20.0f));

    const float nan = std::nanf("");
    for (float variance : {nan, 0.0f, -1.0f}) {
        const std::vector<float> spine = {nan, -1e30f, 1e30f, 20.0f, 0.0f, 39.0f};
        const cv::Mat w = estimation.allowedEdgePositionsFromSpine(cv::Mat(6, 40, CV_8UC1), spine, variance);
        ASSERT_TRUE(cv::checkRange(w, true, nullptr, 0.0, 1.0 + 1e-6)) << variance;
        // The fallback spread (a sixth of the width) keeps the spine's
        // surroundings free of edges.
        EXPECT_EQ(w.at<float>(3, 20), 0.0f);
        EXPECT_EQ(w.at<float>(3, 15), 0.0f);
        EXPECT_GT(w.at<float>(3, 8), 0.5f);
    }

    // A spread below one pixel is a spread: the edges are expected right
    // beside the spine.
    const std::vector<float> spine(6, 20.0f);
    const cv::Mat w = estimation.allowedEdgePositionsFromSpine(cv::Mat(6, 40, CV_8UC1), spine, 0.25f);
    const std::pair<int, float> expected[] = {
        {15, std::exp(-32.0f)}, {18, std::exp(-2.0f)}, {19, 0.0f}, {20, 0.0f}, {21, 1.0f}, {22, std::exp(-2.0f)}};
    for (const auto& e : expected)
        EXPECT_NEAR(w.at<float>(3, e.first), e.second, 1e-6f) << e.first;
}

TEST(SalamanderContour, EdgeSearchClampsTheSpineAndTakesTheLeftmostMaximum)
{
    const int cols = 40;
    cv::Mat edge(5, cols, CV_32FC1, cv::Scalar(0.0f));
    // Rows 0-1: maxima at 9 and 30, tied at 12 (left) and 33 (right); the
    // other rows are flat.
    for (int r = 0; r < 2; ++r) {
        edge.at<float>(r, 9) = edge.at<float>(r, 12) = 1.0f;
        edge.at<float>(r, 30) = edge.at<float>(r, 33) = 1.0f;
        edge.at<float>(r, 2) = edge.at<float>(r, 37) = 5.0f;  // in the border: never taken
    }
    // A spine of NaN or far outside still leaves both searches a column.
    const std::vector<float> spine = {20.0f, 20.5f, std::nanf(""), -1e30f, 1e30f};
    const std::pair<std::vector<float>, std::vector<float>> lr =
        SAContourEstimation().estimateLeftRightContour(edge, spine);
    ASSERT_EQ(lr.first.size(), 5u);
    // A quartic through five rows passes through them.
    const float left[] = {9, 9, 5, 5, 5}, right[] = {30, 30, 6, 6, 34};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_NEAR(lr.first[r], left[r], 1e-2f) << r;
        EXPECT_NEAR(lr.second[r], right[r], 1e-2f) << r;
    }
}

TEST(SalamanderContour, RowCentresAndVariances)
{
    cv::Mat mask(3, 8, CV_8UC1, cv::Scalar(0));
    mask.at<unsigned char>(0, 2) = mask.at<unsigned char>(0, 6) = 255;  // centre 4, variance 4
    mask.at<unsigned char>(1, 5) = 1;                                    // any non-zero value counts
    const std::pair<std::vector<float>, std::vector<float>> stats = whiteCenterAndVariance(mask);
    EXPECT_EQ(stats.first[0], 4.0f);
    EXPECT_EQ(stats.second[0], 4.0f);
    EXPECT_EQ(stats.first[1], 5.0f);
    EXPECT_EQ(stats.second[1], 0.0f);
    EXPECT_TRUE(std::isnan(stats.first[2]) && std::isnan(stats.second[2]));
}

TEST(SalamanderContour, SpotPixelsTakeTheValueOfTheirLabelsMarginPixel)
{
    const cv::Mat channel = (cv::Mat_<unsigned char>(1, 5) << 10, 20, 30, 40, 50);
    const cv::Mat margin = (cv::Mat_<unsigned char>(1, 5) << 255, 0, 0, 0, 255);
    const cv::Mat labels = (cv::Mat_<int>(1, 5) << 1, 1, 2, 2, 2);
    cv::Mat out;
    copyColorsFromLabels(channel, margin, labels, out);
    EXPECT_EQ(cv::countNonZero(out != (cv::Mat_<unsigned char>(1, 5) << 10, 10, 50, 50, 50)), 0);
    // A label without margin pixel gives 0.
    copyColorsFromLabels(channel, cv::Mat(1, 5, CV_8UC1, cv::Scalar(0)), labels, out);
    EXPECT_EQ(cv::countNonZero(out), 0);
}

TEST(SalamanderContour, ContourPointsEveryFifteenthOfTheRows)
{
    struct Case {
        size_t rows;
        size_t points;
        size_t step;
    };
    const Case cases[] = {{418, 16, 27}, {208, 16, 13}, {300, 15, 20}, {10, 10, 1}};
    for (const Case& c : cases) {
        const std::vector<float> left(c.rows, 14.0f), right(c.rows, 126.0f);
        const ContourPair contour = SAContourEstimation().generateContour(left, right, sPoint(140, 420));
        ASSERT_EQ(contour.first.size(), c.points) << c.rows;
        ASSERT_EQ(contour.second.size(), c.points) << c.rows;
        EXPECT_EQ(contour.first.back(), sPoint(0.1f, float((c.points - 1) * c.step) / 420.0f)) << c.rows;
        EXPECT_EQ(contour.second[1], sPoint(0.9f, float(c.step) / 420.0f)) << c.rows;
    }
}
