/*
 * Tests simrender's software rasterizer, which draws onto a cPixelCore surface in normalised
 * coordinates from -1 to 1. Between Begin and End, colour and texture-coordinate state is set per
 * vertex, and every third vertex added draws a triangle at once, with colours interpolated by
 * barycentric weights. The tests mark untouched pixels with kOld and count what changed.
 * Coordinate mappings, the view Geometry, toColor and point output are checked at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>

#include "PixelCore.h"
#include "SimRender.h"

namespace {

using simrender::Rasterizer;

cPixelCore filled(int w, int h, const sColor& c)
{
    cPixelCore img(sPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(sPoint(x, y), c);
    return img;
}

// The two triangles of the full normalised square, as the region model
// orders them (left edge, right edge).
void drawFullSquare(Rasterizer& r)
{
    // Two triangles share the diagonal from (-1, 1) to (1, -1) and together cover the square.
    const sPoint corners[6] = {{-1, -1}, {-1, 1}, {1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const sPoint& p : corners)
        r.AddVertex(p);
}

// Interpolated colours are exact only up to rounding of the barycentric
// weights, hence the tolerance of 1.
int countPixels(const cPixelCore& img, const sColor& c)
{
    int n = 0;
    const sPoint size = img.GetSize();
    // Adds the bool from colorsInRange, 0 or 1 per pixel.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            n += colorsInRange(img.PixelAt(sPoint(x, y)), c, 1);
    return n;
}

// Marks pixels the rasterizer must leave alone.
const sColor kOld(9, 9, 9);
const sColor kGreen(0, 255, 0);

TEST(Rasterizer, FullSquareLeavesLastRowAndColumnUntouched)
{
    cPixelCore surface = filled(8, 6, kOld);
    Rasterizer r(&surface);
    r.Disable(Rasterizer::TEXTURE);
    // The test expects kOld in the last row and column, not this blue, so Clear leaves them
    // unwritten.
    r.Clear(sColor(0, 0, 255));
    r.Begin();
    r.AddColor(kGreen);
    drawFullSquare(r);
    r.End();

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const sColor c = surface.PixelAt(sPoint(x, y));
            // On 8 x 6, the square covers columns 0 to 6 and rows 0 to 4.
            if (x == 7 || y == 5)
                EXPECT_EQ(c, kOld) << x << "," << y;
            else  // no seam along the shared diagonal either
                EXPECT_TRUE(colorsInRange(c, kGreen, 1)) << x << "," << y << ": " << c;
        }
}

TEST(Rasterizer, VertexColourModulatesTexture)
{
    const sColor texColour(10, 200, 30);
    const cPixelCore texture = filled(4, 4, texColour);

    struct Case {
        const char* name;
        bool addBlack;
        bool colourOn;
        sColor expected;
    } cases[] = {
        {"white vertices show the texture", false, true, texColour},
        {"black vertices draw black", true, true, sColor(0, 0, 0)},
        {"colour off shows the texture again", true, false, texColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPixelCore surface = filled(10, 10, kOld);
        Rasterizer r(&surface);
        r.SetTexture(&texture);
        if (!c.colourOn)
            r.Disable(Rasterizer::COLOR);
        r.Begin();
        // Without AddColor the vertex colour acts as white and leaves the texture as it is. Black
        // multiplies it to black unless COLOR is disabled.
        if (c.addBlack)
            r.AddColor(sColor(0, 0, 0));
        drawFullSquare(r);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const sColor got = surface.PixelAt(sPoint(x, y));
                // Barycentric weights sum to 1 only up to rounding.
                EXPECT_TRUE(colorsInRange(got, c.expected, 1)) << x << "," << y << ": " << got;
            }
    }
}

TEST(Rasterizer, SamplesTextureAtInterpolatedCoordinates)
{
    // Left half red, right half blue; the texture coordinates mirror it.
    cPixelCore texture = filled(4, 4, sColor(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            texture.SetPixel(sPoint(x, y), sColor(0, 0, 255));

    cPixelCore surface(sPoint(20, 20));
    Rasterizer r(&surface);
    r.SetTexture(&texture);
    r.Begin();
    const sPoint v[6] = {{-1, -1}, {-1, 1}, {1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const sPoint& p : v) {
        // u = 1 - (x + 1) / 2 mirrors the texture. Surface x 2 is -0.8 normalised, giving u 0.9 in
        // the blue right half; x 16 is 0.6, giving u 0.2 in the red half.
        r.AddTexCoord(sPoint(1.0f - (p.x + 1) / 2, (p.y + 1) / 2));
        r.AddVertex(p);
    }
    EXPECT_EQ(surface.PixelAt(sPoint(2, 10)), sColor(0, 0, 255));
    EXPECT_EQ(surface.PixelAt(sPoint(16, 10)), sColor(255, 0, 0));
}

TEST(Rasterizer, IncompleteAndDegenerateTrianglesDrawNothing)
{
    struct Case {
        const char* name;
        std::vector<sPoint> before;  // vertices, then End + Begin
        std::vector<sPoint> after;
    } cases[] = {
        {"collinear", {{-1, -1}, {0, 0}, {1, 1}}, {}},
        {"two vertices dropped by Begin", {{-1, -1}, {-1, 1}}, {{1, -1}}},
        {"non-finite corner", {{-1, -1}, {-1, std::numeric_limits<float>::quiet_NaN()}, {1, -1}}, {}},
        {"infinite corner", {{-1, -1}, {-1, std::numeric_limits<float>::infinity()}, {1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPixelCore surface = filled(8, 8, kOld);
        Rasterizer r(&surface);
        r.Disable(Rasterizer::TEXTURE);
        r.AddColor(kGreen);
        // A Begin after End drops vertices not yet used, so the single vertex after it cannot
        // complete the two before. Collinear or non-finite corners draw nothing.
        r.Begin();
        for (const sPoint& p : c.before)
            r.AddVertex(p);
        r.End();
        r.Begin();
        for (const sPoint& p : c.after)
            r.AddVertex(p);
        EXPECT_EQ(countPixels(surface, kOld), 64);
    }
}

TEST(Rasterizer, FourthVertexStartsNewTriangle)
{
    cPixelCore surface = filled(8, 8, kOld);
    Rasterizer r(&surface);
    r.Disable(Rasterizer::TEXTURE);
    r.AddColor(kGreen);
    r.Begin();
    drawFullSquare(r);  // vertices 1-3 and 4-6: two triangles
    // The triangles draw as each third vertex arrives, before any End: 7 x 7 = 49 pixels, with the
    // last row and column excluded.
    EXPECT_EQ(countPixels(surface, kGreen), 49);

    cPixelCore second = filled(8, 8, kOld);
    Rasterizer r2(&second);
    r2.Disable(Rasterizer::TEXTURE);
    r2.AddColor(kGreen);
    r2.Begin();
    const sPoint v[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const sPoint& p : v)
        r2.AddVertex(p);  // the fourth waits for two more
    // Only the first triangle has been drawn, so some but not all of the 49 pixels are green.
    const int afterFirst = countPixels(second, kGreen);
    EXPECT_GT(afterFirst, 0);
    EXPECT_LT(afterFirst, 49);
}

TEST(Rasterizer, TriangleOutsideSurfaceIsClipped)
{
    cPixelCore surface = filled(6, 6, kOld);
    Rasterizer r(&surface);
    r.Disable(Rasterizer::TEXTURE);
    r.AddColor(kGreen);
    r.Begin();
    // Far beyond every edge: only in-surface pixels are written.
    const sPoint v[3] = {{-50, -50}, {-50, 60}, {60, -50}};
    for (const sPoint& p : v)
        r.AddVertex(p);
    // The triangle covers the whole surface; clipping leaves the 5 x 5 pixels short of the last
    // row and column.
    EXPECT_EQ(countPixels(surface, kGreen), 25);
}

TEST(Rasterizer, NullSurfaceIsRefused)
{
    try {
        // The constructor throws, so r never comes into existence.
        Rasterizer r(nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Simrender: No surface given!");
    }
}

TEST(Rasterizer, CoordinateMappings)
{
    cPixelCore surface(sPoint(40, 20));
    Rasterizer r(&surface);
    // NormToSurf scales (n + 1) / 2 by the size, so (-1, 1) on 40 x 20 becomes (0, 20). SurfToNorm
    // inverts it: (10, 15) gives (10 / 20 - 1, 15 / 10 - 1) = (-0.5, 0.5).
    EXPECT_EQ(r.NormToSurf(sPoint(-1, 1)), sPoint(0, 20));
    EXPECT_EQ(r.NormToSurf(sPoint(0, 0)), sPoint(20, 10));
    EXPECT_EQ(r.SurfToNorm(sPoint(10, 15)), sPoint(-0.5f, 0.5f));

    simrender::Geometry g;
    g.SetViewRange(sPoint(0, 0), sPoint(1, 1));
    // The view (0, 0) to (1, 1) maps linearly onto -1 to 1, so y 0.5 becomes 0.
    EXPECT_EQ(g.Transform(sPoint(0, 0.5f)), sPoint(-1, 0));
    EXPECT_EQ(g.Transform(sPoint(1, 1)), sPoint(1, 1));
    // The rectangle form puts the corners in order first; the point form not.
    g.SetViewRange(sRect(sPoint(2, 4), sPoint(0, 0)));
    // The ordered rectangle has (0, 0) as its low corner, so that point maps to (-1, -1). The
    // point form keeps (2, 4) as the start, so (0, 0) lands at (1, 1).
    EXPECT_EQ(g.Transform(sPoint(0, 0)), sPoint(-1, -1));
    g.SetViewRange(sPoint(2, 4), sPoint(0, 0));
    EXPECT_EQ(g.Transform(sPoint(0, 0)), sPoint(1, 1));
}

TEST(Rasterizer, ToColorTruncatesAndKeepsLowByte)
{
    // Each channel is multiplied by 255 and truncated: 0.5 gives 127.5, kept as 127; 0.999 gives
    // 254.745, kept as 254.
    EXPECT_EQ(simrender::toColor(sVector3(1.0f, 0.5f, 0.0f)), sColor(255, 127, 0));
    // 2 * 255 = 510 -> 0x1FE -> 0xFE; -1/255 * 255 = -1 -> 0xFF.
    EXPECT_EQ(simrender::toColor(sVector3(2.0f, -1.0f / 255.0f, 0.999f)), sColor(254, 255, 254));
    EXPECT_EQ(simrender::toColor(sVector3(std::numeric_limits<float>::quiet_NaN(), 1e30f, 0.0f)), sColor(0, 0, 0));

    std::ostringstream os;
    // Writes x and y separated by one space.
    simrender::operator<<(os, sPoint(1.5f, -2));
    EXPECT_EQ(os.str(), "1.5 -2");
}

}  // namespace
