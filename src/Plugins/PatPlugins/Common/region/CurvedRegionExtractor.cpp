/*
 * Edits a curved outline held by cExtractor, with a SpeciesAlgorithm supplying the image scaling
 * and the automatic outline. Every change builds new left and right lists and hands them to
 * setConture, which records the undo entry, normalizes sides, and rebuilds the spine and texture
 * data. Adding ribs and squaring ribs depend on angles, so they run on aspect-space copies and map
 * only the new points back.
 */
#include "CurvedRegionExtractor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "SpeciesAlgorithm.h"

namespace {

bool finite(const sPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Unit vector, or false for a direction of zero length.
bool unit(const sPoint& v, sPoint& out)
{
    const float len = VectorLen(v);
    // A NaN or infinite length also returns false and leaves out untouched.
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    out = v / len;
    return true;
}

}  // namespace

CurvedRegionExtractor::CurvedRegionExtractor(const cImage& image, std::shared_ptr<SpeciesAlgorithm> species)
    : cExtractor(image), Species(std::move(species))
{
    // The base class has already stored the unscaled image; it is replaced only after this check.
    if (!Species)
        throw std::invalid_argument("CurvedRegionExtractor: no species algorithm");
    setImage(Species->scaleImage(image));
}

CurvedRegionExtractor::~CurvedRegionExtractor() = default;

cExtractor::Conture CurvedRegionExtractor::NormalizeConture(const PointList& left, const PointList& right)
{
    Conture lr(left, right);
    const std::size_t n = std::min(left.size(), right.size());
    // Only x is compared, index by index. For example, a rib with left (0.7, 0.2) and right (0.3,
    // 0.2) is swapped.
    for (std::size_t i = 0; i < n; ++i)
        if (lr.second[i].x < lr.first[i].x)
            std::swap(lr.first[i], lr.second[i]);
    return lr;
}

void CurvedRegionExtractor::estimateContour()
{
    // This reads SourceImage, which is the species-scaled image set by the constructor.
    const Conture lr = Species->estimateContour(SourceImage);
    setConture(lr.first, lr.second);
}

bool CurvedRegionExtractor::CutHead(const sLine& line)
{
    return cut(line, true);
}

bool CurvedRegionExtractor::CutTail(const sLine& line)
{
    return cut(line, false);
}

bool CurvedRegionExtractor::cut(const sLine& line, bool head)
{
    PointList L = LTPoints;
    PointList R = RTPoints;
    const std::size_t n = std::min(L.size(), R.size());
    if (n < 2)
        return false;

    // The cut stands for its whole line.
    const sRay ray = BuildRay(line.Start, line.End - line.Start);
    sPoint hL, hR;
    std::size_t gap = 0;
    // Only the first left segment that the ray crosses counts. If the right segment of that same
    // gap is missed, the cut fails without searching further.
    for (std::size_t i = 1; i < n; ++i) {
        if (RayHitsLine(ray, BuildLine(L[i - 1], L[i]), hL)) {
            if (RayHitsLine(ray, BuildLine(R[i - 1], R[i]), hR))
                gap = i;
            break;
        }
    }
    if (gap == 0)
        return false;

    // Example: with five ribs and gap 2, a head cut gives the hit rib followed by ribs 2 to 4, and
    // a tail cut gives ribs 0 and 1 followed by the hit rib.
    if (head) {
        L.erase(L.begin(), L.begin() + gap);
        R.erase(R.begin(), R.begin() + gap);
        L.insert(L.begin(), hL);
        R.insert(R.begin(), hR);
    } else {
        L.erase(L.begin() + gap, L.end());
        R.erase(R.begin() + gap, R.end());
        L.push_back(hL);
        R.push_back(hR);
    }
    setConture(L, R);
    return true;
}

cExtractor::PointList CurvedRegionExtractor::toAspect(const PointList& points) const
{
    PointList out = points;
    ScaleVector(out, getScaleVector(true));
    return out;
}

// Computes on aspect-space copies and maps only the new points back, so that
// untouched ribs and the undo entry keep their exact relative coordinates.
void CurvedRegionExtractor::addRib(const sPoint& p)
{
    const PointList L = toAspect(LTPoints);
    const PointList R = toAspect(RTPoints);
    const PointList S = toAspect(SpinePoints);
    const sPoint q = PointsByElements(p, getScaleVector(true));

    float best = 999999.0f;
    std::size_t bestSeg = 0;
    sPoint foot, normal;
    bool found = false;
    // Ties keep the earlier segment. The 999999 start caps how far q may lie from the spine.
    for (std::size_t j = 0; j + 1 < S.size(); ++j) {
        const sPoint f = ProjectPointOnLineSegment(q, BuildLine(S[j], S[j + 1]));
        const float d = PointPointDistance(q, f);
        if (d < best) {
            best = d;
            bestSeg = j;
            foot = f;
            // The segment direction turned by a quarter turn gives the rib direction.
            normal = sPoint(S[j + 1].y - S[j].y, S[j].x - S[j + 1].x);
            found = true;
        }
    }
    if (!found)
        return;

    const sRay ray = BuildRay(foot, normal);
    sPoint hL, hR;
    if (!RayHitsLineStrip(ray, L, hL) || !RayHitsLineStrip(ray, R, hR))
        return;

    PointList newL = LTPoints;
    PointList newR = RTPoints;
    // The new rib goes between the two ribs at the ends of the nearest segment.
    const std::size_t at = std::min(bestSeg + 1, std::min(newL.size(), newR.size()));
    const sPoint back = getScaleVector(false);
    newL.insert(newL.begin() + at, PointsByElements(hL, back));
    newR.insert(newR.begin() + at, PointsByElements(hR, back));
    setConture(newL, newR);
}

void CurvedRegionExtractor::makeOrthogonalRibs()
{
    const PointList L = toAspect(LTPoints);
    const PointList R = toAspect(RTPoints);
    const PointList S = toAspect(SpinePoints);
    const std::size_t n = std::min({L.size(), R.size(), S.size()});
    if (n == 0)
        return;

    const sPoint back = getScaleVector(false);
    // Every ray tests the outline as it was on entry, so a rib squared earlier does not affect the
    // next one, and the whole change is one undo step.
    PointList newL{LTPoints[0]};
    PointList newR{RTPoints[0]};
    for (std::size_t i = 1; i + 1 < n; ++i) {
        sPoint a, b, dir;
        sPoint hL, hR;
        // A spine with two equal neighbouring points has no direction there:
        // that rib stays as it is.
        const bool square = unit(S[i] - S[i - 1], a) && unit(S[i + 1] - S[i], b) &&
                            unit(sPoint(a.y + b.y, -(a.x + b.x)), dir) && finite(S[i]);
        // a and b are the unit directions into and out of S[i]. Their sum turned by a quarter
        // gives the bisecting normal, which fails when the spine turns straight back on itself.
        if (square) {
            const sRay ray = BuildRay(S[i], dir);
            if (RayHitsLineStrip(ray, L, hL) && RayHitsLineStrip(ray, R, hR)) {
                newL.push_back(PointsByElements(hL, back));
                newR.push_back(PointsByElements(hR, back));
                continue;
            }
        }
        // A rib without a direction, or without two hits, keeps its old points.
        newL.push_back(LTPoints[i]);
        newR.push_back(RTPoints[i]);
    }
    newL.push_back(LTPoints[n - 1]);
    newR.push_back(RTPoints[n - 1]);
    setConture(newL, newR);
}
