/*
 * Draws triangles in software. Vertices arrive one by one in normalised coordinates and are mapped
 * to surface pixels, and every third vertex triggers Rasterize. Rasterize walks the clipped
 * bounding box and keeps the pixels whose barycentric weights lie within a small margin of the
 * triangle. Each kept pixel gets the weight-blended vertex colour times a texel, each part
 * switched by the TEXTURE and COLOR states. Geometry separately maps a view range onto the same
 * -1..1 range.
 */
#include "SimRender.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "PixelCore.h"
#include "Statistics.h"

namespace simrender {

namespace {

const char* const kNoSurface = "Simrender: No surface given!";

bool finite(const sPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

unsigned char lowByte(float v)
{
    const float f = v * 255.0f;
    // Out-of-range conversions are undefined; such components keep byte 0.
    if (!std::isfinite(f) || std::fabs(f) >= 2147483648.0f)
        return 0;
    // Example: 1.0 gives 255, and 1.5 gives 382, whose low byte is 126.
    return static_cast<unsigned char>(static_cast<unsigned>(static_cast<int>(f)) & 0xFFu);
}

// Edge function of the edge (a, b) at p.
float edge(const sPoint& a, const sPoint& b, const sPoint& p)
{
    // This is twice the signed area of (a, b, p): zero on the line through a and b, with opposite
    // signs on its two sides.
    return (a.y - b.y) * p.x + (b.x - a.x) * p.y + (a.x * b.y - b.x * a.y);
}

}  // namespace

sColor toColor(const sVector3& v)
{
    return sColor(lowByte(v.x), lowByte(v.y), lowByte(v.z));
}

std::ostream& operator<<(std::ostream& os, const sPoint& p)
{
    return os << p.x << ' ' << p.y;
}

Rasterizer::Rasterizer(cPixelCore* surface) : Surface(surface)
{
    checkSurface(kNoSurface);
}

void Rasterizer::checkSurface(const char* message) const
{
    if (!Surface)
        throw std::runtime_error(message);
}

void Rasterizer::AddColor(const sColor& c)
{
    CurrentColor = sVector3(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
}

void Rasterizer::Begin()
{
    checkSurface("SimRender: No surface given!");
    Vertices.clear();
    TexCoords.clear();
    Colors.clear();
}

void Rasterizer::AddVertex(const sPoint& p)
{
    checkSurface(kNoSurface);
    // Vertices are stored in surface pixels. Each one copies the current texture coordinate and
    // colour, so AddColor and AddTexCoord must come before the vertex that should use them.
    Vertices.push_back(NormToSurf(p));
    TexCoords.push_back(CurrentTexCoord);
    Colors.push_back(CurrentColor);
    if (Vertices.size() == 3) {
        Rasterize();
        Vertices.clear();
        TexCoords.clear();
        Colors.clear();
    }
}

void Rasterizer::Clear(const sColor& c)
{
    Surface->SetColor(sPoint(0.5f, 0.5f), sPoint(1.0f, 1.0f), c);
}

sPoint Rasterizer::NormToSurf(const sPoint& p) const
{
    checkSurface(kNoSurface);
    const sPoint size = Surface->GetSize();
    // -1 maps to 0 and +1 maps to the full size; on a 200-wide surface, x = 0 gives 100.
    return sPoint((p.x + 1.0f) * size.x * 0.5f, (p.y + 1.0f) * size.y * 0.5f);
}

sPoint Rasterizer::SurfToNorm(const sPoint& p) const
{
    checkSurface(kNoSurface);
    const sPoint size = Surface->GetSize();
    return sPoint(2.0f * p.x / size.x - 1.0f, 2.0f * p.y / size.y - 1.0f);
}

sRect Rasterizer::GetCurrentBoundingBox() const
{
    return sRect(cStatistics::Min(Vertices), cStatistics::Max(Vertices));
}

bool Rasterizer::PrepareBaryCoords()
{
    if (Vertices.size() != 3)
        return false;
    const sPoint& v0 = Vertices[0];
    const sPoint& v1 = Vertices[1];
    const sPoint& v2 = Vertices[2];
    // For a non-degenerate triangle all three values equal twice its signed area; (0,0), (4,0),
    // (0,4) give 16 each. A value near zero marks a degenerate triangle, which Rasterize then
    // skips.
    BaryNorm[0] = edge(v1, v2, v0);
    BaryNorm[1] = edge(v2, v0, v1);
    BaryNorm[2] = edge(v0, v1, v2);
    return std::fabs(BaryNorm[0]) > Epsilon && std::fabs(BaryNorm[1]) > Epsilon && std::fabs(BaryNorm[2]) > Epsilon;
}

void Rasterizer::CalcBaryCoords(std::vector<float>& b, const sPoint& p) const
{
    b.clear();
    if (Vertices.size() != 3)
        return;
    // Each weight is the opposite edge's function divided by its value at the matching corner, so
    // the weights sum to 1 and either winding works. For the triangle above, p = (1,1) gives 0.5,
    // 0.25, 0.25.
    b.push_back(edge(Vertices[1], Vertices[2], p) / BaryNorm[0]);
    b.push_back(edge(Vertices[2], Vertices[0], p) / BaryNorm[1]);
    b.push_back(edge(Vertices[0], Vertices[1], p) / BaryNorm[2]);
}

bool Rasterizer::PointInTriangle(const std::vector<float>& b) const
{
    // The margin of 0.015 lets pixels just outside an edge pass, so neighbouring triangles meet. A
    // NaN weight fails the comparison.
    const float lo = -15.0f * Epsilon;
    const float hi = 1.0f + 15.0f * Epsilon;
    for (float v : b)
        if (!(v >= lo && v <= hi))
            return false;
    return b.size() == 3;
}

sVector3 Rasterizer::GetColor(const std::vector<float>& b) const
{
    sVector3 c(1.0f, 1.0f, 1.0f);
    const size_t n = std::min(b.size(), Colors.size());
    // Without COLOR the colour factor stays white, so only the texel counts. Without an active,
    // non-empty texture the texel factor stays white.
    if (States & COLOR) {
        c = sVector3();
        for (size_t k = 0; k < n; ++k) {
            c.x += b[k] * Colors[k].x;
            c.y += b[k] * Colors[k].y;
            c.z += b[k] * Colors[k].z;
        }
    }
    sVector3 t(1.0f, 1.0f, 1.0f);
    // An image without pixels has nothing to sample.
    if (Texture && (States & TEXTURE) && Texture->GetSize().x >= 1 && Texture->GetSize().y >= 1) {
        sPoint tc;
        for (size_t k = 0; k < std::min(b.size(), TexCoords.size()); ++k)
            tc = tc + b[k] * TexCoords[k];
        const sColor s = Texture->ColorAt(tc);
        t = sVector3(s.r / 255.0f, s.g / 255.0f, s.b / 255.0f);
    }
    return sVector3(t.x * c.x, t.y * c.y, t.z * c.z);
}

bool Rasterizer::pendingIsFinite() const
{
    for (const sPoint& p : Vertices)
        if (!finite(p))
            return false;
    if ((States & TEXTURE) && Texture)
        for (const sPoint& p : TexCoords)
            if (!finite(p))
                return false;
    return true;
}

void Rasterizer::Rasterize()
{
    checkSurface(kNoSurface);
    // A non-finite corner would make the clipping and sampling meaningless.
    if (Vertices.size() != 3 || !pendingIsFinite())
        return;

    const sPoint size = Surface->GetSize();
    const sRect box = GetCurrentBoundingBox();
    // The box is clipped to the surface, so the loops never address pixels outside it. Steps start
    // at the box's possibly fractional corner: tl.x = 2.5 visits 2.5, 3.5, and so on below xe.
    const float xs = std::max(box.tl.x, 0.0f);
    const float ys = std::max(box.tl.y, 0.0f);
    const float xe = std::min(box.br.x, size.x - 1.0f);
    const float ye = std::min(box.br.y, size.y - 1.0f);

    if (!PrepareBaryCoords())
        return;

    std::vector<float> b;
    b.reserve(3);
    for (float y = ys; y < ye; y += 1.0f) {
        for (float x = xs; x < xe; x += 1.0f) {
            const sPoint p(x, y);
            CalcBaryCoords(b, p);
            if (PointInTriangle(b))
                Surface->SetPixel(p, toColor(GetColor(b)));
        }
    }
}

void Geometry::SetViewRange(sRect r)
{
    // Unlike the two-point form, this form passes the rectangle through ReorderRect before storing
    // it.
    ReorderRect(r);
    ViewRange = r;
}

void Geometry::SetViewRange(const sPoint& a, const sPoint& b)
{
    ViewRange = sRect(a, b);
}

sPoint Geometry::Transform(const sPoint& p) const
{
    const sPoint& tl = ViewRange.tl;
    const sPoint& br = ViewRange.br;
    // Example: the range (10,20)..(30,60) maps (20,40) to (0,0). A range of zero width or height
    // divides by zero.
    return sPoint(2.0f * (p.x - tl.x) / (br.x - tl.x) - 1.0f, 2.0f * (p.y - tl.y) / (br.y - tl.y) - 1.0f);
}

}  // namespace simrender
