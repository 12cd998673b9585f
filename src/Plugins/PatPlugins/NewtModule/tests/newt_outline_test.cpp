// The outline estimation from an animal mask, the built-in newt script and
// the newt's automatic outline on a generated photograph.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "ContourEstimation.h"
#include "KMSpeciesAlgorithm.h"
#include "NewtScript.h"
#include "script_test_support.h"

using namespace scripttest;

namespace {

typedef std::vector<sPoint> Points;

// Estimation on a mask given by the test; exposes the working lists.
class MaskEstimation : public ContourEstimation_1 {
public:
    // pointCount is passed on unchanged. With the default of 20, the tests expect at most 19 ribs.
    explicit MaskEstimation(const cImage& mask, int pointCount = 20)
        : ContourEstimation_1(pointCount), Given(mask)
    {
    }
    // Stands in for finding the animal in a photograph: whatever picture run() gets, the mask
    // given to the constructor is used, so the tests pass an empty cImage.
    bool locateAnimal(const cImage&, cImage& mask) override
    {
        mask = Given;
        return true;
    }
    // Tests that call single steps such as locateSpine or locatePattern without run() must fill
    // the base's Mask first; this copies the given mask straight into it.
    void useMask() { Mask = Given; }
    const Points& rawLeft() const { return RawLeft; }
    const Points& rawRight() const { return RawRight; }
    const Points& left() const { return Left; }
    // Sets all four working lists at once, so that locatePattern can be tried on hand-made edges
    // without the row scan.
    void setLists(const Points& rawL, const Points& rawR, const Points& l, const Points& r)
    {
        RawLeft = rawL;
        RawRight = rawR;
        Left = l;
        Right = r;
    }

private:
    cImage Given;
};

// Black where `dark` says so, white elsewhere.
cImage mask(int w, int h, const std::function<bool(int, int)>& dark)
{
    // Dark pixels get grey value 0 and all others get 255.
    return greyImage(w, h, [&dark](int x, int y) { return dark(x, y) ? 0 : 255; });
}

bool inEllipse(int x, int y, double cx, double cy, double a, double b)
{
    // Tests the pixel's centre, x + 0.5. For example, with cx 100 and a 50, on the centre row
    // pixel 149 (centre 149.5, 0.99 of a) is inside and pixel 150 is not.
    const double dx = (x + 0.5 - cx) / a, dy = (y + 0.5 - cy) / b;
    return dx * dx + dy * dy <= 1.0;
}

// Builds n points straight down at x, starting at y0 and spaced dy apart. An n of 0 gives an empty
// list.
Points column(float x, int n, float y0 = 0.0f, float dy = 0.01f)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(x, y0 + dy * i);
    return p;
}

// An elongated orange-yellow belly with black blotches, head and tail, on a
// plain grey background.
cImage newtPhotograph(int w, int h, unsigned seed)
{
    // The fixed seed makes the blotch layout, and so every result, repeatable.
    std::mt19937 rng(seed);
    // Blotch centres are drawn in units of the semi-axes: within 0.6 of a across and 0.85 of b
    // along. Radii run from 4 to 10 pixels.
    std::uniform_real_distribution<double> ux(-0.6, 0.6), uy(-0.85, 0.85), ur(4.0, 10.0);
    struct Blotch {
        double x, y, r;
    };
    // The body ellipse is centred, with semi-axes of 0.17 of the width and 0.36 of the height. For
    // 300 x 600 that is 51 by 216 pixels.
    const double cx = w / 2.0, cy = h / 2.0, a = w * 0.17, b = h * 0.36;
    std::vector<Blotch> blotches;
    for (int i = 0; i < 25; ++i)
        blotches.push_back({cx + ux(rng) * a, cy + uy(rng) * b, ur(rng)});
    return colourImage(w, h, [=](int x, int y) {
        const bool body = inEllipse(x, y, cx, cy, a, b);
        // The head is a smaller ellipse centred on the body's top end. The tail is a strip 0.2 a
        // either side of the centre line, running from the centre down to 0.1 h below the body.
        // Only the body carries blotches.
        const bool head = inEllipse(x, y, cx, cy - b, a * 0.6, h * 0.08);
        const bool tail = std::fabs(x - cx) < a * 0.2 && y > cy && y < cy + b + h * 0.1;
        if (!body && !head && !tail)
            return sColor(196, 200, 204);
        if (body)
            for (const Blotch& bl : blotches)
                if (std::hypot(x - bl.x, y - bl.y) < bl.r)
                    return sColor(20, 15, 10);
        return sColor(238, 168, 30);
    });
}

}  // namespace

