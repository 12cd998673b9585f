/*
 * Tests the conversions between cPixelCore, vigra grey images and OpenCV matrices. cImageToCV and
 * BImageToCV are expected to give headers over the image's own memory, so writes through the
 * matrix show up in the image. CVTocImage copies 8-bit three-channel and grey matrices, keeping
 * byte order, expanding grey to three equal channels and setting alpha to 255. It honours the row
 * step of a region and refuses other types and empty matrices.
 */
#include <gtest/gtest.h>

#include "cvconvert.h"
#include "exceptions.h"

TEST(CvConvert, HeadersShareTheImageMemoryInRgbOrder)
{
    cPixelCore img(sPoint(4, 3));
    img.SetPixel(sPoint(0, 0), sColor(11, 22, 33));
    cv::Mat m(5, 5, CV_32F);  // replaced, not written into
    cImageToCV(img, m);
    ASSERT_EQ(m.type(), CV_8UC3);
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.cols, 4);
    // 12 bytes per row is 4 pixels of 3 bytes, so the rows carry no padding.
    EXPECT_EQ(m.step[0], 12u);
    EXPECT_EQ(m.data[0], 11);
    EXPECT_EQ(m.data[2], 33);
    m.at<cv::Vec3b>(2, 3) = cv::Vec3b(1, 2, 3);
    EXPECT_EQ(img.PixelAt(sPoint(3, 2)), sColor(1, 2, 3));

    vigra::BasicImage<unsigned char> grey(5, 2, (unsigned char)0);
    cv::Mat g;
    BImageToCV(grey, g);
    ASSERT_EQ(g.type(), CV_8UC1);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.cols, 5);
    g.at<unsigned char>(1, 4) = 9;
    EXPECT_EQ(grey(4, 1), 9);
}

TEST(CvConvert, MatrixToImageCopiesWithoutChannelSwap)
{
    cv::Mat m(2, 3, CV_8UC3);
    for (int i = 0; i < 18; ++i)
        m.data[i] = (unsigned char)(i * 7);
    cPixelCore img;
    CVTocImage(m, img);
    ASSERT_EQ(img.GetSize(), sPoint(3, 2));
    cv::Mat back;
    cImageToCV(img, back);
    // Reshaping to one channel lets != compare every byte.
    EXPECT_EQ(cv::countNonZero(back.reshape(1) != m.reshape(1)), 0);
    EXPECT_EQ(img.AlphaAt(sPoint(2, 1)), 255);

    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(7));
    CVTocImage(grey, img);
    EXPECT_EQ(img.PixelAt(sPoint(1, 1)), sColor(7, 7, 7));
    EXPECT_EQ(img.AlphaAt(sPoint(1, 1)), 255);
}

TEST(CvConvert, RegionOfALargerMatrixHonoursTheRowStep)
{
    cv::Mat big(6, 8, CV_8UC3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            big.at<cv::Vec3b>(y, x) = cv::Vec3b((unsigned char)x, (unsigned char)y, 5);
    const cv::Mat roi = big(cv::Rect(2, 1, 3, 4));
    // The region's rows lie 24 bytes apart in the parent but hold only 9 bytes of pixels, so a
    // copy that ignored the step would read the wrong pixels.
    ASSERT_FALSE(roi.isContinuous());
    cPixelCore img;
    CVTocImage(roi, img);
    ASSERT_EQ(img.GetSize(), sPoint(3, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.PixelAt(sPoint(float(x), float(y))), sColor((unsigned char)(x + 2), (unsigned char)(y + 1), 5));

    cv::Mat greyBig(4, 4, CV_8UC1, cv::Scalar(0));
    greyBig(cv::Rect(1, 1, 2, 2)).setTo(50);
    // This takes columns 1..2 and rows 1..3 of the parent. Only rows 1 and 2 were set to 50, so
    // the last row of the copy stays 0.
    CVTocImage(greyBig(cv::Rect(1, 1, 2, 3)), img);
    EXPECT_EQ(img.PixelAt(sPoint(1, 1)), sColor(50, 50, 50));
    EXPECT_EQ(img.PixelAt(sPoint(1, 2)), sColor(0, 0, 0));
}

TEST(CvConvert, OtherTypesAndEmptyMatricesAreRefused)
{
    cPixelCore img(sPoint(2, 2));
    for (int type : {CV_16UC1, CV_32FC3, CV_8UC4, CV_8UC2}) {
        try {
            CVTocImage(cv::Mat(2, 2, type, cv::Scalar(0)), img);
            ADD_FAILURE() << "type " << type;
        } catch (const bp::not_implemented_exception& e) {
            EXPECT_STREQ(e.what(), "Not Implemented: Unknown image type!");
        }
    }
    EXPECT_THROW(CVTocImage(cv::Mat(0, 0, CV_8UC3), img), vigra::PreconditionViolation);
    // The failed conversion leaves the target at its old size.
    EXPECT_EQ(img.GetSize(), sPoint(2, 2));
}
