/*
 * Tests the cvimage functions on small hand-built matrices. It covers hole filling under
 * 4-connectivity, also in place, and the error for a multi-channel mask. It checks unit-range
 * normalisation of 32-bit floats and the error for other depths, and histograms that leave the
 * type's largest value uncounted. It also checks the percentile stretch with and without a mask
 * and on constant input, and row and column means.
 */
#include <gtest/gtest.h>

#include "cvimage.h"

namespace {

cv::Mat mask(const std::vector<std::vector<int>>& rows)
{
    // The size comes from the first row, so rows must be non-empty and of equal length.
    cv::Mat m(int(rows.size()), int(rows[0].size()), CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<unsigned char>(y, x) = (unsigned char)rows[size_t(y)][size_t(x)];
    return m;
}

bool same(const cv::Mat& a, const cv::Mat& b)
{
    // Matrices match only in size, type and every byte; reshaping compares all channels.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

}  // namespace

TEST(CvImage, FillHolesFillsOnlyEnclosedRegions)
{
    const int F = 255;
    struct Case {
        std::vector<std::vector<int>> in, out;
    };
    // In case 2, the zeros at rows 2 and 3 of column 3 reach the right border through row 3,
    // column 4, so they stay. In case 3, the zero row and column touch the border, and only the
    // two zeros inside the ring are filled.
    const Case cases[] = {
        {{{F, F, F, F, F}, {F, F, F, F, F}, {F, F, 0, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}}},
        // Border zero stays; its diagonal neighbour is enclosed under 4-connectivity.
        {{{0, F, F, F, F}, {F, 0, F, F, F}, {F, F, F, 0, F}, {F, F, F, 0, 0}, {F, F, F, F, F}},
         {{0, F, F, F, F}, {F, F, F, F, F}, {F, F, F, 0, F}, {F, F, F, 0, 0}, {F, F, F, F, F}}},
        // A two-pixel hole inside a ring.
        {{{0, 0, 0, 0}, {0, F, F, F}, {0, F, 0, F}, {0, F, 0, F}, {0, F, F, F}},
         {{0, 0, 0, 0}, {0, F, F, F}, {0, F, F, F}, {0, F, F, F}, {0, F, F, F}}},
    };
    for (const Case& c : cases) {
        cv::Mat m = mask(c.in), out;
        cvimage::fillHoles(m, out);
        EXPECT_TRUE(same(out, mask(c.out))) << out;
        cvimage::fillHoles(m, m);  // in place
        EXPECT_TRUE(same(m, mask(c.out)));
    }

    cv::Mat kept;
    cvimage::keepHoles(cv::Mat::zeros(4, 6, CV_8UC1), kept);
    // With no non-zero pixel, every region touches the border, so the whole matrix becomes 255.
    EXPECT_EQ(cv::countNonZero(kept != 255), 0);
    // Only one-channel masks are accepted.
    EXPECT_THROW(cvimage::keepHoles(cv::Mat::zeros(4, 6, CV_8UC3), kept), std::invalid_argument);
}

TEST(CvImage, NormalizedStretchesFloatsToUnitRange)
{
    const cv::Mat m = (cv::Mat_<float>(1, 3) << 2, 4, 6);
    const cv::Mat n = cvimage::normalized(m, -1);
    ASSERT_EQ(n.type(), CV_32FC1);
    // Values 2, 4 and 6 are expected at 0, 0.5 and 1, so the minimum and maximum become the ends.
    EXPECT_FLOAT_EQ(n.at<float>(0), 0.0f);
    EXPECT_FLOAT_EQ(n.at<float>(1), 0.5f);
    EXPECT_FLOAT_EQ(n.at<float>(2), 1.0f);
    EXPECT_EQ(cvimage::normalized(m, CV_64F).type(), CV_64FC1);

    const cv::Mat flat = cvimage::normalized(cv::Mat(2, 2, CV_32F, cv::Scalar(3.5)), -1);
    // A constant matrix has no spread to divide by and is expected to give all zeros.
    EXPECT_EQ(cv::countNonZero(flat), 0);

    // Only 32-bit float input is accepted; 8-bit and 64-bit input both throw.
    for (int type : {CV_8UC1, CV_64FC1}) {
        try {
            cvimage::normalized(cv::Mat(2, 2, type, cv::Scalar(1)), -1);
            ADD_FAILURE() << type;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Normalized only works for floating images!");
        }
    }
}

TEST(CvImage, HistogramLeavesTheTypesMaximumUncounted)
{
    const cv::Mat bytes = (cv::Mat_<unsigned char>(1, 6) << 0, 254, 254, 255, 255, 255);
    std::vector<int> h = cvimage::calcHistogram(bytes, cv::Mat());
    ASSERT_EQ(h.size(), 256u);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[1], 0);
    EXPECT_EQ(h[254], 2);
    // The three 255s fall on the excluded upper bound, so bin 255 stays empty.
    EXPECT_EQ(h[255], 0);

    const cv::Mat sel = (cv::Mat_<unsigned char>(1, 6) << 0, 1, 0, 1, 1, 1);
    // The selection leaves out the 0 and one of the two 254s.
    h = cvimage::calcHistogram(bytes, sel);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[254], 1);