TEST(OutlineRowScan, RunsMustBeginAndEndInsideTheRow)
{
    // Dark from the left border in every row: no run begins inside a row.
    MaskEstimation border(mask(100, 50, [](int x, int) { return x < 30; }));
    // Every dark run touches the left border, so no row yields a run. Both edges and the raw left
    // list stay empty.
    const ContourPair none = border.run(cImage());
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.second.empty());
    EXPECT_TRUE(border.rawLeft().empty());

    // Nothing dark at all.
    MaskEstimation white(mask(40, 40, [](int, int) { return false; }));
    EXPECT_TRUE(white.run(cImage()).first.empty());

    // Two runs of equal width: the left one.
    MaskEstimation twins(mask(200, 20, [](int x, int) {
        // Runs at pixels 20..39 and 120..139 of 200 have equal width, and the left one must be
        // chosen.
        return (x >= 20 && x < 40) || (x >= 120 && x < 140);
    }));
    twins.useMask();
    // Steps of 0.005 across and 0.01 down. Across 200 pixels, that is one sample per pixel.
    twins.locateSpine(sPoint(0.005f, 0.01f));
    ASSERT_FALSE(twins.rawLeft().empty());
    for (size_t i = 0; i < twins.rawLeft().size(); ++i) {
        // Run ends lie half a sample before the first sample past them.
        EXPECT_NEAR(twins.rawLeft()[i].x, 0.0975f, 0.0051f);
        EXPECT_NEAR(twins.rawRight()[i].x, 0.1975f, 0.0051f);
    }
}

TEST(OutlineRowScan, MasksOfOneOrTwoDarkRowsGiveATinyOrEmptyOutline)
{
    for (int rows : {1, 2}) {
        // A bar 40 pixels wide and one or two rows high, in the middle of a 100 x 100 mask.
        MaskEstimation e(mask(100, 100, [rows](int x, int y) {
            return y >= 50 && y < 50 + rows && x >= 30 && x < 70;
        }));
        const ContourPair outline = e.run(cImage());
        ASSERT_EQ(outline.first.size(), outline.second.size()) << rows;
        // Whatever comes out must keep both edges paired and stay within 19 ribs. A single row
        // must give nothing at all.
        EXPECT_LE(outline.first.size(), 19u) << rows;
        if (rows == 1) {
            EXPECT_TRUE(outline.first.empty());
        }
        for (size_t i = 0; i < outline.first.size(); ++i) {
            EXPECT_LT(outline.first[i].x, outline.second[i].x);
            EXPECT_TRUE(std::isfinite(outline.first[i].y));
        }
    }
}

TEST(OutlineRowScan, RowsThatJumpByHalfThePictureAreSkipped)
{
    // Rows 60..69 hold a run far to the right.
    MaskEstimation jump(mask(100, 100, [](int x, int y) {
        // Ten rows jump from 20..39 to 80..97, a shift of 60 of the 100 pixels, which is more than
        // half the width.
        return y >= 60 && y < 70 ? (x >= 80 && x < 98) : (x >= 20 && x < 40);
    }));
    jump.useMask();
    jump.locateSpine(sPoint(0.005f, 0.01f));
    // With one sample per row there are 100 rows. Dropping the 10 jumping rows leaves about 90,
    // and the range allows a few rows more or fewer at the ends.
    EXPECT_GE(jump.rawLeft().size(), 85u);
    EXPECT_LE(jump.rawLeft().size(), 92u);
    // No kept point, left or right, lies in the right half where the jumping run is.
    for (const sPoint& p : jump.rawLeft())
        EXPECT_LT(p.x, 0.5f);
    for (const sPoint& p : jump.rawRight())
        EXPECT_LT(p.x, 0.5f);
}

TEST(OutlineEdges, StraighteningKeepsStraightEdgesAndDropsOutliersAndDetours)
{
    // Only the list operations are used here, so an empty mask will do.
    MaskEstimation e{cImage()};

    Points vertical = column(0.3f, 100);
    Points slanted;
    for (int i = 0; i < 100; ++i)
        slanted.emplace_back(0.01f * i, 0.2f + 0.005f * i);
    // Points already on a straight line, upright or slanted, come back unchanged.
    for (const Points& straight : {vertical, slanted}) {
        Points p = straight;
        e.straightenLineStrip(p);
        EXPECT_EQ(p, straight);
    }

    // An outlier in the first window of a slanted edge.
    Points outlier = slanted;
    // The fourth point is pushed 0.03 right and up. Only that point is removed, and all others
    // keep their places.
    outlier[3] = outlier[3] + sPoint(0.03f, -0.03f);
    e.straightenLineStrip(outlier);
    Points expected = slanted;
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(outlier, expected);

    // A spike in a strip too short for the first pass: the detours around it
    // go, the ends and the line stay.
    Points spike = column(0.3f, 9);
    // The middle point of nine sticks out to x 0.5.
    spike[4].x = 0.5f;
    e.straightenLineStrip(spike);
    ASSERT_GE(spike.size(), 2u);
    EXPECT_EQ(spike.front(), column(0.3f, 9).front());
    EXPECT_EQ(spike.back(), column(0.3f, 9).back());
    for (const sPoint& p : spike)
        EXPECT_EQ(p.x, 0.3f);

    // Tiny strips stay as they are.
    for (size_t n = 0; n < 4; ++n) {
        Points tiny = column(0.3f, int(n));
        e.straightenLineStrip(tiny);
        EXPECT_EQ(tiny.size(), n);
    }
}

