#include <gtest/gtest.h>

#include <wx/brush.h>
#include <wx/pen.h>

#include "Sketchwork.h"
#include "canvas.h"

namespace {

const sRect Full(sPoint(0, 0), sPoint(100, 100));
const sRect WholePicture(sPoint(0, 0), sPoint(1, 1));

// p0..p4 laid out so that every possible segment between them is told apart
// by its own pixels.
const std::vector<sPoint> Zigzag{{0.1f, 0.1f}, {0.5f, 0.1f}, {0.1f, 0.9f}, {0.5f, 0.9f}, {0.9f, 0.9f}};

}  // namespace

TEST(Sketchwork, LineVectorStartsWithTheFirstSegmentThenSteps)
{
    Canvas c(100, 100);
    Sketchwork::DrawLineVector(Zigzag, c.dc(), Full, *wxWHITE_PEN, 2);
    const wxImage img = c.Snapshot();
    EXPECT_TRUE(IsLit(img, 30, 10));   // p0-p1
    EXPECT_TRUE(IsLit(img, 50, 50));   // p1-p3
    EXPECT_TRUE(IsBlack(img, 70, 90)); // p3-p4: index 5 would be next
    EXPECT_TRUE(IsBlack(img, 30, 90)); // p2-p3
    EXPECT_TRUE(IsBlack(img, 10, 50)); // p0-p2
}

TEST(Sketchwork, ZoomedLineVectorStepsFromTheFirstPoint)
{
    Canvas c(100, 100);
    Sketchwork::DrawZoomedLineVector(Zigzag, c.dc(), Full, WholePicture, *wxWHITE_PEN, 2);
    const wxImage img = c.Snapshot();
    EXPECT_TRUE(IsLit(img, 10, 50));   // p0-p2
    EXPECT_TRUE(IsLit(img, 70, 90));   // p2-p4 (through p3's row)
    EXPECT_TRUE(IsBlack(img, 30, 10)); // p0-p1
    EXPECT_TRUE(IsBlack(img, 50, 50)); // p1-p3
}

TEST(Sketchwork, ZoomedLineVectorWithoutASegmentOnlySetsThePen)
{
    const wxPen pen(wxColour(1, 2, 3), 1, wxPENSTYLE_SOLID);
    const struct {
        std::vector<sPoint> points;
        int step;
    } cases[] = {{{}, 1}, {{{0.5f, 0.5f}}, 1}, {Zigzag, 5}, {Zigzag, 7}};
    for (const auto& k : cases) {
        Canvas c(100, 100);
        Sketchwork::DrawZoomedLineVector(k.points, c.dc(), Full, WholePicture, pen, k.step);
        EXPECT_EQ(c.dc().GetPen().GetColour(), pen.GetColour());
        EXPECT_EQ(LitCount(c.Snapshot()), 0) << k.points.size() << " points, step " << k.step;
    }
}

TEST(Sketchwork, ZoomedLineIsClippedToTheZoomRectangle)
{
    Canvas c(100, 100);
    const sRect zoom(sPoint(0, 0), sPoint(0.5f, 0.5f));
    // Half inside: reaches the right border of the screen rectangle.
    Sketchwork::DrawZoomedLineVector({{0.25f, 0.25f}, {1.0f, 0.25f}}, c.dc(), Full, zoom, *wxWHITE_PEN, 1);
    wxImage img = c.Snapshot();
    EXPECT_TRUE(IsLit(img, 50, 50));
    EXPECT_TRUE(IsLit(img, 98, 50));
    EXPECT_TRUE(IsBlack(img, 48, 50));

    // Wholly outside: not even a dot at the zoom's corner.
    Canvas d(100, 100);
    Sketchwork::DrawZoomedLineVector({{0.6f, 0.6f}, {0.9f, 0.7f}}, d.dc(), Full, zoom, *wxWHITE_PEN, 1);
    EXPECT_EQ(LitCount(d.Snapshot()), 0);

    // A zoom without extent draws nothing rather than dividing by zero.
    Canvas e(100, 100);
    const sRect flat(sPoint(0.2f, 0.2f), sPoint(0.6f, 0.2f));
    Sketchwork::DrawZoomedLineVector({{0, 0.2f}, {1, 0.2f}}, e.dc(), Full, flat, *wxWHITE_PEN, 1);
    Sketchwork::DrawZoomedPointVector({{0.3f, 0.2f}}, e.dc(), Full, flat, sPoint(4, 4), *wxWHITE_BRUSH);
    EXPECT_EQ(LitCount(e.Snapshot()), 0);
}

