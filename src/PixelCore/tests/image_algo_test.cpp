/*
 * Tests image_algo and modimage on small images whose expected pixels are worked out by hand.
 * fromRows builds an image from a table of reds, with green one above red and a fixed blue, so a
 * channel without spread is always at hand. redOf reads the red channel back from an image or from
 * a scaled area. The cases cover the partial point order, equality within one, line sampling and
 * its edge rules, the channel filters, scaling, the upper-left median window, colour removal and
 * each ScaleArea path.
 */
#include <gtest/gtest.h>

#include "image_algo.h"

using image_algo::operator<;
using image_algo::operator>=;

namespace {

// Red channel from a table, green = red + 1, blue fixed.
cPixelCore fromRows(const std::vector<std::vector<int>>& red, unsigned char blue = 3)
{
    // The first row sets the width, so all rows need the same length.
    cPixelCore img{sPoint(float(red[0].size()), float(red.size()))};
    for (size_t y = 0; y < red.size(); ++y)
        for (size_t x = 0; x < red[y].size(); ++x)
            img.SetPixel(sPoint(float(x), float(y)),
                         sColor((unsigned char)red[y][x], (unsigned char)(red[y][x] + 1), blue));
    return img;
}

std::vector<std::vector<int>> redOf(const cPixelCore& img)
{
    std::vector<std::vector<int>> out(size_t(img.GetSize().y), std::vector<int>(size_t(img.GetSize().x)));
    for (size_t y = 0; y < out.size(); ++y)
        for (size_t x = 0; x < out[y].size(); ++x)
            out[y][x] = img.PixelAt(sPoint(float(x), float(y))).r;
    return out;
}

}  // namespace