TEST(OutlineEdges, ResamplingByArcLength)
{
    MaskEstimation e{cImage()};
    // Unevenly spaced points on a line of length 1.
    Points p = {sPoint(0.5f, 0.0f), sPoint(0.5f, 0.1f), sPoint(0.5f, 0.15f), sPoint(0.5f, 0.9f),
                sPoint(0.5f, 1.0f)};
    // The strip of length 1 is resampled into 20 points 0.05 apart along it. The start point is
    // not among them, so point k lies at 0.05 (k + 1) and the last point is the end point.
    e.simplifyLineStrip(p);
    ASSERT_EQ(p.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        EXPECT_FLOAT_EQ(p[k].x, 0.5f);
        EXPECT_NEAR(p[k].y, 0.05f * (k + 1), 1e-5f) << k;
    }
    EXPECT_EQ(p.back(), sPoint(0.5f, 1.0f));

    // Along a bend the points keep to the polyline.
    Points bend = {sPoint(0, 0), sPoint(0, 0.5f), sPoint(0.5f, 0.5f)};
    e.simplifyLineStrip(bend);
    ASSERT_EQ(bend.size(), 20u);
    // Point 9 is at arc length 0.5, the corner. Point 14 is at 0.75, halfway along the second leg.
    // Point 19 is at 1.0, its end.
    EXPECT_NEAR(bend[9].y, 0.5f, 1e-5f);
    EXPECT_NEAR(bend[14].x, 0.25f, 1e-5f);
    EXPECT_NEAR(bend[19].x, 0.5f, 1e-5f);

    // Without a segment to walk, nothing changes.
    for (const Points& same : {Points{}, Points{sPoint(0.1f, 0.2f)},
                               Points{sPoint(0.1f, 0.2f), sPoint(0.1f, 0.2f)}}) {
        Points q = same;
        e.simplifyLineStrip(q);
        EXPECT_EQ(q, same);
    }
}

TEST(OutlineRibs, FewerThanThreePairsGiveNoOutline)
{
    MaskEstimation e(mask(100, 100, [](int, int) { return false; }));
    e.useMask();
    // The raw edges are full columns at 0.3 and 0.7; only the number of chosen pairs changes.
    const Points rawL = column(0.3f, 50), rawR = column(0.7f, 50);
    for (int n : {0, 1, 2}) {
        // Pairs are placed at y 0.2 and 0.4 when n is 2, and at 0.2 when n is 1.
        e.setLists(rawL, rawR, column(0.3f, n, 0.2f, 0.2f), column(0.7f, n, 0.2f, 0.2f));
        e.locatePattern();
        EXPECT_TRUE(e.left().empty()) << n;
    }
    // Three pairs give two spine points and two ribs across the raw edges.
    e.setLists(rawL, rawR, column(0.3f, 3, 0.1f, 0.1f), column(0.7f, 3, 0.1f, 0.1f));
    e.locatePattern();
    ASSERT_EQ(e.left().size(), 2u);
    EXPECT_NEAR(e.left()[0].x, 0.3f, 1e-5f);
    EXPECT_NEAR(e.left()[1].y, 0.2f, 1e-5f);
}

TEST(OutlineRibs, EllipticMaskGivesRibsOnItsEdge)
{
    const int w = 200, h = 400;
    const double cx = 100, cy = 200, a = 50, b = 150;
    // An ellipse 100 pixels wide and 300 high, centred in a 200 x 400 mask.
    MaskEstimation e(mask(w, h, [=](int x, int y) { return inEllipse(x, y, cx, cy, a, b); }));
    const ContourPair outline = e.run(cImage());
    ASSERT_EQ(outline.first.size(), outline.second.size());
    EXPECT_GE(outline.first.size(), 15u);
    EXPECT_LE(outline.first.size(), 19u);
    for (size_t i = 0; i < outline.first.size(); ++i) {
        const sPoint l = outline.first[i], r = outline.second[i];
        EXPECT_LT(l.x, r.x);
        for (const sPoint& p : {l, r}) {
            // Relative points are turned back into pixels and then into units of the semi-axes,
            // where 1.0 lies on the ellipse. A tolerance of 0.06 allows about 3 pixels across.
            const double dx = (p.x * w - cx) / a, dy = (p.y * h - cy) / b;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0, 0.06) << i;
        }
        if (i > 0) {
            // Ribs come out from top to bottom.
            EXPECT_GT(l.y, outline.first[i - 1].y);
        }
    }
}

