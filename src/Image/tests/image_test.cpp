/*
 * Checks cImage's drawing by painting into a 24-bit memory bitmap cleared to blue and reading the
 * pixels back: sharp blocks when enlarging, relative areas, averaging when shrinking, alpha,
 * smooth interpolation, clipping and degenerate input. It then checks that copies are deep and
 * keep the alpha, that the area constructor crops, and that ShowInWindow adds a shown top-level
 * window. Canvas::pixels deselects the bitmap, so a canvas is read once, after all drawing on it.
 * The window test uses wxTheApp, so it needs an application object.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include "Image.h"

namespace {

const wxColour Background(0, 0, 255);

// A canvas of the background colour; pixels() reads back what was drawn.
struct Canvas {
    // The bitmap is declared before the dc, so it exists when the constructor selects it, and it
    // is destroyed after the dc.
    wxBitmap bitmap;
    wxMemoryDC dc;
    explicit Canvas(int w = 40, int h = 30) : bitmap(w, h, 24)
    {
        dc.SelectObject(bitmap);
        dc.SetBackground(wxBrush(Background));
        dc.Clear();
    }
    wxImage pixels()
    {
        // A bitmap still selected into a wxMemoryDC must be released before it is converted; after
        // this call the dc no longer draws into it.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
};

sColor at(const wxImage& img, int x, int y)
{
    return sColor(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

const sColor Blue(0, 0, 255);

// 4 x 3, every pixel its own colour.
cImage fixture()
{
    cImage img(sPoint(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.SetPixel(sPoint(float(x), float(y)), sColor((unsigned char)(60 * x), (unsigned char)(100 * y), 7));
    return img;
}

}  // namespace

TEST(ImageDraw, WholeImageFillsTheTarget)
{
    const cImage img = fixture();
    Canvas c;
    img.Draw(c.dc, sRect(sPoint(10, 5), sPoint(30, 20)), false);  // 5 x 5 per pixel
    const wxImage out = c.pixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 20;
            // The 20 x 15 target over 4 x 3 pixels gives 5 x 5 blocks, so canvas (29, 19) maps to
            // pixel ((29 - 10) / 5, (19 - 5) / 5) = (3, 2).
            const sColor expected = inside ? img.PixelAt(sPoint(float((x - 10) / 5), float((y - 5) / 5))) : Blue;
            ASSERT_EQ(at(out, x, y), expected) << x << "," << y;
        }
}

TEST(ImageDraw, AreaSelectsARelativePart)
{
    const cImage img = fixture();
    Canvas c;
    // Right half, lower two rows: pixels x 2..3, y 1..2, each 10 x 10.
    img.DrawArea(c.dc, sRect(sPoint(0, 0), sPoint(20, 20)), sRect(sPoint(0.5f, 1.0f / 3), sPoint(1, 1)), false);
    const wxImage out = c.pixels();
    EXPECT_EQ(at(out, 0, 0), img.PixelAt(sPoint(2, 1)));
    EXPECT_EQ(at(out, 19, 0), img.PixelAt(sPoint(3, 1)));
    EXPECT_EQ(at(out, 9, 19), img.PixelAt(sPoint(2, 2)));
    EXPECT_EQ(at(out, 10, 10), img.PixelAt(sPoint(3, 2)));
    // Nothing is drawn outside the target.
    EXPECT_EQ(at(out, 20, 0), Blue);
    EXPECT_EQ(at(out, 0, 20), Blue);
}

TEST(ImageDraw, ShrinkingAveragesAndAlphaBlends)
{
    cImage img(sPoint(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0)
                img.SetPixel(sPoint(float(x), float(y)), sColor(200, 200, 200));
    Canvas c;
    // 4 x 4 into 2 x 2: each output pixel averages a 2 x 2 block of two grey and two black pixels,
    // (200 + 200 + 0 + 0) / 4 = 100.
    img.Draw(c.dc, sRect(sPoint(0, 0), sPoint(2, 2)), false);
    img.SetAlpha(sPoint(0, 0), 0);
    // Drawn 1:1 at (10, 10), so canvas (10, 10) is pixel (0, 0), which is now fully transparent.
    img.Draw(c.dc, sRect(sPoint(10, 10), sPoint(14, 14)), false);
    const wxImage out = c.pixels();
    EXPECT_EQ(at(out, 0, 0), sColor(100, 100, 100));
    EXPECT_EQ(at(out, 1, 1), sColor(100, 100, 100));
    EXPECT_EQ(at(out, 10, 10), Blue);                 // transparent pixel shows the background
    EXPECT_EQ(at(out, 11, 10), sColor(0, 0, 0));      // opaque black
    EXPECT_EQ(at(out, 11, 11), sColor(200, 200, 200));
}

TEST(ImageDraw, SmoothEnlargingMixedScalesAndAreasBeyondTheImage)
{
    cImage img(sPoint(2, 1));
    img.SetPixel(sPoint(1, 0), sColor(200, 100, 40));
    Canvas c;
    // The output centres 0.5, 1.5, 2.5 and 3.5 map to source 0.25, 0.75, 1.25 and 1.75; measured
    // from the pixel centres at 0.5 and 1.5 this gives 0 (clamped), 0.25 * 200 = 50, 0.75 * 200 =
    // 150 and 200 (clamped).
    img.Draw(c.dc, sRect(sPoint(0, 0), sPoint(4, 1)), true);  // linear between pixel centres
    // Four pixels wide, one high: x shrinks by 2, y grows by 4.
    cImage wide(sPoint(4, 1));
    wide.SetPixel(sPoint(0, 0), sColor(100, 0, 0));
    wide.SetPixel(sPoint(3, 0), sColor(0, 0, 60));
    // Pairs of columns are averaged, (100 + 0) / 2 = 50 red and (0 + 60) / 2 = 30 blue, and the
    // single row is repeated as a block 4 pixels high.
    wide.Draw(c.dc, sRect(sPoint(0, 10), sPoint(2, 14)), false);
    // An area reaching left of the image repeats its edge pixel.
    img.DrawArea(c.dc, sRect(sPoint(0, 20), sPoint(3, 21)), sRect(sPoint(-0.5f, 0), sPoint(1, 1)), false);
    const wxImage out = c.pixels();
    EXPECT_EQ(at(out, 0, 0), sColor(0, 0, 0));
    EXPECT_EQ(at(out, 1, 0), sColor(50, 25, 10));
    EXPECT_EQ(at(out, 2, 0), sColor(150, 75, 30));
    EXPECT_EQ(at(out, 3, 0), sColor(200, 100, 40));
    EXPECT_EQ(at(out, 4, 0), Blue);
    for (int y = 10; y < 14; ++y) {
        EXPECT_EQ(at(out, 0, y), sColor(50, 0, 0));
        EXPECT_EQ(at(out, 1, y), sColor(0, 0, 30));
    }
    EXPECT_EQ(at(out, 0, 20), sColor(0, 0, 0));
    EXPECT_EQ(at(out, 1, 20), sColor(0, 0, 0));
    EXPECT_EQ(at(out, 2, 20), sColor(200, 100, 40));
}

TEST(ImageDraw, TransparencyWhenEnlarging)
{
    cImage img(sPoint(2, 2));
    img.SetPixel(sPoint(1, 1), sColor(10, 200, 10));
    img.SetAlpha(sPoint(0, 0), 0);
    Canvas c;
    // 2 x 2 into 8 x 8 gives 4 x 4 blocks: (3, 3) is the transparent pixel (0, 0), (4, 0) the
    // black pixel (1, 0) and (7, 7) the green pixel (1, 1).
    img.Draw(c.dc, sRect(sPoint(0, 0), sPoint(8, 8)), false);
    const wxImage out = c.pixels();
    EXPECT_EQ(at(out, 3, 3), Blue);
    EXPECT_EQ(at(out, 4, 0), sColor(0, 0, 0));
    EXPECT_EQ(at(out, 7, 7), sColor(10, 200, 10));
}

TEST(ImageDraw, TargetsPartlyOffTheDeviceAndDegenerateInputAreSafe)
{
    const cImage img = fixture();
    Canvas c;
    // 200040 wide over 4 columns is 50010 per column: canvas x 0 is offset 100000, column 1, and x
    // 39 is offset 100039, column 2; 30 high over 3 rows is 10 per row, so y 24 is row 2 and y 25
    // is below the target.
    img.Draw(c.dc, sRect(sPoint(-100000, -5), sPoint(100040, 25)), false);  // huge, clipped
    const wxImage out = c.pixels();
    EXPECT_EQ(at(out, 0, 0), img.PixelAt(sPoint(1, 0)));
    EXPECT_EQ(at(out, 39, 24), img.PixelAt(sPoint(2, 2)));
    EXPECT_EQ(at(out, 39, 25), Blue);

    Canvas d;
    // A default image, a zero-width target, a zero-width area and a target beyond the 40 x 30
    // canvas must all leave the canvas blue.
    cImage().Draw(d.dc, sRect(sPoint(0, 0), sPoint(10, 10)), false);
    img.Draw(d.dc, sRect(sPoint(5, 5), sPoint(5, 20)), false);
    img.DrawArea(d.dc, sRect(sPoint(0, 0), sPoint(10, 10)), sRect(sPoint(0.5f, 0.5f), sPoint(0.5f, 1)), false);
    img.Draw(d.dc, sRect(sPoint(50, 50), sPoint(60, 60)), false);
    const wxImage untouched = d.pixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(at(untouched, x, y), Blue) << x << "," << y;
}

TEST(ImageCopies, AreDeepAndKeepTheBaseData)
{
    cImage a = fixture();
    a.SetAlpha(sPoint(1, 1), 9);
    const cImage b(a);
    cImage c;
    c = a;
    const cImage d(static_cast<const cPixelCore&>(a));
    // Changing the source after the three copies shows that none of them shares its pixels.
    a.SetPixel(sPoint(1, 1), sColor(1, 1, 1));
    for (const cImage* img : {&b, static_cast<const cImage*>(&c), &d}) {
        EXPECT_EQ(img->PixelAt(sPoint(1, 1)), fixture().PixelAt(sPoint(1, 1)));
        EXPECT_EQ(img->AlphaAt(sPoint(1, 1)), 9);
    }
    const cImage crop(b, sRect(sPoint(0.25f, 0), sPoint(1, 1)));
    EXPECT_EQ(crop.GetSize(), sPoint(4, 4));
    // The area's left edge, 0.25 of 4 columns, starts the crop at source column 1.
    EXPECT_EQ(crop.PixelAt(sPoint(0, 1)), b.PixelAt(sPoint(1, 1)));
}

TEST(ImageWindow, ShowInWindowOpensAFrame)
{
    const size_t before = wxTopLevelWindows.size();
    fixture().ShowInWindow();
    ASSERT_EQ(wxTopLevelWindows.size(), before + 1);
    // The newest top-level window is taken to be the frame just opened.
    wxWindow* frame = wxTopLevelWindows.GetLast()->GetData();
    EXPECT_TRUE(frame->IsShown());
    frame->Update();
    frame->Destroy();
    // Destroy only schedules a top-level window for deletion; idle processing deletes it, so the
    // frame does not outlive the test.
    wxTheApp->ProcessIdle();
}