TEST(ImageAlgo, PointOrderOperatorsAreStrictExceptForEquality)
{
    struct Case {
        sPoint a, b;
        bool less, greaterEqual;
    };
    // (0,5) against (0,0) is neither < nor >=, because only y differs. (0,1) against (1,1)
    // likewise has one coordinate equal.
    const Case cases[] = {
        {{0, 5}, {0, 0}, false, false}, {{1, 1}, {0, 0}, false, true},  {{0, 0}, {0, 0}, false, true},
        {{0, 0}, {1, 1}, true, false},  {{0, 1}, {1, 1}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.a.x << "," << c.a.y;
        EXPECT_EQ(c.a >= c.b, c.greaterEqual) << c.a.x << "," << c.a.y;
    }
}

TEST(ImageAlgo, EqualityCountsPixelsWithinOne)
{
    cPixelCore a(sPoint(10, 10));
    a.SetColor(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor(50, 60, 70));
    cPixelCore b(a);
    EXPECT_FLOAT_EQ(image_algo::ImageEquality(a, a), 1.0f);
    b.SetPixel(sPoint(3, 3), sColor(50, 61, 70));
    EXPECT_FLOAT_EQ(image_algo::ImageEquality(a, b), 1.0f);
    b.SetPixel(sPoint(3, 3), sColor(50, 62, 70));
    // One pixel of 100 differs by 2 in green, so 99 of 100 agree.
    EXPECT_FLOAT_EQ(image_algo::ImageEquality(a, b), 0.99f);
    // Sizes 10x10 and 10x9 differ, so no pixel is compared.
    EXPECT_FLOAT_EQ(image_algo::ImageEquality(a, cPixelCore(sPoint(10, 9))), 0.0f);
}

TEST(ImageAlgo, GradientDropsTheFirstRowAndColumnExceptTheCorner)
{
    cPixelCore img(sPoint(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.SetPixel(sPoint(float(x), float(y)), sColor((unsigned char)x, (unsigned char)y, 0));

    using image_algo::ColorGradient;
    // Column 0 fails the strict >= test against the origin, so (0,5) is dropped and the samples
    // start at x = 1.
    EXPECT_EQ(ColorGradient(img, sPoint(0, 5), sPoint(3, 5)), (std::vector<sColor>{{1, 5, 0}, {2, 5, 0}}));
    // On row 0 only the origin passes, so one colour remains.
    EXPECT_EQ(ColorGradient(img, sPoint(0, 0), sPoint(3, 0)), (std::vector<sColor>{{0, 0, 0}}));
    // Equal points return the one pixel at p1.
    EXPECT_EQ(ColorGradient(img, sPoint(4, 4), sPoint(4, 4)), (std::vector<sColor>{{4, 4, 0}}));
    // The samples at x = 10 and 11 fail < size and are dropped.
    EXPECT_EQ(ColorGradient(img, sPoint(8, 2), sPoint(12, 2)),  // leaves the image
              (std::vector<sColor>{{8, 2, 0}, {9, 2, 0}}));

    // Junctions are sampled once, the last point not at all.
    EXPECT_EQ(ColorGradient(img, std::vector<sPoint>{{1, 1}, {1, 3}, {3, 3}}),
              (std::vector<sColor>{{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 3, 0}}));
    // The list case above takes (1,1) and (1,2) from its first segment and (1,3) and (2,3) from
    // its second. The relative form goes through the same pairing.
    EXPECT_EQ(image_algo::ColorGradientRel(img, std::vector<sPoint>{{0.1f, 0.1f}, {0.1f, 0.25f}}),
              (std::vector<sColor>{{1, 1, 0}, {1, 2, 0}}));

    // Empty and one-point lists both throw, in absolute and in relative form.
    for (const std::vector<sPoint>& few : {std::vector<sPoint>{}, std::vector<sPoint>{{1, 1}}}) {
        try {
            ColorGradient(img, few);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid number of points");
        }
        EXPECT_THROW(image_algo::ColorGradientRel(img, few), std::runtime_error);
    }
}

TEST(ModImage, HistogramEqualizationMapsTheBrightestToFull)
{
    cPixelCore img = fromRows({{20, 20, 90, 90}}, 200);
    modimage::HistogramEqualization(img);
    // Blue is 200 everywhere, share 1, so it maps to 255. Green 21 and 91 have the same shares as
    // red, so they map alike.
    EXPECT_EQ(img.PixelAt(sPoint(0, 0)), sColor(128, 128, 255));  // half the pixels: 0.5 * 256
    EXPECT_EQ(img.PixelAt(sPoint(3, 0)), sColor(255, 255, 255));
}

TEST(ModImage, WhiteBalanceStretchesBetweenOrderStatistics)
{
    // 200 pixels: the low index is (int)(200 * 0.005f) computed in double, 0.
    std::vector<std::vector<int>> red(1, std::vector<int>(200));
    red[0][0] = 5;
    // The ramp runs from 10 at i = 1 to 200 at i = 199. With 5 at index 0, the order statistics at
    // positions 0 and 199 are 5 and 200.
    for (int i = 1; i < 200; ++i)
        red[0][size_t(i)] = 10 + (190 * (i - 1)) / 198;  // 10 .. 200
    cPixelCore img = fromRows(red, 77);
    modimage::WhiteBalance(img);
    EXPECT_EQ(img.PixelAt(sPoint(0, 0)).r, 0);
    // (10 - 5) * 255 / 195 = 6.
    EXPECT_EQ(img.PixelAt(sPoint(1, 0)).r, (10 - 5) * 255 / (200 - 5));
    EXPECT_EQ(img.PixelAt(sPoint(199, 0)).r, 255);
    // Blue is 77 everywhere, so high equals low and the channel is skipped.
    EXPECT_EQ(img.PixelAt(sPoint(50, 0)).b, 77);  // no spread: unchanged, no division by zero

    // 10000 pixels: indices 49 and 9950, values 10 and 200.
    cPixelCore wide(sPoint(100, 100));
    // There are 49 zeros, then a ramp from 10 at i = 49 to 200 at i = 9950, then 255s. Sorted
    // positions 49 and 9950 therefore hold 10 and 200.
    for (int i = 0; i < 10000; ++i)
        wide.SetPixel(sPoint(float(i % 100), float(i / 100)),
                      sColor(i < 49 ? 0 : (i > 9950 ? 255 : (unsigned char)(10 + (i - 49) * 190 / 9901)), 0, 0));
    modimage::WhiteBalance(wide);
    EXPECT_EQ(wide.PixelAt(sPoint(49, 0)).r, 0);
    EXPECT_EQ(wide.PixelAt(sPoint(50, 99)).r, 255);
    // Pixel 5000 holds 10 + 4951 * 190 / 9901, stretched from 10..200 onto 0..255.
    EXPECT_EQ(wide.PixelAt(sPoint(0, 50)).r, (10 + (5000 - 49) * 190 / 9901 - 10) * 255 / 190);

    cPixelCore empty;
    modimage::WhiteBalance(empty);
    // Both calls must return at once on an image without pixels.
    modimage::HistogramEqualization(empty);
}

TEST(ModImage, ScaleImageIsOpaqueAndSized)
{
    cPixelCore img(sPoint(40, 20));
    img.SetAlpha(sPoint(0, 0), 0);
    img.SetColor(sPoint(0.5f, 0.5f), sPoint(2, 2), sColor(10, 20, 30));
    const cPixelCore half = modimage::scaleImage(img, 0.5f);
    EXPECT_EQ(half.GetSize(), sPoint(20, 10));
    // Alpha 0 at (0,0) is not carried over; the scaled image is opaque.
    EXPECT_EQ(half.AlphaAt(sPoint(0, 0)), 255);
    EXPECT_EQ(half.PixelAt(sPoint(5, 5)), sColor(10, 20, 30));
    EXPECT_EQ(modimage::scaleImage(img, 1.5f).GetSize(), sPoint(60, 30));
    // 40 times 0.01 rounds to a zero width, and the resize throws.
    EXPECT_THROW(modimage::scaleImage(img, 0.01f), std::exception);
}

TEST(ModImage, MedianUsesTheUpperLeftWindowAndTheOriginalPixels)
{
    const std::vector<std::vector<int>> in = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    struct Case {
        unsigned radius;
        std::vector<std::vector<int>> expected;
    };
    // With radius 1, pixel (1,1) sees 10, 20, 40, 50 and takes the upper median 40, and (2,1) sees
    // 20, 30, 50, 60 and takes 50. With radius 2, (0,0) reaches one pixel right and down, sees 10,
    // 20, 40, 50 and takes 40.
    const Case cases[] = {
        {0, in},
        {1, {{10, 20, 30}, {40, 40, 50}, {70, 70, 80}}},
        {2, {{40, 40, 40}, {50, 50, 50}, {50, 50, 50}}},
    };
    for (const Case& c : cases) {
        cPixelCore img = fromRows(in);
        modimage::MedianFilter(img, c.radius);
        EXPECT_EQ(redOf(img), c.expected) << "radius " << c.radius;
    }

    // A window of pixel, left, upper and upper-left neighbours: upper median.
    cPixelCore img = fromRows({{0, 90}, {30, 60}});
    modimage::MedianFilter(img, 1);
    // Every window's upper median here is its own pixel, so nothing changes.
    EXPECT_EQ(redOf(img), (std::vector<std::vector<int>>{{0, 90}, {30, 60}}));
    img = fromRows({{90, 0}, {0, 60}});
    modimage::MedianFilter(img, 1);
    // Pixels (1,0) and (0,1) each see 90 and 0, giving upper median 90. Pixel (1,1) sees the
    // original 90, 0, 0, 60 and keeps 60.
    EXPECT_EQ(redOf(img), (std::vector<std::vector<int>>{{90, 90}, {90, 60}}));
    // Green and blue follow from the same window, each channel on its own.
    EXPECT_EQ(img.PixelAt(sPoint(1, 1)), sColor(60, 61, 3));
}

TEST(ModImage, RemoveColorReplacesOnlyMatchingPixels)
{
    cPixelCore img(sPoint(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            img.SetPixel(sPoint(float(x), float(y)), sColor(100, 100, 100));
    img.SetPixel(sPoint(1, 1), sColor(255, 0, 0));
    img.SetPixel(sPoint(0, 0), sColor(254, 0, 0));

    cPixelCore exact(img);
    // Tolerance 0 matches only (1,1). Its window covers all nine original pixels, seven of them
    // grey, so each channel's median is 100.
    modimage::RemoveColor(exact, 2, sColor(255, 0, 0), 0);
    EXPECT_EQ(exact.PixelAt(sPoint(1, 1)), sColor(100, 100, 100));
    EXPECT_EQ(exact.PixelAt(sPoint(0, 0)), sColor(254, 0, 0));
    EXPECT_EQ(exact.PixelAt(sPoint(2, 2)), sColor(100, 100, 100));

    cPixelCore near(img);
    modimage::RemoveColor(near, 2, sColor(255, 0, 0), 1);
    // Window of (0,0): itself, (1,0), (0,1) and the original red (1,1).
    EXPECT_EQ(near.PixelAt(sPoint(0, 0)), sColor(254, 100, 100));
    EXPECT_EQ(near.PixelAt(sPoint(1, 1)), sColor(100, 100, 100));

    cPixelCore none(img);
    modimage::RemoveColor(none, 0, sColor(255, 0, 0), 0);
    // Radius 0 leaves even matching pixels unchanged.
    EXPECT_EQ(none.PixelAt(sPoint(1, 1)), sColor(255, 0, 0));
}

namespace {

// The red channel of a scaled area, row by row.
std::vector<std::vector<int>> redOf(const image_algo::sScaledArea& s)
{
    // Red is every third byte of the row-major RGB buffer.
    std::vector<std::vector<int>> out(size_t(s.Height), std::vector<int>(size_t(s.Width)));
    for (size_t y = 0; y < out.size(); ++y)
        for (size_t x = 0; x < out[y].size(); ++x)
            out[y][x] = s.Rgb[(y * size_t(s.Width) + x) * 3];
    return out;
}

// The whole image in relative coordinates.
const sRect Whole(sPoint(0, 0), sPoint(1, 1));

}  // namespace

TEST(ScaleArea, EnlargingKeepsSharpBlocksOrInterpolates)
{
    // In the sharp 2-to-4 case each pixel doubles. In the smooth case the target centres fall at
    // source -0.25, 0.25, 0.75 and 1.25, giving 0, 50, 150 and 200. The area from -0.5 spans
    // source -1..2, so its first column clamps to pixel 0. Visible columns 1 and 2 of a 4-column
    // target map to pixels 0 and 1, and the right half starts at source x = 1.
    const cPixelCore img = fromRows({{0, 200}});
    using image_algo::ScaleArea;
    // Scale 0.5 on both axes without smoothing takes the nearest-pixel path.
    EXPECT_EQ(redOf(ScaleArea(img, Whole, 4, 2, 0, 0, 4, 2, false)),
              (std::vector<std::vector<int>>{{0, 0, 200, 200}, {0, 0, 200, 200}}));
    // Linear between pixel centres, edges held.
    EXPECT_EQ(redOf(ScaleArea(img, Whole, 4, 1, 0, 0, 4, 1, true)), (std::vector<std::vector<int>>{{0, 50, 150, 200}}));
    // Only the visible columns are rendered, at their place in the target.
    EXPECT_EQ(redOf(ScaleArea(img, Whole, 4, 1, 1, 0, 3, 1, false)), (std::vector<std::vector<int>>{{0, 200}}));
    // An area reaching left of the image repeats its edge pixel.
    EXPECT_EQ(redOf(ScaleArea(img, sRect(sPoint(-0.5f, 0), sPoint(1, 1)), 3, 1, 0, 0, 3, 1, false)),
              (std::vector<std::vector<int>>{{0, 0, 200}}));
    // A relative area: the right half only.
    EXPECT_EQ(redOf(ScaleArea(img, sRect(sPoint(0.5f, 0), sPoint(1, 1)), 2, 1, 0, 0, 2, 1, false)),
              (std::vector<std::vector<int>>{{200, 200}}));
}

TEST(ScaleArea, ShrinkingAveragesColourAndAlpha)
{
    cPixelCore img = fromRows({{200, 0, 200, 0}, {0, 200, 0, 200}, {200, 0, 200, 0}, {0, 200, 0, 200}});
    auto s = image_algo::ScaleArea(img, Whole, 2, 2, 0, 0, 2, 2, false);
    // Each 2x2 block holds two 200s and two 0s, which average to 100.
    EXPECT_EQ(redOf(s), (std::vector<std::vector<int>>{{100, 100}, {100, 100}}));
    EXPECT_FALSE(s.Translucent);
    EXPECT_EQ(s.Alpha, std::vector<unsigned char>(4, 255));

    img.SetAlpha(sPoint(0, 0), 0);
    s = image_algo::ScaleArea(img, Whole, 2, 2, 0, 0, 2, 2, false);
    EXPECT_TRUE(s.Translucent);
    // The block with alpha 0 averages to (0 + 3 * 255) / 4 = 191.25, stored as 191; the other
    // blocks keep 255.
    EXPECT_EQ(s.Alpha, (std::vector<unsigned char>{191, 255, 255, 255}));

    // Shrinking one way and enlarging the other mixes both rules.
    const cPixelCore wide = fromRows({{100, 0, 0, 60}});
    // sx is 2 and sy is one third, so the tap path averages column pairs: 100 and 0 give 50, 0 and
    // 60 give 30. It then repeats the one source row three times.
    EXPECT_EQ(redOf(image_algo::ScaleArea(wide, Whole, 2, 3, 0, 0, 2, 3, false)),
              (std::vector<std::vector<int>>{{50, 30}, {50, 30}, {50, 30}}));
}

TEST(ScaleArea, NothingToRenderGivesAnEmptyResult)
{
    const cPixelCore img = fromRows({{1, 2}, {3, 4}});
    struct Case {
        const char* what;
        cPixelCore image;
        sRect area;
        long w, h, x0, y0, x1, y1;
    };
    // Each case fails one early check: zero image size, zero target width, an area whose top
    // equals its bottom, x0 = 4 against x1 clipped to 4, and x0 equal to x1.
    const Case cases[] = {
        {"empty image", cPixelCore(), Whole, 4, 4, 0, 0, 4, 4},
        {"target without width", img, Whole, 0, 4, 0, 0, 4, 4},
        {"area without height", img, sRect(sPoint(0, 0.5f), sPoint(1, 0.5f)), 4, 4, 0, 0, 4, 4},
        {"visible part outside the target", img, Whole, 4, 4, 4, 0, 8, 4},
        {"visible part empty", img, Whole, 4, 4, 2, 2, 2, 3},
    };
    for (const Case& c : cases) {
        const auto s = image_algo::ScaleArea(c.image, c.area, c.w, c.h, c.x0, c.y0, c.x1, c.y1, false);
        EXPECT_EQ(s.Width, 0) << c.what;
        EXPECT_TRUE(s.Rgb.empty()) << c.what;
    }
}
