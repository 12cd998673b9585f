/*
 * Checks the geometry helpers against hand-worked numbers: both normal conventions, projection,
 * ray crossings and their edge rules, turning angles, matrix order, clipping and rectangle
 * helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry.h"

namespace {

// Each coordinate is compared separately within eps.
void ExpectNear(const sPoint& a, const sPoint& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace

TEST(Geometry, TwoNormalConventions)
{
    const sLine l = BuildLine(sPoint(0, 0), sPoint(2, 0));
    // The segment normal is unit length; the ray normal keeps the length of dir.
    ExpectNear(l.Normal, sPoint(0, -1));
    const sRay r = BuildRay(sPoint(0, 0), sPoint(2, 0));
    ExpectNear(r.Normal, sPoint(0, 2));

    const sLine seg = BuildLine(sPoint(0, 0), sPoint(4, 0));
    EXPECT_FLOAT_EQ(PointLineCoords(sPoint(2, -3), seg), 3.0f);
    // The coordinate 3 divided by the segment length 4.
    EXPECT_FLOAT_EQ(PointLineDistance(sPoint(2, -3), seg), 0.75f);
}

TEST(Geometry, ClosestPointOnSegment)
{
    struct Case { sPoint a, b, p, expect; };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {2, 3}, {2, 0}},        // inside
        {{0, 0}, {4, 0}, {-2, 1}, {0, 0}},       // before start
        {{0, 0}, {4, 0}, {9, 1}, {4, 0}},        // past end
        {{1, 1}, {1, 1.0001f}, {5, 5}, {1, 1}},  // squared length <= 1e-7: a point
    };
    for (const auto& c : cases) {
        sLine l;
        l.Start = c.a;
        l.End = c.b;
        ExpectNear(ProjectPointOnLineSegment(c.p, l), c.expect);
        EXPECT_NEAR(PointLineSegmentDistance(c.p, l), PointPointDistance(c.p, c.expect), 1e-5f);
    }
}

TEST(Geometry, RayHitsLine)
{
    const sRay ray = BuildRay(sPoint(0, 0), sPoint(1, 0));  // normal (0, 1)
    sPoint hit(-7, -7);

    // crossing behind the origin still counts
    EXPECT_TRUE(RayHitsLine(ray, BuildLine(sPoint(-5, -1), sPoint(-5, 1)), hit));
    // The segment crosses y = 0 at x = -5, behind the origin.
    ExpectNear(hit, sPoint(-5, 0));

    // Start on the ray's line: only a negative End counts, hit at Start
    hit = sPoint(-7, -7);
    // s0 = 0 and s1 = 2 is no crossing, and hit is left unchanged.
    EXPECT_FALSE(RayHitsLine(ray, BuildLine(sPoint(3, 0), sPoint(3, 2)), hit));
    ExpectNear(hit, sPoint(-7, -7));
    EXPECT_TRUE(RayHitsLine(ray, BuildLine(sPoint(3, 0), sPoint(3, -2)), hit));
    ExpectNear(hit, sPoint(3, 0));

    // no crossing at all
    EXPECT_FALSE(RayHitsLine(ray, BuildLine(sPoint(0, 1), sPoint(5, 2)), hit));
}

TEST(Geometry, RayHitsLineNearlyParallel)
{
    // The segment crosses the ray's line almost along it (|den| < 0.001): the hit is Start.
    const sRay ray = BuildRay(sPoint(0, 0), sPoint(1, 0));
    sPoint hit;
    // s0 = 0.0004 > 0 and s1 < 0 cross; den = -0.0008 is below 0.001 in size and s0 < 0.001, so
    // the hit is Start.
    EXPECT_TRUE(RayHitsLine(ray, BuildLine(sPoint(0, 0.0004f), sPoint(10, -0.0004f)), hit));
    ExpectNear(hit, sPoint(0, 0.0004f));
    // Here s0 = -0.0004, also below 0.001, so again Start.
    EXPECT_TRUE(RayHitsLine(ray, BuildLine(sPoint(7, -0.0004f), sPoint(-3, 0.0004f)), hit));
    ExpectNear(hit, sPoint(7, -0.0004f));
}

TEST(Geometry, RayHitsLineStrip)
{
    const sRay ray = BuildRay(sPoint(0, 0), sPoint(1, 0));
    sPoint hit;
    EXPECT_FALSE(RayHitsLineStrip(ray, {sPoint(1, 1)}, hit));

    const std::vector<sPoint> strip = {{5, -1}, {5, 1}, {2, -1}, {2, 1}};
    ASSERT_TRUE(RayHitsLineStrip(ray, strip, hit));
    // The three segments cross y = 0 at x = 5, 3.5 and 2.
    ExpectNear(hit, sPoint(2, 0));  // the nearest of three hits

    // Equally near hits on both sides of the origin: the earlier segment wins.
    ASSERT_TRUE(RayHitsLineStrip(ray, {{-3, -1}, {-3, 1}, {3, 1}, {3, -1}}, hit));
    // The middle segment lies at y = 1 and does not cross; both other hits are 3 away.
    ExpectNear(hit, sPoint(-3, 0));

    const std::vector<sPoint> far = {{1000, -1}, {1000, 1}};
    // A hit 1000 away is past the 999 sentinel and counts as none.
    EXPECT_FALSE(RayHitsLineStrip(ray, far, hit));
}

TEST(Geometry, AngleBetweenPoints)
{
    EXPECT_NEAR(AngleBetweenPoints(sPoint(0, 0), sPoint(1, 0), sPoint(2, 0)), 0.0f, 1e-3f);
    // v1 = (-1,0) and v2 = (0,1) have a negative cross product, so the plain angle pi / 2 is kept.
    EXPECT_NEAR(AngleBetweenPoints(sPoint(0, 0), sPoint(1, 0), sPoint(1, -1)), 1.5708f, 1e-3f);
    // The cross product is positive here, so 6.283 - 1.5708.
    EXPECT_NEAR(AngleBetweenPoints(sPoint(0, 0), sPoint(1, 0), sPoint(1, 1)), 4.7122f, 1e-3f);
}

TEST(Geometry, MatricesComposeLeftToRight)
{
    const sPoint p(1, 2), t(3, 4), s(2, 10);
    // Translation first: (4,6), then scaled to (8,60); reversed, (2,20) + (3,4) = (5,24).
    ExpectNear(MatTransformCoords(p, MatTranslation(t) * MatScale(s)), sPoint(8, 60));
    ExpectNear(MatTransformCoords(p, MatScale(s) * MatTranslation(t)), sPoint(5, 24));
    const sMatrix rot = MatRotation(sPoint(1, 1), float(M_PI / 2));
    // A quarter turn about (1,1) takes (2,1) to (1,2).
    ExpectNear(MatTransformCoords(sPoint(2, 1), rot), sPoint(1, 2));
    ExpectNear(MatTransformCoords(p, MatIdentity()), p);
}

TEST(Geometry, ClipLineToRectangle)
{
    const sRect r(sPoint(0, 0), sPoint(10, 10));
    sLine c = ClipLineToRectange(BuildLine(sPoint(-5, 5), sPoint(15, 5)), r);
    ExpectNear(c.Start, sPoint(0, 5));
    ExpectNear(c.End, sPoint(10, 5));

    // touching one corner: zero-length line there
    c = ClipLineToRectange(BuildLine(sPoint(-1, 9), sPoint(1, 11)), sRect(sPoint(10, 0), sPoint(0, 10)));
    // u1 and u2 both end at 0.5, the point (0,10); the rectangle's x corners are given swapped.
    ExpectNear(c.Start, sPoint(0, 10));
    ExpectNear(c.End, sPoint(0, 10));

    // wholly outside: zero-length line at the minimum corner
    c = ClipLineToRectange(BuildLine(sPoint(20, 20), sPoint(30, 25)), sRect(sPoint(10, 10), sPoint(0, 0)));
    // The right boundary gives t = -1, below u1 = 0, so the minimum corner (0,0) is returned.
    ExpectNear(c.Start, sPoint(0, 0));
    ExpectNear(c.End, sPoint(0, 0));
}

TEST(Geometry, RectsAndSizes)
{
    ExpectNear(FitVectorIntoRect(sPoint(4, 2), sPoint(2, 2)), sPoint(2, 1));
    sRect r(sPoint(5, 1), sPoint(2, 7));
    // (7 - 1) * (2 - 5) = -18.
    EXPECT_FLOAT_EQ(r.area(), -18.0f);
    ReorderRect(r);
    ExpectNear(r.tl, sPoint(2, 1));
    ExpectNear(r.br, sPoint(5, 7));
    // A rectangle with reversed corners still hits its corner point, bounds included.
    EXPECT_TRUE(PointHitsRect(sPoint(5, 7), sRect(sPoint(5, 7), sPoint(2, 1))));
    EXPECT_FALSE(PointHitsRect(sPoint(5.01f, 7), r));
}
