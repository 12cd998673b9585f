/*
 * Exercises cExtractor, which turns paired left and right contour points, given in relative image
 * coordinates, into ribs, a spine of rib midpoints, triangles between neighbouring ribs and a
 * straightened copy of the outline, and then renders a belly image from them. Each test builds an
 * extractor over a small synthetic image, usually of one colour, so that rendered pixels can be
 * compared with that colour. setConture, MoveConturePoint and Undo share one history of outlines,
 * while scaleAll rescales the current outline without touching that history. Drawing is checked
 * through a painter that records each call it receives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "DrawInterfaces.h"
#include "Extractor.h"

namespace {

typedef std::vector<sPoint> Points;

// Every pixel gets c, so any texel a render samples can be compared with that one colour.
cImage filledImage(int w, int h, const sColor& c)
{
    cPixelCore img(sPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(sPoint(x, y), c);
    return cImage(img);
}

// A straight vertical body: ribs from x = l to x = r at the given heights.
void straightBody(const std::vector<float>& ys, float l, float r, Points& left, Points& right)
{
    // Clears the outputs first so the vectors can be reused; rib i runs from (l, ys[i]) to (r,
    // ys[i]).
    left.clear();
    right.clear();
    for (float y : ys) {
        left.emplace_back(l, y);
        right.emplace_back(r, y);
    }
}

// True for an empty list; false at the first NaN or infinite coordinate.
bool allFinite(const Points& pts)
{
    for (const sPoint& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

TEST(Extractor, UndoWalksBackToTheEmptyOutline)
{
    cExtractor ex(filledImage(10, 10, sColor(1, 2, 3)));
    const Points l1 = {{0.1f, 0.1f}, {0.1f, 0.9f}}, r1 = {{0.9f, 0.1f}, {0.9f, 0.9f}};
    const Points l2 = {{0.2f, 0.1f}}, r2 = {{0.8f, 0.1f}};
    const Points l3 = {{0.3f, 0.2f}, {0.3f, 0.5f}, {0.3f, 0.8f}}, r3 = {{0.6f, 0.2f}, {0.6f, 0.5f}, {0.6f, 0.8f}};
    ex.setConture(l1, r1);
    ex.setConture(l2, r2);
    ex.setConture(l3, r3);
    // The counts here fit two triangles per pair of neighbouring ribs: 3 ribs give 2 * (3 - 1) =
    // 4, 2 ribs give 2, and 1 rib gives none.
    EXPECT_EQ(ex.getTriangles().size(), 4u);
    EXPECT_EQ(ex.getStraightTriangles().size(), 4u);

    // Each setConture stored the outline it replaced, so the first Undo brings back the second
    // outline and recomputes its spine and triangles.
    ASSERT_TRUE(ex.Undo());
    EXPECT_EQ(ex.getLTPoints(), l2);
    EXPECT_EQ(ex.getRTPoints(), r2);
    ASSERT_EQ(ex.getSpinePoints().size(), 1u);  // one rib: a spine point, no triangles
    // The spine point is the rib's midpoint: ((0.2 + 0.8) / 2, 0.1).
    EXPECT_EQ(ex.getSpinePoints()[0], sPoint(0.5f, 0.1f));
    EXPECT_TRUE(ex.getTriangles().empty());

    ASSERT_TRUE(ex.Undo());
    EXPECT_EQ(ex.getLTPoints(), l1);
    EXPECT_EQ(ex.getTriangles().size(), 2u);
    ASSERT_TRUE(ex.Undo());
    EXPECT_TRUE(ex.getLTPoints().empty());
    EXPECT_TRUE(ex.getSpinePoints().empty());
    EXPECT_TRUE(ex.getTriangles().empty());
    // With the history empty, Undo reports false and changes nothing.
    EXPECT_FALSE(ex.Undo());
    EXPECT_EQ(ex.getUndoDepth(), 0u);
}

TEST(Extractor, UnevenContoursAreRefused)
{
    cExtractor ex(filledImage(10, 10, sColor()));
    // One left point against two right ones is refused before anything is stored, so there is no
    // history entry and no outline.
    EXPECT_THROW(ex.setConture({{0.1f, 0.1f}, {0.1f, 0.2f}}, {{0.9f, 0.1f}}), std::invalid_argument);
    EXPECT_EQ(ex.getUndoDepth(), 0u);
    EXPECT_TRUE(ex.getLTPoints().empty());
}

TEST(Extractor, AspectSwitchScalesOnlyAtTheOutermostLevel)
{
    // scaleAll keeps a depth counter. Only the step from 0 to 1 scales by (w/m, h/m), and only the
    // step from 1 back to 0 undoes it, where m is the larger side; 200 x 100 gives the factors (1,
    // 0.5).
    cExtractor ex(filledImage(200, 100, sColor()));
    ex.setConture({{0.2f, 0.4f}}, {{0.6f, 0.8f}});
    ex.scaleAll(true);
    ex.scaleAll(true);
    // The depth is now 1, so the outline stays scaled.
    ex.scaleAll(false);
    EXPECT_EQ(ex.getLTPoints()[0], sPoint(0.2f, 0.2f));  // (w/m, h/m) = (1, 0.5)
    // The spine is scaled as well: the rib midpoint (0.4, 0.6) becomes (0.4, 0.3).
    EXPECT_EQ(ex.getSpinePoints()[0], sPoint(0.4f, 0.3f));
    ex.scaleAll(false);
    EXPECT_EQ(ex.getLTPoints()[0], sPoint(0.2f, 0.4f));
    EXPECT_EQ(ex.getScaleDepth(), 0);
    EXPECT_EQ(ex.getUndoDepth(), 1u);  // the history is never scaled
}

TEST(Extractor, ContourPointChoice)
{
    cExtractor ex(filledImage(100, 100, sColor()));
    // Two horizontal ribs at y = 0.25 and y = 0.75 (binary-exact values, so
    // that ties are real ties).
    ex.setConture({{0.25f, 0.25f}, {0.25f, 0.75f}}, {{0.75f, 0.25f}, {0.75f, 0.75f}});

    // Case 1 traced: p is 0.0625 from the rib at y 0.75 and 0.4375 from the rib at y 0.25, so the
    // second rib is taken. Its right end is 0.125 away in x and its left end 0.375, so near gives
    // the right end and far gives the left.
    struct Case {
        const char* name;
        sPoint p;
        bool nearSide;
        sPoint expected;
    } cases[] = {
        {"near end of the nearer rib", {0.625f, 0.6875f}, true, {0.75f, 0.75f}},
        {"far end of the nearer rib", {0.625f, 0.6875f}, false, {0.25f, 0.75f}},
        {"tie between ribs: lower index", {0.375f, 0.5f}, true, {0.25f, 0.25f}},
        {"midway between ends: left, near", {0.5f, 0.375f}, true, {0.25f, 0.25f}},
        {"midway between ends: left, far", {0.5f, 0.375f}, false, {0.25f, 0.25f}},
    };
    // In case 3, p is 0.25 from both ribs and the lower index wins. In cases 4 and 5, p is nearer
    // rib 0 and equally far from both of its ends, and both choices give the left end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sPoint got = ex.GetNextConturePointTo(c.p, c.nearSide);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
    }
}

TEST(Extractor, MoveConturePointIsUndoable)
{
    cExtractor ex(filledImage(100, 100, sColor()));
    const Points l = {{0.2f, 0.2f}, {0.2f, 0.6f}}, r = {{0.8f, 0.2f}, {0.8f, 0.6f}};
    ex.setConture(l, r);
    // (0.75, 0.58) lies nearest the second rib's right end (0.8, 0.6), which moves to (0.9, 0.7).
    // The spine point becomes the midpoint of (0.2, 0.6) and (0.9, 0.7), so x = 0.55.
    EXPECT_TRUE(ex.MoveConturePoint(sPoint(0.75f, 0.58f), sPoint(0.9f, 0.7f)));
    EXPECT_EQ(ex.getRTPoints()[1], sPoint(0.9f, 0.7f));
    EXPECT_EQ(ex.getLTPoints(), l);
    EXPECT_NEAR(ex.getSpinePoints()[1].x, 0.55f, 1e-6f);
    // The move took exactly one history entry, so a single Undo restores the right contour.
    ASSERT_TRUE(ex.Undo());
    EXPECT_EQ(ex.getRTPoints(), r);
}

TEST(Extractor, MoveOnEmptyOutlineThrowsAndKeepsHistory)
{
    cExtractor ex(filledImage(10, 10, sColor()));
    const sPoint p(0.3f, 0.4f);
    // With no ribs, the plain lookup hands back the query point itself, while the iterator form
    // reports that nothing was found.
    EXPECT_EQ(ex.GetNextConturePointTo(p, true), p);
    EXPECT_FALSE(ex.getNextConturePointToWithIterator(p, true).has_value());
    try {
        ex.MoveConturePoint(p, sPoint(0.5f, 0.5f));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The move finds no point to move, throws, and stores no history.
        EXPECT_STREQ(e.what(), "Unexpected Code!");
    }
    EXPECT_EQ(ex.getUndoDepth(), 0u);
}

TEST(Extractor, StraightBodyStaysAsItIs)
{
    // A non-square 50 x 100 source: an already vertical body comes out unchanged to within 1e-5.
    cExtractor ex(filledImage(50, 100, sColor()));
    Points l, r;
    straightBody({0.1f, 0.3f, 0.5f, 0.9f}, 0.2f, 0.8f, l, r);
    ex.setConture(l, r);
    for (std::size_t i = 0; i < l.size(); ++i) {
        EXPECT_NEAR(ex.getStraightLT()[i].x, l[i].x, 1e-5f);
        EXPECT_NEAR(ex.getStraightLT()[i].y, l[i].y, 1e-5f);
        EXPECT_NEAR(ex.getStraightRT()[i].x, r[i].x, 1e-5f);
        EXPECT_NEAR(ex.getStraightRT()[i].y, r[i].y, 1e-5f);
    }
}

TEST(Extractor, BentBodyIsStraightenedAlongItsSpine)
{
    // Square source: aspect space equals relative space.
    cExtractor ex(filledImage(100, 100, sColor()));
    // A spine bending right, then left again.
    const Points spine = {{0.5f, 0.1f}, {0.5f, 0.3f}, {0.6f, 0.5f}, {0.5f, 0.7f}, {0.45f, 0.9f}};
    Points l, r;
    for (const sPoint& s : spine) {
        l.push_back(s - sPoint(0.1f, 0));
        r.push_back(s + sPoint(0.1f, 0));
    }
    ex.setConture(l, r);

    const Points& S = ex.getStraightSpine();
    ASSERT_EQ(S.size(), spine.size());
    // The expected spine runs down x = 0.5 from the first y, each point lower by the arc length so
    // far: at i = 2 that is 0.3 + sqrt(0.1² + 0.2²) ≈ 0.5236.
    float along = spine[0].y;
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (i > 0)
            along += PointPointDistance(spine[i - 1], spine[i]);
        EXPECT_NEAR(S[i].x, spine[0].x, 1e-5f) << i;
        EXPECT_NEAR(S[i].y, along, 1e-5f) << i;
        // Ribs keep their length and stay centred on the spine.
        EXPECT_NEAR(PointPointDistance(ex.getStraightLT()[i], ex.getStraightRT()[i]), 0.2f, 1e-5f);
        const sPoint mid = (ex.getStraightLT()[i] + ex.getStraightRT()[i]) * 0.5f;
        EXPECT_NEAR(mid.x, S[i].x, 1e-5f);
        EXPECT_NEAR(mid.y, S[i].y, 1e-5f);
    }
}

TEST(Extractor, DegenerateSpinesGiveNoNaN)
{
    struct Case {
        const char* name;
        Points left, right;
    } cases[] = {
        {"repeated rib", {{0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.6f}}, {{0.8f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.6f}}},
        {"spine turning back on itself",
         {{0.2f, 0.1f}, {0.2f, 0.5f}, {0.2f, 0.3f}},
         {{0.8f, 0.1f}, {0.8f, 0.5f}, {0.8f, 0.3f}}},
        {"all ribs equal", {{0.3f, 0.3f}, {0.3f, 0.3f}}, {{0.7f, 0.3f}, {0.7f, 0.3f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh extractor per case, so no history carries over. Zero-length spine segments and a
        // spine that reverses must still give finite straightened points and a render of the
        // requested size.
        cExtractor ex(filledImage(60, 90, sColor(200, 100, 50)));
        ex.setConture(c.left, c.right);
        EXPECT_TRUE(allFinite(ex.getStraightLT()));
        EXPECT_TRUE(allFinite(ex.getStraightRT()));
        EXPECT_TRUE(allFinite(ex.getStraightSpine()));
        // Renders without touching memory outside the image (ASan build).
        EXPECT_TRUE(ex.RenderPattern(sPoint(80, 320)));
        EXPECT_EQ(ex.getStomImage().GetSize(), sPoint(80, 320));
    }
}

TEST(Extractor, RenderingPutsContoursOnFirstAndLastColumn)
{
    // Green, with a red stripe around x = 20 and a blue one around x = 80,
    // where the outline's left and right contours run.
    cPixelCore src(sPoint(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            src.SetPixel(sPoint(x, y), x >= 16 && x < 24   ? sColor(255, 0, 0)
                                       : x >= 76 && x < 84 ? sColor(0, 0, 255)
                                                           : sColor(0, 255, 0));
    // Braces are used because cExtractor ex(cImage(src)) would declare a function.
    cExtractor ex{cImage(src)};
    // The contours at x = 0.2 and 0.8 of the 100-pixel source run through the red (16 to 23) and
    // blue (76 to 83) stripes. Belly column 40 lies between them, in the green.
    ex.setConture({{0.2f, 0.1f}, {0.2f, 0.9f}}, {{0.8f, 0.1f}, {0.8f, 0.9f}});
    ASSERT_TRUE(ex.RenderPattern(sPoint(80, 320)));

    const cImage& belly = ex.getStomImage();
    ASSERT_EQ(belly.GetSize(), sPoint(80, 320));
    // Texture colours come through up to the rounding of the barycentric
    // weights (at most 1).
    auto at = [&](int x, int y, const sColor& c) {
        const sColor got = belly.PixelAt(sPoint(x, y));
        EXPECT_TRUE(colorsInRange(got, c, 1)) << x << "," << y << ": " << got;
    };
    for (int y = 0; y < 320; ++y) {
        at(0, y, sColor(255, 0, 0));
        at(40, y, sColor(0, 255, 0));
        // The rasterizer leaves the last column and row; they are filled
        // from their neighbours.
        at(79, y, sColor(0, 0, 255));
    }
}

TEST(Extractor, SlantedFirstRibIsClippedAtTheLowerOfItsEnds)
{
    // The spine is already vertical; the first rib's left end lies higher.
    // The image's top row is the lower (right) end's height, so the whole
    // top of the belly image is covered and nothing stays black.
    cExtractor ex(filledImage(100, 100, sColor(200, 150, 50)));
    ex.setConture({{0.2f, 0.1f}, {0.2f, 0.9f}}, {{0.8f, 0.2f}, {0.8f, 0.9f}});
    ASSERT_TRUE(ex.RenderPattern(sPoint(80, 320)));
    const cImage& belly = ex.getStomImage();
    // Checks every eighth row and every column; ASSERT stops at the first pixel that is off by
    // more than 1.
    for (int y = 0; y < 320; y += 8)
        for (int x = 0; x < 80; ++x) {
            const sColor got = belly.PixelAt(sPoint(x, y));
            ASSERT_TRUE(colorsInRange(got, sColor(200, 150, 50), 1)) << x << "," << y << ": " << got;
        }
}

TEST(Extractor, EmptyOutlineRendersBlack)
{
    cExtractor ex(filledImage(10, 10, sColor(255, 255, 255)));
    // Empty contours are accepted and give no spine and no triangles; rendering still succeeds and
    // leaves every pixel black.
    ex.setConture({}, {});
    EXPECT_TRUE(ex.getSpinePoints().empty());
    EXPECT_TRUE(ex.getTriangles().empty());
    ASSERT_TRUE(ex.RenderPattern(sPoint(8, 12)));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(ex.getStomImage().PixelAt(sPoint(x, y)), sColor(0, 0, 0));
}

TEST(Extractor, SetImageRectKeepsTheOutline)
{
    cExtractor ex(filledImage(100, 50, sColor(5, 5, 5)));
    ex.setConture({{0.2f, 0.1f}}, {{0.8f, 0.1f}});
    // The rectangle from (0, 0) to (0.5, 0.5) of a 100 x 50 source is 50 x 25 pixels, which the
    // margin makes 52 x 27. The outline keeps its relative coordinates.
    EXPECT_TRUE(ex.SetImageRect(sPoint(0, 0), sPoint(0.5f, 0.5f)));
    EXPECT_EQ(ex.getSourceImage().GetSize(), sPoint(52, 27));  // crop margin of two pixels
    EXPECT_EQ(ex.getLTPoints()[0], sPoint(0.2f, 0.1f));
}

// Records what the region draws, call by call.
class RecordingPainter : public IZoomedPainter {
public:
    // One string per call: the kind, the point count, size.x for point sets only, and then the
    // colour.
    std::vector<std::string> calls;

    void DrawRect(const sRect&, Color c) override { calls.push_back("rect " + std::to_string(c)); }
    void DrawLine(const sRect&, Color c) override { calls.push_back("line " + std::to_string(c)); }
    void DrawPointVector(const std::vector<sPoint>& pts, const sPoint& size, Color c) override
    {
        calls.push_back("points " + std::to_string(pts.size()) + " " + std::to_string(size.x) + " " +
                        std::to_string(c));
    }
    void DrawLineVector(const std::vector<sPoint>& pts, Color c) override
    {
        calls.push_back("lines " + std::to_string(pts.size()) + " " + std::to_string(c));
    }
};

TEST(Extractor, DrawsContoursSpineAndRibs)
{
    cExtractor ex(filledImage(10, 10, sColor()));
    ex.setConture({{0.2f, 0.1f}, {0.2f, 0.5f}}, {{0.8f, 0.1f}, {0.8f, 0.5f}});
    RecordingPainter painter;
    // Expected order: two point sets of size 6 for the contours, a two-point line for the spine,
    // the two spine points at size 4.8, and then one two-point line per rib.
    ex.DrawZoomedConture(painter);
    const std::vector<std::string> expected = {
        "points 2 6.000000 5", "points 2 6.000000 4", "lines 2 3", "points 2 4.800000 2", "lines 2 2", "lines 2 2",
    };
    EXPECT_EQ(painter.calls, expected);
}

}  // namespace