    const cv::Mat wide = (cv::Mat_<unsigned short>(1, 3) << 0, 65534, 65535);
    // 16-bit input gets one bin per value, 65536 in all.
    h = cvimage::calcHistogram(wide, cv::Mat());
    ASSERT_EQ(h.size(), 65536u);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[65534], 1);
    EXPECT_EQ(h[65535], 0);

    const cv::Mat floats = (cv::Mat_<float>(1, 3) << 0.0f, 0.5f, 1.0f);
    // Floats are binned over 0..1 in 256 bins: 0.5 lands in bin 128, and 1.0 falls on the excluded
    // bound.
    h = cvimage::calcHistogram(floats, cv::Mat());
    ASSERT_EQ(h.size(), 256u);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[128], 1);
    EXPECT_EQ(h[255], 0);
}

TEST(CvImage, ImadjustStretchesBetweenPercentiles)
{
    // frac 0 without 255: low is the smallest value, high 256.
    const cv::Mat src = (cv::Mat_<unsigned char>(1, 3) << 10, 50, 100);
    cv::Mat dst;
    cvimage::imadjust(src, dst, cv::Mat(), 0.0f);
    ASSERT_EQ(dst.type(), CV_8UC1);
    EXPECT_EQ(dst.at<unsigned char>(0), 0);
    // Low 10 and high 256 give (v - 10) * 255 / 246, so 50 becomes 40 * 255 / 246.
    EXPECT_EQ(dst.at<unsigned char>(1), cv::saturate_cast<unsigned char>(40 * 255.0 / 246));
    EXPECT_EQ(dst.at<unsigned char>(2), cv::saturate_cast<unsigned char>(90 * 255.0 / 246));

    // 100 values 0..99, 1 % cut: low 1, high 99; saturated at both ends.
    cv::Mat ramp(10, 10, CV_8UC1);
    for (int i = 0; i < 100; ++i)
        ramp.data[i] = (unsigned char)i;
    cvimage::imadjust(ramp, dst, cv::Mat(), 0.01f);
    EXPECT_EQ(dst.data[0], 0);
    EXPECT_EQ(dst.data[1], 0);
    // With low 1 and high 99, value 50 becomes 49 * 255 / 98.
    EXPECT_EQ(dst.data[50], cv::saturate_cast<unsigned char>(49 * 255.0 / 98));
    EXPECT_EQ(dst.data[99], 255);

    // Only masked pixels count.
    cv::Mat m = cv::Mat::zeros(10, 10, CV_8UC1);
    m.rowRange(5, 10).setTo(1);  // values 50..99
    cvimage::imadjust(ramp, dst, m, 0.0f);
    // The masked values 50..99 put the low end at 50, so pixel 50 maps to 0.
    EXPECT_EQ(dst.data[50], 0);

    cv::Mat f(1, 4, CV_32F);
    f.at<float>(0) = 0.2f;
    f.at<float>(1) = 0.4f;
    f.at<float>(2) = 0.6f;
    f.at<float>(3) = 0.8f;
    cvimage::imadjust(f, dst, cv::Mat(), 0.0f);
    ASSERT_EQ(dst.type(), CV_32FC1);
    EXPECT_NEAR(dst.at<float>(0), 0.0f, 1e-6);  // low bin 51: 0.2 - 51/255 = 0
    EXPECT_GT(dst.at<float>(2), dst.at<float>(1));
    EXPECT_LE(dst.at<float>(3), 1.0f);
}

TEST(CvImage, ImadjustWithoutSpreadDoesNotDivideByZero)
{
    cv::Mat dst;
    cvimage::imadjust(cv::Mat(3, 3, CV_8UC1, cv::Scalar(7)), dst, cv::Mat(), 0.01f);
    // Constant 7 has no spread; the expected result is all zeros rather than a division by zero.
    EXPECT_EQ(cv::countNonZero(dst), 0);
    cvimage::imadjust(cv::Mat(3, 3, CV_32FC1, cv::Scalar(0.5)), dst, cv::Mat(), 0.01f);
    double lo = 0, hi = 0;
    cv::minMaxLoc(dst, &lo, &hi);
    EXPECT_GE(lo, 0.0);
    EXPECT_LE(hi, 1.0);
    // Float input without spread must stay within 0..1 and give no NaN.
    EXPECT_FALSE(std::isnan(hi));
    // A mask without pixels.
    cvimage::imadjust(cv::Mat(3, 3, CV_8UC1, cv::Scalar(7)), dst, cv::Mat::zeros(3, 3, CV_8UC1), 0.01f);
    // An all-zero mask selects no pixel, and the call must still produce a matrix of the input's
    // size.
    EXPECT_EQ(dst.size(), cv::Size(3, 3));
}

TEST(CvImage, RowAndColumnMeansOfChannelZero)
{
    const cv::Mat m = (cv::Mat_<float>(2, 3) << 1, 2, 3, 5, 7, 9);
    // Rows 1, 2, 3 and 5, 7, 9 average to 2 and 7; the columns average to 3, 4.5 and 6.
    EXPECT_EQ(cvimage::getRowAverage(m), (std::vector<float>{2, 7}));
    EXPECT_EQ(cvimage::getColAverage(m), (std::vector<float>{3, 4.5f, 6}));
    cv::Mat c3(1, 2, CV_8UC3, cv::Scalar(10, 200, 200));
    c3.at<cv::Vec3b>(0, 1)[0] = 20;
    // Only channel 0 counts: 10 and 20 average to 15, and the 200s are ignored.
    EXPECT_EQ(cvimage::getRowAverage(c3), (std::vector<float>{15}));
}