TEST(NewtScript, IsTheShippedText)
{
    const std::string text(NewtScript);
    // The exact length, line count and trailing newline pin down the built-in text, so any edit to
    // it fails here.
    EXPECT_EQ(text.size(), 1771u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 49);
    EXPECT_EQ(text.back(), '\n');
    std::istringstream s(text);
    // Parsing the text must give 15 steps. The first and last steps are checked token by token.
    ImageTransformation t(s);
    ASSERT_EQ(t.stepCount(), 15u);
    EXPECT_EQ(t.stepTokens(0), (ImageTransformation::Tokens{"histeq", "in", "gray"}));
    EXPECT_EQ(t.stepTokens(14), (ImageTransformation::Tokens{"invert", "result", "result"}));
}

TEST(NewtScript, MasksTheCentralBodyBlackOnWhite)
{
    const cImage photo = newtPhotograph(300, 600, 7);
    cImage maskImage;
    // Only the mask step is run, with 20 points.
    KMContourEstimation(20).locateAnimal(photo, maskImage);
    const Rows m = rowsOf(maskImage);
    ASSERT_EQ(m.size(), 600u);
    EXPECT_EQ(valuesOf(m), (std::set<int>{0, 255}));
    // Row 300, column 150 is the body centre. Columns 20 and 280 lie outside the 51-pixel
    // half-width around column 150, and the corner is background.
    EXPECT_EQ(m[300][150], 0);
    EXPECT_EQ(m[0][0], 255);
    EXPECT_EQ(m[300][20], 255);
    EXPECT_EQ(m[300][280], 255);
}

TEST(NewtOutline, FoundOnAGeneratedPhotograph)
{
    KMSpeciesAlgorithm species;
    // The large photograph is scaled to 500 x 1000 first.
    const struct {
        int w, h;
        unsigned seed;
    } photos[] = {{300, 600, 1}, {300, 600, 2}, {600, 1200, 3}};
    for (const auto& ph : photos) {
        const unsigned seed = ph.seed;
        const cImage photo = newtPhotograph(ph.w, ph.h, seed);
        // The photograph is scaled as the species does before estimating.
        const ContourPair outline = species.estimateContour(species.scaleImage(photo));
        ASSERT_EQ(outline.first.size(), outline.second.size());
        EXPECT_GE(outline.first.size(), 10u) << seed;
        float widest = 0.0f;
        EXPECT_LE(outline.first.size(), 19u) << seed;
        for (size_t i = 0; i < outline.first.size(); ++i) {
            const sPoint l = outline.first[i], r = outline.second[i];
            // Left of the middle, right of it, and not beyond the body's
            // half-width of 0.17.
            EXPECT_LT(l.x, 0.5f) << seed << " rib " << i;
            EXPECT_GT(r.x, 0.5f) << seed << " rib " << i;
            // Allows 0.04 of slack beyond the half-width of 0.17 on each side.
            EXPECT_GT(l.x, 0.5f - 0.17f - 0.04f) << seed << " rib " << i;
            EXPECT_LT(r.x, 0.5f + 0.17f + 0.04f) << seed << " rib " << i;
            // Within the animal from the head (0.06) to the tail (0.96).
            EXPECT_GT(l.y, 0.06f);
            EXPECT_LT(l.y, 0.96f);
            widest = std::max(widest, r.x - l.x);
        }
        // The body is 0.34 wide at its middle, and some rib must come within 0.06 of that.
        EXPECT_GT(widest, 0.28f) << seed;
    }
}

TEST(NewtSpecies, ScalesLargePhotographsAndAsksForTheNewtPatternSize)
{
    KMSpeciesAlgorithm species;
    const cImage large = greyImage(600, 1200, [](int x, int) { return x % 256; });
    // 600 x 1200 is reduced to 500 x 1000, keeping the 1:2 shape.
    EXPECT_EQ(species.scaleImage(large).GetSize(), sPoint(500, 1000));
    const cImage narrow = greyImage(499, 2000, [](int, int y) { return y % 256; });
    const cImage kept = species.scaleImage(narrow);
    EXPECT_EQ(kept.GetSize(), sPoint(499, 2000));
    // At 499 wide the picture is kept, even though it is 2000 high, and its pixels are unchanged:
    // row 300 holds 300 mod 256 = 44.
    EXPECT_EQ(kept.PixelAt(sPoint(3, 300)), sColor(44, 44, 44));
    EXPECT_EQ(species.getPatternSize(), sPoint(80, 320));
}
