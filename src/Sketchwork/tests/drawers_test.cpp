/*
 * Checks wxPatternDrawer and wxContourDrawer. The pattern tests fill an 80 x 320 PlainPattern, let
 * the drawer render it, and compare every pixel of a Canvas snapshot with what the pattern bytes
 * predict: red where a byte is set, black elsewhere. The contour test replaces the device context
 * with RecordingPainter and compares the exact sequence of painter calls as text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "canvas.h"
#include "wxContourDrawer.h"
#include "wxPatternDrawer.h"

namespace {

// Bytes set where neighbouring pixels differ, so that any smoothing or
// off-by-one in the scaling shows.
int Speckle(int x, int y)
{
    // Returns 0 or 1. For example it gives 1 at (0, 0), and 0 at (1, 0), where 7 % 5 is 2 and 1 is
    // not a multiple of 3.
    return ((x * 7 + y * 3) % 5 == 0) || (x % 3 == 0 && y % 2 == 0);
}

// Derives from cStomachPattern only, so it takes the drawer's path for patterns that are not
// continuous.
class NotContinuous : public cStomachPattern {
public:
    bool Save(const std::string&) override { return false; }
    bool Load(const std::string&) override { return false; }
    bool SaveAsSize(const std::string&, sPoint) override { return false; }
    std::string GetMetaString(const std::string&) const override { return {}; }
    void SetMetaString(const std::string&, const std::string&) override {}
};

}  // namespace

TEST(PatternDrawer, PatternPixelsBecomeCrispBlocks)
{
    PlainPattern p(sPoint(80, 320));
    p.Fill(Speckle);
    wxPatternDrawer drawer;
    Canvas c(180, 680);
    // The drawer must reset this user scale to 1; otherwise the blit would come out three times
    // larger, which the pixel check below would catch.
    c.dc().SetUserScale(3, 3);
    // The cast selects the overload that takes any cStomachPattern.
    drawer.drawFullPattern(static_cast<const cStomachPattern&>(p), c.dc(), sRect(sPoint(10, 20), sPoint(170, 660)));
    double sx = 0, sy = 0;
    c.dc().GetUserScale(&sx, &sy);
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(sy, 1.0);

    const wxImage img = c.Snapshot();
    int wrong = 0;
    for (int y = 0; y < 680; ++y)
        for (int x = 0; x < 180; ++x) {
            const bool inside = x >= 10 && x < 170 && y >= 20 && y < 660;
            // The 160 x 640 target holds the 80 x 320 pattern twice on each axis, so device (13,
            // 25) shows pattern pixel ((13 - 10) / 2, (25 - 20) / 2) = (1, 2).
            const bool red = inside && Speckle((x - 10) / 2, (y - 20) / 2);
            wrong += red ? !IsColour(img, x, y, 255, 0, 0) : !IsBlack(img, x, y);
        }
    EXPECT_EQ(wrong, 0);

    ASSERT_NE(drawer.GetImage(), nullptr);
    EXPECT_EQ(drawer.GetImage()->GetWidth(), 80);
    EXPECT_EQ(drawer.GetImage()->GetHeight(), 320);
}

TEST(PatternDrawer, OnlyTheVisiblePartOfAHugeTargetIsRendered)
{
    // Each pattern pixel 1000 x 1000 device pixels, placed so that the
    // corner of the pixels (39, 159) to (40, 160) lies at (50, 50) of the DC:
    // the whole target would be 80000 x 320000 pixels.
    PlainPattern p(sPoint(80, 320));
    p.Fill(Speckle);
    wxPatternDrawer drawer;
    p.Draw(drawer);
    Canvas c(100, 100);
    // With x0 = -39950 and y0 = -159950, device (50, 50) shows pattern pixel ((50 + 39950) / 1000,
    // (50 + 159950) / 1000) = (40, 160).
    const int x0 = 50 - 40 * 1000, y0 = 50 - 160 * 1000;
    drawer.blitToDC(c.dc(), sRect(sPoint(float(x0), float(y0)), sPoint(float(x0 + 80000), float(y0 + 320000))));
    const wxImage img = c.Snapshot();
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            wrong += Speckle((x - x0) / 1000, (y - y0) / 1000) ? !IsColour(img, x, y, 255, 0, 0) : !IsBlack(img, x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(IsBlack(img, 60, 40));  // (40, 159) is clear, its neighbours are set
    // (40, 40) shows pattern pixel (39990 / 1000, 159990 / 1000) = (39, 159), where Speckle gives
    // 1 because 39 * 7 + 159 * 3 = 750 is a multiple of 5.
    EXPECT_TRUE(IsColour(img, 40, 40, 255, 0, 0));
}

TEST(PatternDrawer, ComparisonDataAsShadesOfRed)
{
    PlainPattern p(sPoint(80, 320));
    p.Fill([](int x, int y) { return x < 40 || y < 17; });
    wxPatternDrawer drawer;
    p.DrawCmpData(drawer);
    const wxImage* img = drawer.GetImage();
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->GetWidth(), 20);
    ASSERT_EQ(img->GetHeight(), 80);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 80; ++y)
            ASSERT_TRUE(IsColour(*img, x, y, p.CmpDataAt(x, y), 0, 0)) << x << "," << y;
    EXPECT_EQ(img->GetRed(0, 0), 255);
    EXPECT_EQ(img->GetRed(19, 0), 191);  // last cell column: three pixel columns count
    EXPECT_EQ(img->GetRed(19, 79), 0);

    // The comparison data is written directly, so drawing it must show plain red no matter what
    // the pattern computed.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 80; ++y)
            p.CmpDataAt(x, y) = 255;
    Canvas c(40, 160);
    // Each of the 20 x 80 cells becomes 2 x 2 device pixels.
    drawer.drawCmpData(p, c.dc(), sRect(sPoint(0, 0), sPoint(40, 160)));
    const wxImage shown = c.Snapshot();
    int notRed = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 40; ++x)
            notRed += !IsColour(shown, x, y, 255, 0, 0);
    EXPECT_EQ(notRed, 0);
}

TEST(PatternDrawer, OnlyContinuousPatternsCanBeDrawn)
{
    wxPatternDrawer drawer;
    NotContinuous p;
    Canvas c(10, 10);
    try {
        drawer.drawFullPattern(p, c.dc(), sRect(sPoint(0, 0), sPoint(10, 10)));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
    // Nothing rendered yet: blitting draws nothing.
    drawer.blitToDC(c.dc(), sRect(sPoint(0, 0), sPoint(10, 10)));
    EXPECT_EQ(LitCount(c.Snapshot()), 0);
}

TEST(PatternDrawer, StrikingAreasAreWhiteOutlines)
{
    PlainPattern p(sPoint(80, 320));
    p.Fill([](int, int) { return 0; });
    Canvas none(160, 640);
    wxPatternDrawer::drawStrikingAreas(p, none.dc(), sRect(sPoint(0, 0), sPoint(160, 640)));
    EXPECT_EQ(LitCount(none.Snapshot()), 0);

    p.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));
    p.AddStrikingArea(sRect(sPoint(0.25f, 0.125f), sPoint(0.5f, 0.25f)));
    // One pixel larger than the target, so that outline edges at x 160 and y 640 land on the
    // canvas.
    Canvas c(161, 641);
    wxPatternDrawer::drawStrikingAreas(p, c.dc(), sRect(sPoint(0, 0), sPoint(160, 640)));
    const wxImage img = c.Snapshot();
    // One point on each edge of both outlines, which lie at (80, 320)-(160, 640) and (40, 80)-(80,
    // 160).
    for (const wxPoint q : {wxPoint(80, 400), wxPoint(120, 320), wxPoint(160, 500), wxPoint(120, 640),
                            wxPoint(40, 100), wxPoint(60, 80), wxPoint(80, 120), wxPoint(60, 160)})
        EXPECT_TRUE(IsColour(img, q.x, q.y, 255, 255, 255)) << q.x << "," << q.y;
    EXPECT_TRUE(IsBlack(img, 120, 480));
    EXPECT_TRUE(IsBlack(img, 60, 120));
}

namespace {

// Writes each painter call as one line.
class RecordingPainter : public IZoomedPainter {
public:
    std::ostringstream Log;
    void DrawRect(const sRect& r, Color c) override { Log << "rect " << P(r.tl) << P(r.br) << c << "\n"; }
    void DrawLine(const sRect& r, Color c) override { Log << "line " << P(r.tl) << P(r.br) << c << "\n"; }
    void DrawPointVector(const std::vector<sPoint>& pts, const sPoint& size, Color c) override
    {
        Log << "points ";
        for (const sPoint& p : pts)
            Log << P(p);
        Log << P(size) << c << "\n";
    }
    void DrawLineVector(const std::vector<sPoint>& pts, Color c) override
    {
        Log << "lines ";
        for (const sPoint& p : pts)
            Log << P(p);
        Log << c << "\n";
    }

private:
    static std::string P(const sPoint& p)
    {
        std::ostringstream s;
        s << p.x << "," << p.y << " ";
        return s.str();
    }
};

}  // namespace

TEST(ContourDrawer, DrawsRectangleContoursJoinsAndMarks)
{
    // Contour points are relative to the rect, so (0.5, 1) becomes (0.5 + 0.5 * 0.5, 0.25 + 0.5 *
    // 1) = (0.75, 0.75).
    wxContourDrawer drawer(sRect(sPoint(0.5f, 0.25f), sPoint(1, 0.75f)), {{0, 0}, {0.5f, 1}},
                           {{1, 0}, {1, 1}});
    RecordingPainter painter;
    drawer.Draw(painter);
    EXPECT_EQ(painter.Log.str(),
              "rect 0.5,0.25 1,0.75 0\n"
              "lines 0.5,0.25 0.75,0.75 0\n"
              "lines 1,0.25 1,0.75 0\n"
              "lines 0.5,0.25 1,0.25 0\n"
              "lines 0.75,0.75 1,0.75 0\n"
              "points 0.5,0.25 0.75,0.75 6,6 5\n"
              "points 1,0.25 1,0.75 6,6 4\n");

    // Empty contours drop only the two joining lines; the rect, the contour lines and the marks
    // are still requested, with empty lists.
    wxContourDrawer empty(sRect(sPoint(0, 0), sPoint(1, 1)), {}, {});
    RecordingPainter quiet;
    empty.Draw(quiet);
    EXPECT_EQ(quiet.Log.str(), "rect 0,0 1,1 0\nlines 0\nlines 0\npoints 6,6 5\npoints 6,6 4\n");
}
