// The turned rectangle's geometry and mouse handling, and what its painter
// draws, checked headless against a recording painter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TurnedRect.h"
#include "interaction_fakes.h"

namespace {

// A float approximation, adequate for the 2e-4 radian tolerance used for turns.
const float Pi = 3.14159265f;

// The rectangle (0.2, 0.2)-(0.6, 0.5) on a 1000 x 800 picture: centre
// (400, 280), size (400, 240).
TurnedRect spanned(sPoint from = sPoint(0.2f, 0.2f), sPoint to = sPoint(0.6f, 0.5f))
{
    // The picture size must be set before SetRect so that the relative rectangle can be converted
    // to pixels.
    TurnedRect r;
    r.setImgSize(sPoint(1000, 800));
    r.SetRect(sRect(from, to));
    return r;
}

// Converts pixels on the 1000 x 800 test picture to relative coordinates; for example, (600, 400)
// becomes (0.6, 0.5).
sPoint rel(float x, float y)
{
    return sPoint(x / 1000.0f, y / 800.0f);
}

void expectNear(const sPoint& p, const sPoint& q, float tolerance = 1e-3f)
{
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
}

}  // namespace

TEST(TurnedRect, DragSpansTheRectangleAndUpwardsTurnsItHalfRound)
{
    const TurnedRect down = spanned();
    expectNear(down.GetPos(), sPoint(400, 280));
    expectNear(down.GetSize(), sPoint(400, 240));
    // A drag down and to the right gives no turn, and the corners run clockwise from the top left.
    EXPECT_EQ(down.GetRotation(), 0.0f);
    const std::vector<sPoint> corners = {sPoint(200, 160), sPoint(600, 160), sPoint(600, 400), sPoint(200, 400)};
    for (int i = 0; i < 4; ++i)
        expectNear(down.GetCornerPoints()[i], corners[i]);

    const TurnedRect up = spanned(sPoint(0.6f, 0.5f), sPoint(0.2f, 0.2f));
    expectNear(up.GetPos(), sPoint(400, 280));
    expectNear(up.GetSize(), sPoint(400, 240));
    // The reversed drag is compared exactly with the float value 3.1415925f, not within a
    // tolerance.
    EXPECT_EQ(up.GetRotation(), 3.1415925f);
    // Its top-left corner is the lower right one on the screen, where the
    // drag began.
    expectNear(up.GetTopLeft(), sPoint(600, 400));
    // Contour points are relative, so the first one is the drag's start (600, 400) / (1000, 800).
    expectNear(up.getConturePoints()[0], sPoint(0.6f, 0.5f), 1e-6f);
}

