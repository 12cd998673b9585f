/*
 * Checks the five thresholding functions, each of which turns an 8-bit three-channel image into a
 * one-channel mask of the same size. A shared table of name, function and allowed mask values
 * drives the generic tests of size, values and refusal of other inputs. Each method then gets
 * images built so that the right mask is known: two coloured halves from halves, a hand-set row of
 * pixels, or a bright square with a speck and a hole.
 */
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "thresholding.h"

namespace {

typedef cv::Mat (*Method)(const cv::Mat&);

struct Named {
    const char* name;
    Method method;
    std::set<int> values;  // the values the mask may hold
};

// kMeansOnHSV is the one method in this table whose mask holds 0 and 1 rather than 0 and 255.
const Named kMethods[] = {
    {"BasedOnMaximumOfAverage", thresholding::BasedOnMaximumOfAverage, {0, 255}},
    {"BasedOnHalfOfAdjustedCb", thresholding::BasedOnHalfOfAdjustedCb, {0, 255}},
    {"OtsuOnRedChannel", thresholding::OtsuOnRedChannel, {0, 255}},
    {"OtsuOnGrayscale", thresholding::OtsuOnGrayscale, {0, 255}},
    {"kMeansOnHSV", thresholding::kMeansOnHSV, {0, 1}},
};

// Two colours side by side (left below splitX), with a little noise so that
// every channel varies.
cv::Mat halves(cv::Size size, cv::Vec3b left, cv::Vec3b right, int noise, unsigned seed = 5)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-noise, noise);
    cv::Mat img(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Columns below width/2 take the left colour: for width 37 that is columns 0 to 17,
            // and for width 40 columns 0 to 19.
            const cv::Vec3b base = x < size.width / 2 ? left : right;
            for (int c = 0; c < 3; ++c)
                img.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(base[c] + d(rng));
        }
    return img;
}

std::set<int> valuesOf(const cv::Mat& m)
{
    std::set<int> v;
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            v.insert(m.at<uchar>(y, x));
    return v;
}

}  // namespace

TEST(Thresholding, EveryMethodReturnsAMaskOfTheInputSize)
{
    const cv::Mat img = halves(cv::Size(37, 23), cv::Vec3b(30, 40, 120), cv::Vec3b(230, 200, 30), 10);
    for (const Named& m : kMethods) {
        SCOPED_TRACE(m.name);
        const cv::Mat mask = m.method(img);
        EXPECT_EQ(mask.type(), CV_8UC1);
        EXPECT_EQ(mask.size(), img.size());
        for (int v : valuesOf(mask))
            EXPECT_TRUE(m.values.count(v)) << v;
    }
}

// Both a one-channel and a four-channel input must make every method throw std::runtime_error.
TEST(Thresholding, InputThatIsNotEightBitRgbIsRefused)
{
    const cv::Mat grey(8, 8, CV_8UC1, cv::Scalar(7));
    const cv::Mat rgba(8, 8, CV_8UC4, cv::Scalar(7, 7, 7, 7));
    for (const Named& m : kMethods) {
        EXPECT_THROW(m.method(grey), std::runtime_error) << m.name;
        EXPECT_THROW(m.method(rgba), std::runtime_error) << m.name;
    }
}

TEST(Thresholding, MaximumOfAverageUsesTheTruncatedLargestMean)
{
    // Channel means (100.7, 80.2, 50.9): the threshold is 100.
    const uchar px[10][3] = {{101, 0, 0},   {100, 100, 100}, {101, 88, 51}, {101, 88, 51}, {101, 88, 51},
                             {101, 88, 51}, {101, 88, 51},   {101, 88, 51}, {100, 87, 51}, {100, 87, 52}};
    cv::Mat img(1, 10, CV_8UC3);
    for (int i = 0; i < 10; ++i)
        img.at<cv::Vec3b>(0, i) = cv::Vec3b(px[i][0], px[i][1], px[i][2]);
    const cv::Scalar mean = cv::mean(img);
    // ASSERT rather than EXPECT, because the expected mask only holds if the pixels really have
    // these means.
    ASSERT_NEAR(mean[0], 100.7, 1e-9);
    ASSERT_NEAR(mean[1], 80.2, 1e-9);
    ASSERT_NEAR(mean[2], 50.9, 1e-9);
    const cv::Mat mask = thresholding::BasedOnMaximumOfAverage(img);
    // Only the pixels holding 101 are marked and those at exactly 100 are not, so the comparison
    // is strict; rounding 100.7 up to 101 would leave the mask empty.
    const uchar expected[10] = {255, 0, 255, 255, 255, 255, 255, 255, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mask.at<uchar>(0, i), expected[i]) << i;

    const cv::Mat uniform(20, 10, CV_8UC3, cv::Scalar(90, 140, 30));
    // Every pixel of a uniform image equals the means, so under the strict comparison none exceeds
    // the truncated largest mean of 140, and the mask is empty.
    EXPECT_EQ(cv::countNonZero(thresholding::BasedOnMaximumOfAverage(uniform)), 0);
}