TEST(Sketchwork, ZoomedRectangleOutlinesThroughTheZoom)
{
    Canvas c(100, 100);
    const sRect zoom(sPoint(0.5f, 0.5f), sPoint(1, 1));
    Sketchwork::DrawZoomedRectangle(sRect(sPoint(0.625f, 0.625f), sPoint(0.75f, 0.875f)), c.dc(), Full,
                                    zoom, *wxWHITE_PEN);
    const wxImage img = c.Snapshot();
    // Corners map to (25, 25) and (50, 75).
    for (const wxPoint p : {wxPoint(37, 25), wxPoint(37, 75), wxPoint(25, 50), wxPoint(50, 50)})
        EXPECT_TRUE(IsLit(img, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(IsBlack(img, 37, 50));
    EXPECT_TRUE(IsBlack(img, 10, 10));
}

TEST(Sketchwork, PointMarksAreCentredBlocksOfTheGivenSize)
{
    Canvas c(100, 100);
    c.dc().SetPen(*wxRED_PEN);
    Sketchwork::DrawPointVector({{0.5f, 0.5f}, {0.2f, 0.2f}}, c.dc(), Full, sPoint(6, 6), *wxRED_BRUSH);
    wxImage img = c.Snapshot();
    // The mark covers 47..52 in both directions (its corners are rounded off
    // by the pen's join).
    EXPECT_TRUE(IsColour(img, 47, 50, 255, 0, 0));
    EXPECT_TRUE(IsColour(img, 52, 50, 255, 0, 0));
    EXPECT_TRUE(IsColour(img, 50, 47, 255, 0, 0));
    EXPECT_TRUE(IsColour(img, 50, 52, 255, 0, 0));
    EXPECT_TRUE(IsBlack(img, 46, 50));
    EXPECT_TRUE(IsBlack(img, 53, 50));
    EXPECT_TRUE(IsBlack(img, 50, 46));
    EXPECT_TRUE(IsBlack(img, 50, 53));
    EXPECT_TRUE(IsColour(img, 20, 20, 255, 0, 0));
    EXPECT_EQ(LitCount(img), 2 * 36);  // two whole 6 x 6 marks, nothing else

    // Zoomed: (0.75, 0.75) in the zoom (0.5,0.5)-(1,1) lands at (50, 50); the
    // point outside the zoom is left out; the border counts as inside.
    Canvas z(100, 100);
    z.dc().SetPen(*wxRED_PEN);
    const sRect zoom(sPoint(0.5f, 0.5f), sPoint(1, 1));
    Sketchwork::DrawZoomedPointVector({{0.75f, 0.75f}, {0.2f, 0.2f}, {0.5f, 1.0f}}, z.dc(), Full, zoom,
                                      sPoint(6, 6), *wxRED_BRUSH);
    img = z.Snapshot();
    EXPECT_TRUE(IsColour(img, 47, 50, 255, 0, 0));
    EXPECT_TRUE(IsColour(img, 52, 50, 255, 0, 0));
    EXPECT_TRUE(IsBlack(img, 46, 50));
    EXPECT_TRUE(IsColour(img, 1, 98, 255, 0, 0));  // (0.5, 1.0) at the corner (0, 100)
}

TEST(Sketchwork, TrianglesAreFilled)
{
    Canvas c(100, 100);
    const sTriangle t{{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}}};
    Sketchwork::DrawTriangleVector({t}, c.dc(), Full, *wxGREEN_PEN, *wxGREEN_BRUSH);
    const wxImage img = c.Snapshot();
    EXPECT_TRUE(IsColour(img, 30, 30, 0, 255, 0));
    EXPECT_TRUE(IsColour(img, 15, 80, 0, 255, 0));
    EXPECT_TRUE(IsBlack(img, 70, 70));

    Canvas e(10, 10);
    Sketchwork::DrawTriangleVector({}, e.dc(), Full, *wxGREEN_PEN, *wxGREEN_BRUSH);
    EXPECT_EQ(e.dc().GetPen().GetColour(), wxGREEN_PEN->GetColour());
    EXPECT_EQ(e.dc().GetBrush().GetColour(), wxGREEN_BRUSH->GetColour());
}