TEST(TurnedRect, DragsResizeMoveOrTurnByWhereTheyStart)
{
    // Press and release are given in pixels and converted with rel; handled is HandleMouse's
    // result.
    struct Case {
        const char* what;
        sPoint press, release;  // pixels
        bool handled;
        sPoint centre, size;
        float turn;
    };
    // A midpoint drag keeps the centre and sets that extent to twice the release's distance from
    // the centre: the right case releases at x 705, 305 px from x 400, which gives a width of 610.
    // An inside drag moves the centre by release minus press, for example (12, 31). A corner drag
    // turns by the angle between the centre-to-press and centre-to-release vectors: (-200, -120)
    // to (-120, 200) has a dot product of 0 and a negative cross product, which gives -Pi/2.
    const Case cases[] = {
        {"right midpoint, 5 px off", {605, 280}, {705, 280}, true, {400, 280}, {610, 240}, 0.0f},
        {"left midpoint", {197, 283}, {150, 290}, true, {400, 280}, {500, 240}, 0.0f},
        {"bottom midpoint", {400, 404}, {420, 430}, true, {400, 280}, {400, 300}, 0.0f},
        {"top midpoint shrinks", {402, 160}, {402, 250}, true, {400, 280}, {400, 60}, 0.0f},
        {"inside, away from the marks", {350, 300}, {362, 331}, true, {412, 311}, {400, 240}, 0.0f},
        {"on the border counts as inside", {300, 160}, {310, 170}, true, {410, 290}, {400, 240}, 0.0f},
        {"outside", {900, 700}, {100, 100}, false, {400, 280}, {400, 240}, 0.0f},
        // Corner (600, 400) is (200, 120) from the centre; a quarter turn
        // towards growing y takes it to (-120, 200).
        {"corner, quarter turn", {600, 400}, {280, 480}, true, {400, 280}, {400, 240}, Pi / 2.0f},
        {"corner, back a quarter", {200, 160}, {280, 480}, true, {400, 280}, {400, 240}, -Pi / 2.0f},
        {"corner released at the centre", {200, 160}, {400, 280}, true, {400, 280}, {400, 240}, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh rectangle, so the cases do not affect one another.
        TurnedRect r = spanned();
        EXPECT_EQ(r.HandleMouse(rel(c.press.x, c.press.y), rel(c.release.x, c.release.y)), c.handled) << c.what;
        expectNear(r.GetPos(), c.centre, 0.01f);
        expectNear(r.GetSize(), c.size, 0.01f);
        EXPECT_NEAR(r.GetRotation(), c.turn, 2e-4f) << c.what;
    }
}

TEST(TurnedRect, PressOnACornerWithoutMovingTurnsAlmostNothing)
{
    // The angle's constants and float rounding leave a few 0.0001 radians.
    TurnedRect r = spanned();
    // Press and release on the same corner still count as handled.
    ASSERT_TRUE(r.HandleMouse(rel(600, 400), rel(600, 400)));
    EXPECT_NEAR(r.GetRotation(), 0.0f, 5e-4f);
    expectNear(r.GetSize(), sPoint(400, 240));
}

TEST(TurnedRect, FlatAndPointRectanglesStayFinite)
{
    // Height 0: its side midpoints are corners, its top midpoint the centre;
    // a drag from beside the centre sets the height.
    TurnedRect flat = spanned(sPoint(0.2f, 0.3f), sPoint(0.6f, 0.3f));
    expectNear(flat.GetSize(), sPoint(400, 0));
    // The press lies 3 px above the centre, which is also the top midpoint; the release lies 60 px
    // below the centre, so the height becomes 2 x 60 = 120.
    EXPECT_TRUE(flat.HandleMouse(rel(400, 243), rel(400, 300)));
    expectNear(flat.GetSize(), sPoint(400, 120));
    EXPECT_EQ(flat.GetRotation(), 0.0f);

    // Every grab point of a point lies on its centre: a turn without angle.
    TurnedRect point = spanned(sPoint(0.5f, 0.5f), sPoint(0.5f, 0.5f));
    // The press on the centre is handled, yet the angle and the zero size stay unchanged.
    EXPECT_TRUE(point.HandleMouse(rel(500, 400), rel(600, 450)));
    EXPECT_EQ(point.GetRotation(), 0.0f);
    EXPECT_EQ(point.GetSize(), sPoint(0, 0));
}

TEST(TurnedRect, InsideTestAndGrabPoints)
{
    const TurnedRect r = spanned();
    EXPECT_TRUE(r.IsInside(sPoint(400, 280)));
    // The border counts as inside: the corner (600, 400) is inside, while x 601 and y 159 are just
    // outside.
    EXPECT_TRUE(r.IsInside(sPoint(600, 400)));
    EXPECT_FALSE(r.IsInside(sPoint(601, 300)));
    EXPECT_FALSE(r.IsInside(sPoint(300, 159)));

    TurnedRect turned = r;
    // After the quarter turn the rectangle spans x 280..520 and y 80..480, so (400, 470) is inside
    // and (560, 280) is not.
    turned.HandleMouse(rel(600, 400), rel(280, 480));  // a quarter turn: 240 wide, 400 high
    EXPECT_TRUE(turned.IsInside(sPoint(400, 470)));
    EXPECT_FALSE(turned.IsInside(sPoint(560, 280)));

    // The grab order is the corners top-left, top-right, bottom-left, bottom-right, then the
    // midpoints left, top, right, bottom; this corner order differs from the clockwise order of
    // GetCornerPoints.
    const std::vector<sPoint> grabs = {sPoint(200, 160), sPoint(600, 160), sPoint(200, 400), sPoint(600, 400),
                                       sPoint(200, 280), sPoint(400, 160), sPoint(600, 280), sPoint(400, 400)};
    ASSERT_EQ(r.GetGrabPoints().size(), grabs.size());
    for (std::size_t i = 0; i < grabs.size(); ++i)
        expectNear(r.GetGrabPoints()[i], grabs[i]);
    // (607, 287) is about 9.9 px from the right midpoint, so that point is returned in relative
    // coordinates; (611, 280) is 11 px away, and (0, 0) means no grab point.
    expectNear(r.GetClosestGrabPointTo(rel(607, 287)), rel(600, 280), 1e-6f);
    EXPECT_EQ(r.GetClosestGrabPointTo(rel(611, 280)), sPoint(0, 0)) << "beyond 10 px";

    // Exactly 8 pixels from all four midpoints: the left one, first in the
    // order, wins.
    TurnedRect small;
    small.setImgSize(sPoint(1024, 1024));
    small.SetRect(sRect(sPoint(96, 96) / 1024.0f, sPoint(112, 112) / 1024.0f));
    EXPECT_EQ(small.GetClosestGrabPointTo(sPoint(104, 104) / 1024.0f), sPoint(96, 104) / 1024.0f);
}

TEST(TurnedRect, EmptyRectangleContainsNothingAndConvertsNothingWithoutPicture)
{
    TurnedRect fresh;
    // Without a picture size, conversions and grab lookups return (0, 0) and no drag is handled.
    EXPECT_EQ(fresh.ScaleToRel(sPoint(5, 5)), sPoint(0, 0));
    EXPECT_EQ(fresh.GetClosestGrabPointTo(sPoint(0.5f, 0.5f)), sPoint(0, 0));
    EXPECT_FALSE(fresh.IsInside(sPoint(0, 0)));
    EXPECT_FALSE(fresh.HandleMouse(sPoint(0.5f, 0.5f), sPoint(0.6f, 0.6f)));

    const TurnedRect point = spanned(sPoint(0.5f, 0.5f), sPoint(0.5f, 0.5f));
    EXPECT_EQ(point.GetSize(), sPoint(0, 0));
    // A zero-size rectangle does not contain even its own centre, and the painter draws nothing
    // for it or for an empty one.
    EXPECT_FALSE(point.IsInside(point.GetPos()));

    RecordingPainter painter;
    TurnedRectPainter(painter).Draw(point, sPoint(0.5f, 0.5f));
    TurnedRectPainter(painter).DrawRect(fresh);
    EXPECT_TRUE(painter.calls.empty());
}

TEST(TurnedRectPainter, DrawsOutlineMarksOrientationAndTheGrabPointUnderThePointer)
{
    const TurnedRect r = spanned();
    RecordingPainter painter;
    TurnedRectPainter(painter).Draw(r, rel(205, 163));

    // Drawing order: a red closed outline of five points with the first corner repeated, green
    // corners, black midpoints, a white orientation line, and finally a white mark on the grab
    // point under the pointer, here the top-left corner about 5.8 px from (205, 163).
    ASSERT_EQ(painter.calls.size(), 5u);
    const std::vector<sPoint> outline = {rel(200, 160), rel(600, 160), rel(600, 400), rel(200, 400), rel(200, 160)};
    EXPECT_EQ(painter.calls[0].op, "polyline");
    EXPECT_EQ(painter.calls[0].color, IZoomedPainter::Red);
    ASSERT_EQ(painter.calls[0].points.size(), 5u);
    for (std::size_t i = 0; i < outline.size(); ++i)
        expectNear(painter.calls[0].points[i], outline[i], 1e-6f);

    EXPECT_EQ(painter.calls[1].op, "points");
    EXPECT_EQ(painter.calls[1].color, IZoomedPainter::Green);
    EXPECT_EQ(painter.calls[1].points.size(), 4u);
    EXPECT_EQ(painter.calls[2].op, "points");
    EXPECT_EQ(painter.calls[2].color, IZoomedPainter::Black);
    ASSERT_EQ(painter.calls[2].points.size(), 4u);
    expectNear(painter.calls[2].points[1], rel(400, 160), 1e-6f);

    // From the centre through the top edge, half the half-height beyond it.
    EXPECT_EQ(painter.calls[3].op, "line");
    EXPECT_EQ(painter.calls[3].color, IZoomedPainter::White);
    expectNear(painter.calls[3].points[0], rel(400, 280), 1e-6f);
    expectNear(painter.calls[3].points[1], rel(400, 100), 1e-6f);

    EXPECT_EQ(painter.calls[4].op, "points");
    EXPECT_EQ(painter.calls[4].color, IZoomedPainter::White);
    ASSERT_EQ(painter.calls[4].points.size(), 1u);
    expectNear(painter.calls[4].points[0], rel(200, 160), 1e-6f);

    RecordingPainter away;
    // The centre is 120 px from the nearest grab point, so the fifth call is absent.
    TurnedRectPainter(away).Draw(r, rel(400, 280));
    EXPECT_EQ(away.calls.size(), 4u) << "no grab point under the pointer";
}
