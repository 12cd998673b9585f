/*
 * Implements the 2-D helpers on sPoint: building segments and rays with their normals, distances
 * and projections, ray crossings, row-major 3x3 affine matrices and rectangle clipping. Segments
 * carry a unit normal and rays an unscaled one. Both PointLineCoords overloads and the crossing
 * test use those normals, so the two conventions must stay as they are.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>

sLine BuildLine(const sPoint& a, const sPoint& b)
{
    const float len = PointPointDistance(a, b);
    sLine l;
    l.Start = a;
    l.End = b;
    // Normal = (dy, -dx) / length; for (0,0)->(2,0) it is (0,-1).
    l.Normal = sPoint((b.y - a.y) / len, (a.x - b.x) / len);
    return l;
}

sRay BuildRay(const sPoint& origin, const sPoint& dir)
{
    sRay r;
    r.Origin = origin;
    r.Dir = dir;
    // (-dy, dx) with no scaling: dir (2,0) gives (0,2).
    r.Normal = sPoint(-dir.y, dir.x);
    return r;
}

float dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }

sPoint PointsByElements(const sPoint& a, const sPoint& b) { return sPoint(a.x * b.x, a.y * b.y); }

float VectorLen(const sPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float PointPointDistance(const sPoint& a, const sPoint& b) { return VectorLen(b - a); }

// With the unit normal from BuildLine this is the signed distance; (2,-3) against (0,0)->(4,0)
// gives 3.
float PointLineCoords(const sPoint& p, const sLine& l) { return dot(l.Normal, p) - dot(l.Normal, l.Start); }

float PointLineCoords(const sPoint& p, const sRay& r) { return dot(p - r.Origin, r.Normal); }

float PointLineDistance(const sPoint& p, const sLine& l)
{
    // The coordinate is divided once more by the segment length, so that example yields 3 / 4 =
    // 0.75.
    return PointLineCoords(p, l) / VectorLen(l.End - l.Start);
}

sPoint ProjectPointOnLineSegment(const sPoint& p, const sLine& l)
{
    const sPoint d = l.End - l.Start;
    // q is the squared length; a segment this short is treated as the point Start.
    const float q = VectorLen(d) * VectorLen(d);
    if (q <= 1e-7f) return l.Start;
    // t places the projection along the segment (0 at Start, 1 at End) and is clamped to the ends
    // below; p (2,3) on (0,0)->(4,0) gives t = 8 / 16 = 0.5, so (2,0).
    const float t = (d.x * (p.x - l.Start.x) + d.y * (p.y - l.Start.y)) / q;
    if (t < 0) return l.Start;
    if (t > 1) return l.End;
    return l.Start + t * d;
}

float PointLineSegmentDistance(const sPoint& p, const sLine& l)
{
    return PointPointDistance(p, ProjectPointOnLineSegment(p, l));
}

bool PointHitsRect(const sPoint& p, sRect r)
{
    // Works on a reordered copy, so either corner order is accepted; all four bounds are
    // inclusive.
    ReorderRect(r);
    return r.tl.x <= p.x && p.x <= r.br.x && r.tl.y <= p.y && p.y <= r.br.y;
}

namespace {

// Crossing test and hit point of RayHitsLine; shared with the strip search.
bool rayCrossesSegment(const sRay& r, const sPoint& start, const sPoint& end, sPoint& hit)
{
    const float s0 = dot(start - r.Origin, r.Normal);
    const float s1 = dot(end - r.Origin, r.Normal);
    // The ray counts as a whole line, so crossings behind Origin count too. A strict sign change
    // crosses; so does an end lying on the line when the other end is negative. Both ends on the
    // line, or one on it and the other positive, do not.
    const bool crosses = (s0 > 0 && s1 < 0) || (s0 < 0 && s1 > 0) || (s0 == 0 && s1 < 0) ||
                         (s1 == 0 && s0 < 0);
    if (!crosses) return false;

    const sPoint e = end - start;
    const float den = e.y * r.Dir.x - r.Dir.y * e.x;
    // Nearly parallel: the hit becomes Start, but only when s0 is below 0.001.
    if (std::fabs(den) < 0.001f) {
        if (s0 < 0.001f) {
            hit = start;
            return true;
        }
        return false;
    }
    // t is the parameter along Dir and may be negative.
    const float t = (e.y * (start.x - r.Origin.x) + (r.Origin.y - start.y) * e.x) / den;
    hit = r.Origin + t * r.Dir;
    return true;
}

}  // namespace

bool RayHitsLine(const sRay& r, const sLine& l, sPoint& hit)
{
    return rayCrossesSegment(r, l.Start, l.End, hit);
}

bool RayHitsLineStrip(const sRay& r, const std::vector<sPoint>& strip, sPoint& hit)
{
    if (strip.size() < 2) return false;
    // 999 is the no-hit sentinel, so crossings 999 or more from Origin are dropped.
    float best = 999.0f;
    sPoint bestHit;
    for (size_t i = 1; i < strip.size(); ++i) {
        sPoint h;
        if (!rayCrossesSegment(r, strip[i - 1], strip[i], h)) continue;
        const float d = PointPointDistance(h, r.Origin);
        // Strict less-than: of equally near hits, the first segment's hit is kept.
        if (d < best) {
            best = d;
            bestHit = h;
        }
    }
    if (best < 999.0f) {
        hit = bestHit;
        return true;
    }
    return false;
}

sMatrix MatIdentity()
{
    sMatrix M;
    M.m[0] = M.m[4] = M.m[8] = 1.0f;
    return M;
}

sMatrix MatTranslation(const sPoint& t)
{
    sMatrix M = MatIdentity();
    M.m[2] = t.x;
    M.m[5] = t.y;
    return M;
}

sMatrix MatScale(const sPoint& s)
{
    sMatrix M;
    M.m[0] = s.x;
    M.m[4] = s.y;
    M.m[8] = 1.0f;
    return M;
}

sMatrix MatRotation(const sPoint& c, float angle)
{
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    sMatrix M;
    M.m[0] = cs;
    M.m[1] = -sn;
    // The translation is c minus R times c, which keeps c fixed: x = cx(1 - cos) + sin * cy.
    M.m[2] = c.x * (1 - cs) + sn * c.y;
    M.m[3] = sn;
    M.m[4] = cs;
    M.m[5] = c.y * (1 - cs) - sn * c.x;
    M.m[8] = 1.0f;
    return M;
}

sMatrix operator*(const sMatrix& A, const sMatrix& B)
{
    sMatrix R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            // R = B * A as ordinary matrices, so A is applied first; Translation(3,4) *
            // Scale(2,10) takes (1,2) to (4,6), then to (8,60).
            for (int k = 0; k < 3; ++k) sum += B.m[i * 3 + k] * A.m[k * 3 + j];
            R.m[i * 3 + j] = sum;
        }
    return R;
}

sPoint MatTransformCoords(const sPoint& p, const sMatrix& M)
{
    // The bottom row is ignored, since every matrix built here is affine.
    return sPoint(M.m[0] * p.x + M.m[1] * p.y + M.m[2], M.m[3] * p.x + M.m[4] * p.y + M.m[5]);
}

void ScaleVector(std::vector<sPoint>& pts, const sPoint& s)
{
    for (auto& p : pts) p = PointsByElements(p, s);
}

void ScaleVector(std::vector<sTriangle>& tris, const sPoint& s)
{
    for (auto& t : tris)
        for (auto& c : t.Corners) c = PointsByElements(c, s);
}

void ReorderRect(sRect& r)
{
    const sPoint tl(std::min(r.tl.x, r.br.x), std::min(r.tl.y, r.br.y));
    const sPoint br(std::max(r.tl.x, r.br.x), std::max(r.tl.y, r.br.y));
    r.tl = tl;
    r.br = br;
}

float VectorAngle(const sPoint& a, const sPoint& b)
{
    const float c = dot(a, b) / (VectorLen(a) * VectorLen(b));
    // The clamp keeps rounding just beyond +-1 out of acos.
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

float AngleBetweenPoints(const sPoint& p1, const sPoint& p2, const sPoint& p3)
{
    const sPoint v1 = p1 - p2;
    const sPoint v2 = p2 - p3;
    const float a = VectorAngle(v1, v2);
    // v1 and v2 are the directions into and out of p2; a positive cross product turns the angle
    // into 6.283 - a, e.g. (0,0),(1,0),(1,1) gives 6.283 - 1.5708.
    if (v1.x * v2.y - v1.y * v2.x > 0) return 6.283f - a;
    return a;
}

sPoint FitVectorIntoRect(sPoint v, const sPoint& box)
{
    // The smaller ratio makes both axes fit: (4,2) in (2,2) gives k = 0.5, so (2,1).
    const float k = std::min(box.x / v.x, box.y / v.y);
    return v * k;
}

sLine ClipLineToRectange(const sLine& l, const sRect& r)
{
    const float xmin = std::min(r.tl.x, r.br.x), xmax = std::max(r.tl.x, r.br.x);
    const float ymin = std::min(r.tl.y, r.br.y), ymax = std::max(r.tl.y, r.br.y);
    const float dx = l.End.x - l.Start.x, dy = l.End.y - l.Start.y;
    // Liang-Barsky: for each boundary (left, right, bottom, top), p is the line's rate toward it
    // and q the start's distance inside it.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {l.Start.x - xmin, xmax - l.Start.x, l.Start.y - ymin, ymax - l.Start.y};
    const sPoint corner(xmin, ymin);

    // Parallel to a boundary and outside it: the result is a zero-length line at the minimum
    // corner.
    for (int i = 0; i < 4; ++i)
        if (p[i] == 0 && q[i] < 0) return BuildLine(corner, corner);

    float u1 = 0, u2 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) continue;
        // Entering boundaries raise u1 and leaving ones lower u2; if they cross, the line misses
        // the rectangle.
        const float t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > u2) return BuildLine(corner, corner);
            u1 = std::max(u1, t);
        } else {
            if (t < u1) return BuildLine(corner, corner);
            u2 = std::min(u2, t);
        }
    }
    const sPoint d(dx, dy);
    // BuildLine recomputes the normal of the clipped part.
    return BuildLine(l.Start + u1 * d, l.Start + u2 * d);
}
