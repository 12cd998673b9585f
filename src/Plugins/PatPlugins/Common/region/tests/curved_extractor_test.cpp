/*
 * Tests CurvedRegionExtractor against a stub species that halves the picture and returns a fixed
 * outline, so every expected value follows from that outline. Most cases build a straight vertical
 * body, call estimateContour, then apply one edit: swapping rib ends, cutting head or tail, adding
 * a rib, or squaring ribs. Each case checks the result and the undo history the edit leaves. Edits
 * that cannot apply must leave the outline and the single undo entry from estimateContour
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CurvedRegionExtractor.h"
#include "SpeciesAlgorithm.h"

namespace {

typedef std::vector<sPoint> Points;

// Halves the picture and hands out a fixed outline.
class StubSpecies : public SpeciesAlgorithm {
public:
    Points left, right;
    int estimated = 0;

    cImage scaleImage(const cImage& image) override
    {
        const sPoint size = image.GetSize();
        // Only the size of this result is checked.
        return cImage(cPixelCore(sPoint(size.x / 2, size.y / 2)));
    }
    ContourPair estimateContour(const cImage&) override
    {
        ++estimated;
        return ContourPair(left, right);
    }
    sPoint getPatternSize() const override { return sPoint(80, 320); }
};

cImage blank(int w, int h)
{
    return cImage(cPixelCore(sPoint(w, h)));
}

// Straight vertical body of n ribs from x = 0.25 to x = 0.75, y = 0.1 + 0.125 i.
void body(std::size_t n, Points& l, Points& r)
{
    l.clear();
    r.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // With n = 6 the ribs lie at y = 0.1, 0.225, 0.35, 0.475, 0.6 and 0.725.
        const float y = 0.1f + 0.125f * i;
        l.emplace_back(0.25f, y);
        r.emplace_back(0.75f, y);
    }
}

struct Fixture {
    std::shared_ptr<StubSpecies> species = std::make_shared<StubSpecies>();
    std::unique_ptr<CurvedRegionExtractor> ex;

    explicit Fixture(std::size_t ribs, int w = 200, int h = 200)
    {
        body(ribs, species->left, species->right);
        ex = std::make_unique<CurvedRegionExtractor>(blank(w, h), species);
        ex->estimateContour();
    }
};

void expectNear(const Points& a, const Points& b, float tol = 1e-6f)
{
    // An ASSERT here only leaves the helper, so the calling test goes on after a size mismatch.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tol) << i;
        EXPECT_NEAR(a[i].y, b[i].y, tol) << i;
    }
}

TEST(CurvedRegionExtractor, UsesTheSpeciesScalingAndOutline)
{
    Fixture f(4);
    // The 200 by 200 blank comes back halved, so the constructor scales through the species.
    EXPECT_EQ(f.ex->getSourceImage().GetSize(), sPoint(100, 100));
    EXPECT_EQ(f.species->estimated, 1);
    EXPECT_EQ(f.ex->getLeftConture(), f.species->left);
    EXPECT_EQ(f.ex->getRightConture(), f.species->right);
    EXPECT_EQ(f.ex->getUndoDepth(), 1u);

    EXPECT_THROW(CurvedRegionExtractor(blank(4, 4), nullptr), std::invalid_argument);
}

TEST(CurvedRegionExtractor, RibsKeepTheirLeftPointLeft)
{
    CurvedRegionExtractor ex(blank(20, 20), std::make_shared<StubSpecies>());
    // The first rib has its left x (0.8) right of its right x (0.2) and is expected swapped. The
    // third rib is already ordered, and the middle one has equal x.
    ex.setConture({{0.8f, 0.1f}, {0.5f, 0.5f}, {0.3f, 0.9f}}, {{0.2f, 0.1f}, {0.5f, 0.6f}, {0.7f, 0.9f}});
    const Points expectedLeft = {{0.2f, 0.1f}, {0.5f, 0.5f}, {0.3f, 0.9f}};
    const Points expectedRight = {{0.8f, 0.1f}, {0.5f, 0.6f}, {0.7f, 0.9f}};
    EXPECT_EQ(ex.getLeftConture(), expectedLeft);  // equal x: no swap
    EXPECT_EQ(ex.getRightConture(), expectedRight);
}

TEST(CurvedRegionExtractor, CutHeadAndTail)
{
    // A horizontal cut between ribs 2 and 3 (the third gap) of six.
    const sLine cut = BuildLine(sPoint(0.0f, 0.4f), sPoint(1.0f, 0.4f));

    Fixture head(6);
    const Points l = head.ex->getLeftConture(), r = head.ex->getRightConture();
    ASSERT_TRUE(head.ex->CutHead(cut));
    // The cut at y = 0.4 lies between rib 2 (y = 0.35) and rib 3 (y = 0.475). The head cut
    // replaces ribs 0 to 2 by one rib on the cut line, from x 0.25 to 0.75.
    Points el = {{0.25f, 0.4f}, l[3], l[4], l[5]}, er = {{0.75f, 0.4f}, r[3], r[4], r[5]};
    expectNear(head.ex->getLeftConture(), el);
    expectNear(head.ex->getRightConture(), er);

    Fixture tail(6);
    ASSERT_TRUE(tail.ex->CutTail(cut));
    // The tail cut keeps ribs 0 to 2 and ends with the same rib on the cut line.
    el = {l[0], l[1], l[2], {0.25f, 0.4f}};
    er = {r[0], r[1], r[2], {0.75f, 0.4f}};
    expectNear(tail.ex->getLeftConture(), el);
    expectNear(tail.ex->getRightConture(), er);

    // Undo brings the whole body back.
    ASSERT_TRUE(tail.ex->Undo());
    EXPECT_EQ(tail.ex->getLeftConture(), l);
}

TEST(CurvedRegionExtractor, MissedCutsChangeNothing)
{
    struct Case {
        const char* name;
        std::size_t ribs;
        sLine cut;
    } cases[] = {
        {"parallel to the body, between the contours", 6, BuildLine(sPoint(0.5f, 0.0f), sPoint(0.5f, 1.0f))},
        {"beyond the tail", 6, BuildLine(sPoint(0.0f, 0.95f), sPoint(1.0f, 0.95f))},
        {"crossing the left contour only", 6, BuildLine(sPoint(0.2f, 0.0f), sPoint(0.3f, 1.0f))},
        {"one rib", 1, BuildLine(sPoint(0.0f, 0.1f), sPoint(1.0f, 0.1f))},
        {"empty outline", 0, BuildLine(sPoint(0.0f, 0.4f), sPoint(1.0f, 0.4f))},
        {"zero-length cut", 6, BuildLine(sPoint(0.3f, 0.4f), sPoint(0.3f, 0.4f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.ribs);
        const Points l = f.ex->getLeftConture();
        // Each cut either misses a contour between ribs or has no two ribs to lie between. Both
        // cut kinds must return false and push no undo entry.
        EXPECT_FALSE(f.ex->CutHead(c.cut));
        EXPECT_FALSE(f.ex->CutTail(c.cut));
        EXPECT_EQ(f.ex->getLeftConture(), l);
        EXPECT_EQ(f.ex->getUndoDepth(), 1u);
    }
}

TEST(CurvedRegionExtractor, AddRibBesideASpineSegment)
{
    // A non-square picture, so that the aspect-space round trip is exercised.
    Fixture f(4, 300, 200);
    const Points l = f.ex->getLeftConture(), r = f.ex->getRightConture();
    // Beside the middle of spine segment 1 (between y = 0.225 and 0.35).
    f.ex->addRib(sPoint(0.4f, 0.3f));
    ASSERT_EQ(f.ex->getLeftConture().size(), 5u);
    EXPECT_EQ(f.ex->getSpinePoints().size(), 5u);
    // A tolerance of 1e-5 absorbs the rounding of the aspect-space round trip, which the untouched
    // ribs are expected not to show.
    EXPECT_NEAR(f.ex->getLeftConture()[2].x, 0.25f, 1e-5f);
    EXPECT_NEAR(f.ex->getLeftConture()[2].y, 0.3f, 1e-5f);
    EXPECT_NEAR(f.ex->getRightConture()[2].x, 0.75f, 1e-5f);
    EXPECT_NEAR(f.ex->getRightConture()[2].y, 0.3f, 1e-5f);
    // The other ribs are untouched, bit for bit.
    EXPECT_EQ(f.ex->getLeftConture()[1], l[1]);
    EXPECT_EQ(f.ex->getLeftConture()[3], l[2]);

    ASSERT_TRUE(f.ex->Undo());
    EXPECT_EQ(f.ex->getLeftConture(), l);
    EXPECT_EQ(f.ex->getRightConture(), r);
}

TEST(CurvedRegionExtractor, AddRibWithoutSpineSegmentChangesNothing)
{
    // No rib or one rib gives no spine segment to place a rib beside.
    for (std::size_t ribs : {0u, 1u}) {
        SCOPED_TRACE(ribs);
        Fixture f(ribs);
        f.ex->addRib(sPoint(0.5f, 0.2f));
        EXPECT_EQ(f.ex->getLeftConture().size(), ribs);
        EXPECT_EQ(f.ex->getUndoDepth(), 1u);
    }
}

TEST(CurvedRegionExtractor, OrthogonalRibs)
{
    // Vertical spine with slanted inner ribs (left end higher than right).
    auto species = std::make_shared<StubSpecies>();
    species->left = {{0.25f, 0.1f}, {0.25f, 0.28f}, {0.25f, 0.48f}, {0.25f, 0.9f}};
    species->right = {{0.75f, 0.1f}, {0.75f, 0.32f}, {0.75f, 0.52f}, {0.75f, 0.9f}};
    CurvedRegionExtractor ex(blank(300, 200), species);
    ex.estimateContour();
    ex.makeOrthogonalRibs();

    const Points& L = ex.getLeftConture();
    const Points& R = ex.getRightConture();
    ASSERT_EQ(L.size(), 4u);
    EXPECT_EQ(L.front(), species->left.front());
    EXPECT_EQ(R.back(), species->right.back());
    for (std::size_t i = 1; i < 3; ++i) {
        // Squared inner ribs are expected level at the mean of the old ends' heights, (0.28 +
        // 0.32) / 2 = 0.30 and 0.50, while the checked outer end points stay.
        EXPECT_NEAR(L[i].y, R[i].y, 1e-5f) << i;  // square to the vertical spine
        EXPECT_NEAR(L[i].y, 0.5f * (species->left[i].y + species->right[i].y), 1e-5f) << i;
    }
    ASSERT_TRUE(ex.Undo());
    EXPECT_EQ(ex.getLeftConture(), species->left);
}

TEST(CurvedRegionExtractor, OrthogonalRibsOnTinyOutlines)
{
    // An empty outline has nothing to square and must push no undo entry.
    Fixture empty(0);
    empty.ex->makeOrthogonalRibs();
    EXPECT_TRUE(empty.ex->getLeftConture().empty());
    EXPECT_EQ(empty.ex->getUndoDepth(), 1u);

    // One rib becomes two equal ribs, which still render.
    Fixture one(1);
    one.ex->makeOrthogonalRibs();
    ASSERT_EQ(one.ex->getLeftConture().size(), 2u);
    EXPECT_EQ(one.ex->getLeftConture()[0], one.ex->getLeftConture()[1]);
    // The stub's pattern size is used here, and the degenerate two-rib outline is expected to
    // render.
    EXPECT_TRUE(one.ex->RenderPattern(sPoint(80, 320)));
}

}  // namespace