TEST(Thresholding, HalfOfAdjustedCbMarksTheLowerHalfOfTheStretchedCb)
{
    struct Case {
        const char* what;
        cv::Vec3b left, right;  // the left side has the lower Cb
    } cases[] = {
        {"yellow and blue", cv::Vec3b(240, 200, 20), cv::Vec3b(30, 60, 200)},
        // Both above 128 before the stretch (about 171 and 225).
        {"two blues", cv::Vec3b(60, 80, 160), cv::Vec3b(30, 40, 230)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat mask = thresholding::BasedOnHalfOfAdjustedCb(halves(cv::Size(40, 30), c.left, c.right, 2));
        // The noise is only 2, so every left cell must be set and every right cell clear.
        EXPECT_EQ(cv::countNonZero(mask.colRange(0, 20)), 20 * 30);
        EXPECT_EQ(cv::countNonZero(mask.colRange(20, 40)), 0);
    }
}

TEST(Thresholding, OtsuMethodsSetTheBrightSideAndCleanSpecksAndHoles)
{
    struct Case {
        const char* name;
        Method method;
        cv::Scalar bright;
    } cases[] = {
        {"OtsuOnRedChannel", thresholding::OtsuOnRedChannel, cv::Scalar(230, 30, 30)},
        {"OtsuOnGrayscale", thresholding::OtsuOnGrayscale, cv::Scalar(220, 220, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat img(40, 40, CV_8UC3, cv::Scalar(20, 30, 30));
        // The bright square covers rows and columns 10 to 29; the speck at (3, 3) lies outside it
        // and the hole at (20, 20) inside.
        img(cv::Rect(10, 10, 20, 20)).setTo(c.bright);
        img.at<cv::Vec3b>(3, 3) = cv::Vec3b(uchar(c.bright[0]), uchar(c.bright[1]), uchar(c.bright[2]));  // speck
        img.at<cv::Vec3b>(20, 20) = cv::Vec3b(20, 30, 30);                                                // hole
        const cv::Mat mask = c.method(img);
        EXPECT_EQ(mask.at<uchar>(3, 3), 0);
        EXPECT_EQ(mask.at<uchar>(20, 20), 255);
        // The inner check stops three cells short of each square edge, and the empty band covers
        // rows 33 to 39, so cells near the square's border are left unchecked.
        EXPECT_EQ(cv::countNonZero(mask(cv::Rect(13, 13, 14, 14))), 14 * 14);
        EXPECT_EQ(cv::countNonZero(mask(cv::Rect(0, 33, 40, 7))), 0);
    }
}

TEST(Thresholding, KMeansMarksTheBrighterClusterWithOne)
{
    struct Case {
        const char* what;
        cv::Mat img;
    } cases[] = {
        {"blue and yellow", halves(cv::Size(60, 40), cv::Vec3b(20, 30, 90), cv::Vec3b(230, 210, 40), 8)},
        {"yellow and blue", halves(cv::Size(60, 40), cv::Vec3b(230, 210, 40), cv::Vec3b(20, 30, 90), 8)},
        // Grey only: hue and saturation do not vary at all.
        {"dark and light grey", halves(cv::Size(60, 40), cv::Vec3b(40, 40, 40), cv::Vec3b(200, 200, 200), 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In all three cases the brighter half also has the larger first channel, which noise of 8
        // cannot reverse, so the two top-row corners tell the sides apart.
        const bool brightRight = c.img.at<cv::Vec3b>(0, 59)[0] > c.img.at<cv::Vec3b>(0, 0)[0];
        for (int run = 0; run < 3; ++run) {  // the initial centres are random
            const cv::Mat mask = thresholding::kMeansOnHSV(c.img);
            // Both windows stay 5 cells clear of every image edge and of the split at column 30.
            const cv::Mat bright = mask(cv::Rect(brightRight ? 35 : 5, 5, 20, 30));
            const cv::Mat dark = mask(cv::Rect(brightRight ? 5 : 35, 5, 20, 30));
            EXPECT_EQ(cv::countNonZero(bright), 20 * 30);
            EXPECT_EQ(cv::countNonZero(dark), 0);
            for (int v : valuesOf(mask))
                EXPECT_TRUE(v == 0 || v == 1) << v;
        }
    }
}
