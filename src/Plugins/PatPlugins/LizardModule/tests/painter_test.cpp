// The red hatching of ignored areas: the hatch lines, the outline on the
// compared side, and what the painter puts into a device context.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "IgnoredAreasStomImagePainter.h"
#include "cvconvert.h"
#include "lizard_fixtures.h"

namespace {

// The painter's result written down plainly: red on hatch lines inside
// ignored pixels and on compared pixels with an ignored 8-neighbour.
bool ExpectRed(const cImage& image, const cv::Mat& hatch, int x, int y)
{
    const sPoint size = image.GetSize();
    const auto ignored = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < int(size.x) && py < int(size.y) && image.AlphaAt(sPoint(px, py)) == 0;
    };
    if (ignored(x, y))
        return hatch.at<unsigned char>(y, x) != 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ignored(x + dx, y + dy))
                return true;
    return false;
}

cv::Mat Combined(const IgnoredAreasStomImagePainter& painter, const cImage& image)
{
    cImage copy(image);
    cv::Mat colour, alpha;
    cImageToCV(copy, colour);
    BImageToCV(copy.GetAlphaImage(), alpha);
    return painter.combine(colour, alpha, painter.hatch(copy.GetSize())).clone();
}

}  // namespace

TEST(IgnoredAreasPainter, HatchLinesRunAt45DegreesSevenPixelsApart)
{
    const IgnoredAreasStomImagePainter painter;
    // The lines start at x = -k, -k + 7, ... with k the height: pixel (x, y)
    // lies on one when x - y = -k (mod 7). For 80 x 320 that is 2.
    for (const sPoint size : {sPoint(80, 320), sPoint(10, 3), sPoint(33, 50)}) {
        const cv::Mat h = painter.hatch(size);
        ASSERT_EQ(h.rows, int(size.y));
        ASSERT_EQ(h.cols, int(size.x));
        const int phase = ((-int(size.y)) % 7 + 7) % 7;
        for (int y = 0; y < h.rows; ++y)
            for (int x = 0; x < h.cols; ++x)
                ASSERT_EQ(h.at<unsigned char>(y, x), ((x - y) % 7 + 7) % 7 == phase ? 255 : 0) << x << " " << y;
    }
}

TEST(IgnoredAreasPainter, IgnoredAreasAreHatchedAndOutlinedInRed)
{
    const IgnoredAreasStomImagePainter painter;
    struct Case {
        const char* name;
        std::vector<std::vector<int>> areas;  // x0, y0, x1, y1
    };
    const Case cases[] = {
        {"opaque", {}},
        {"single pixel", {{40, 101, 40, 101}}},
        {"block", {{10, 50, 30, 90}}},
        {"at the border", {{0, 0, 5, 5}, {79, 300, 79, 319}}},
    };
    const cv::Mat hatch = painter.hatch(sPoint(80, 320));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cImage image = LizardBelly(9);
        for (const std::vector<int>& a : c.areas)
            MakeTransparent(image, a[0], a[1], a[2], a[3]);
        const cv::Mat out = Combined(painter, image);
        int red = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 80; ++x) {
                const cv::Vec3b got = out.at<cv::Vec3b>(y, x);
                const sColor original = image.PixelAt(sPoint(x, y));
                const bool expectRed = ExpectRed(image, hatch, x, y);
                const cv::Vec3b want = expectRed ? cv::Vec3b(255, 0, 0) : cv::Vec3b(original.r, original.g, original.b);
                ASSERT_EQ(got, want) << x << " " << y;
                red += expectRed;
            }
        if (c.areas.empty())
            EXPECT_EQ(red, 0);
        else
            EXPECT_GT(red, 0);
    }
    // A single ignored pixel on a hatch line: itself and its eight neighbours.
    cImage dot = LizardBelly(9);
    MakeTransparent(dot, 40, 101, 40, 101);  // 40 - 101 = 2 (mod 7)
    const cv::Mat out = Combined(painter, dot);
    cv::Mat isRed;
    cv::inRange(out, cv::Scalar(255, 0, 0), cv::Scalar(255, 0, 0), isRed);
    EXPECT_EQ(cv::countNonZero(isRed), 9);
}

TEST(IgnoredAreasPainter, PaintDrawsTheHatchedImageIntoTheRectangle)
{
    cImage image = LizardBelly(4);
    MakeTransparent(image, 20, 100, 50, 140);
    const IgnoredAreasStomImagePainter painter;
    const cv::Mat expected = Combined(painter, image);

    wxBitmap bitmap(100, 340, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        painter.paint(dc, image, sRect(sPoint(10, 10), sPoint(90, 330)));
    }
    const wxImage shown = bitmap.ConvertToImage();
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 80; ++x) {
            const cv::Vec3b want = expected.at<cv::Vec3b>(y, x);
            const cv::Vec3b got(shown.GetRed(x + 10, y + 10), shown.GetGreen(x + 10, y + 10), shown.GetBlue(x + 10, y + 10));
            ASSERT_EQ(got, want) << x << " " << y;
        }
    EXPECT_EQ(shown.GetRed(5, 5), 0);  // outside the rectangle: untouched
    // The image handed in keeps its pixels.
    EXPECT_EQ(image.PixelAt(sPoint(30, 120)), LizardBelly(4).PixelAt(sPoint(30, 120)));
}
