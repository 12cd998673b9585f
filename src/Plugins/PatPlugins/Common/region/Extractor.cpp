/*
 * Holds an outline as paired left and right point lists with a midpoint spine, all relative to
 * SourceImage, and turns it into a straightened pattern image. setConture is the entry for outline
 * changes: it saves the old state for Undo, lets a subclass normalize the ribs, recomputes the
 * spine and calls calcTextureCoords. calcTextureCoords straightens the spine and builds matching
 * curved and straight triangle meshes in aspect space. RenderPattern then draws the curved
 * triangles as texture onto the straight ones; with fewer than two ribs there are no triangles to
 * draw.
 */
#include "Extractor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "DrawInterfaces.h"
#include "SimRender.h"
#include "Statistics.h"
#include "image_algo.h"

namespace {

void transform(sPoint& p, const sMatrix& M)
{
    p = MatTransformCoords(p, M);
}

void appendTriangle(std::vector<sTriangle>& out, const sPoint& a, const sPoint& b, const sPoint& c)
{
    sTriangle t;
    t.Corners[0] = a;
    t.Corners[1] = b;
    t.Corners[2] = c;
    out.push_back(t);
}

}  // namespace

cExtractor::cExtractor(const cImage& image) : SourceImage(image) {}

cExtractor::~cExtractor() = default;

void cExtractor::scaleAll(const sPoint& s)
{
    // Every stored list, the meshes included, is scaled per axis by s.
    ScaleVector(LTPoints, s);
    ScaleVector(RTPoints, s);
    ScaleVector(SpinePoints, s);
    ScaleVector(StraightLT, s);
    ScaleVector(StraightRT, s);
    ScaleVector(StraightSpine, s);
    ScaleVector(Triangles, s);
    ScaleVector(StraightTriangles, s);
}

cExtractor::Conture cExtractor::NormalizeConture(const PointList& left, const PointList& right)
{
    return Conture(left, right);
}

void cExtractor::scaleAll(bool toAspect)
{
    if (toAspect) {
        // Only the outermost call scales; nested pairs only count, so calls must be balanced. For
        // example, true, true, false leaves the points in aspect space at depth 1.
        if (++ScaleDepth == 1)
            scaleAll(getScaleVector(true));
    } else {
        if (--ScaleDepth == 0)
            scaleAll(getScaleVector(false));
    }
}

sPoint cExtractor::getScaleVector(bool toAspect) const
{
    const sPoint size = SourceImage.GetSize();
    // The larger side, truncated to an integer, is the unit. A 640 x 480 image gives (1, 0.75)
    // into aspect space and (1, 1.333) back.
    const float m = static_cast<float>(static_cast<int>(std::max(size.x, size.y)));
    // An image without pixels has no aspect: leave the points alone.
    if (m <= 0.0f)
        return sPoint(1.0f, 1.0f);
    if (toAspect)
        return sPoint(size.x / m, size.y / m);
    return sPoint(m / size.x, m / size.y);
}

void cExtractor::setImage(const cImage& image)
{
    SourceImage = image;
}

bool cExtractor::SetImageRect(const sPoint& tl, const sPoint& br)
{
    // Only the image is cropped. The outline keeps its coordinates, and its derived data are not
    // recomputed here.
    SourceImage = cImage(SourceImage, sRect(tl, br));
    return true;
}

void cExtractor::setConture(const PointList& left, const PointList& right)
{
    // The check comes first, so a mismatch leaves the outline and the undo history untouched.
    if (left.size() != right.size())
        throw std::invalid_argument("cExtractor::setConture: left and right contour differ in length");

    // The state before the change is saved, so one Undo reverts exactly this call.
    SaveConture();
    Conture lr = NormalizeConture(left, right);
    LTPoints = std::move(lr.first);
    RTPoints = std::move(lr.second);

    const std::size_t n = std::min(LTPoints.size(), RTPoints.size());
    SpinePoints.clear();
    SpinePoints.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        SpinePoints.push_back((LTPoints[i] + RTPoints[i]) * 0.5f);

    calcTextureCoords();
}

void cExtractor::SaveConture()
{
    UndoHistory.push_back(sUndoStruct{LTPoints, RTPoints, SpinePoints});
}

bool cExtractor::Undo()
{
    if (UndoHistory.empty())
        return false;
    // Restoring adds no history entry, so there is no redo. The straight data and meshes are
    // recomputed from the restored outline.
    sUndoStruct& last = UndoHistory.back();
    LTPoints = std::move(last.LTPoints);
    RTPoints = std::move(last.RTPoints);
    SpinePoints = std::move(last.SpinePoints);
    UndoHistory.pop_back();
    calcTextureCoords();
    return true;
}

void cExtractor::calcTextureCoords()
{
    // The trip into aspect space and back is not exact in float; the outline
    // itself is put back as it was, so that it never drifts and Undo restores
    // it bit for bit.
    PointList left = LTPoints, right = RTPoints, spine = SpinePoints;
    // This also moves the old straight lists and meshes into aspect space, but the next two calls
    // overwrite them.
    scaleAll(true);
    StraightenSpine();
    BuildTriangles();
    scaleAll(false);
    LTPoints.swap(left);
    RTPoints.swap(right);
    SpinePoints.swap(spine);
}

void cExtractor::StraightenSpine()
{
    StraightSpine = SpinePoints;
    StraightLT = LTPoints;
    StraightRT = RTPoints;
    PointList& S = StraightSpine;

    const std::size_t n = std::min({S.size(), StraightLT.size(), StraightRT.size()});
    if (n < 2)
        return;

    // The first segment is turned by its angle to (0, 1), and each later segment by its angle to
    // the one before.
    sPoint prev(0.0f, 1.0f);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const sPoint d = S[i + 1] - S[i];
        const float len = VectorLen(d);
        // Two equal spine points have no direction: no bend, and the
        // previous direction carries on.
        if (!(len > 0.0f) || !std::isfinite(len))
            continue;

        // Rounding can push the cosine just outside [-1, 1].
        const float cosine = std::clamp(dot(prev, d) / (VectorLen(prev) * len), -1.0f, 1.0f);
        // theta is the unsigned angle between prev and d. Its sign comes from which side of prev d
        // lies, tested against prev turned by a quarter.
        const float theta = std::fabs(std::acos(cosine));
        const float side = dot(d, sPoint(-prev.y, prev.x));
        const float a = side > 0.0f ? -theta : theta;

        const sMatrix M = MatRotation(S[i], a);
        // Everything beyond spine point i turns about it, so later ribs carry the turns of all
        // earlier bends. The last rib gets no half turn of its own and keeps its angle to the last
        // segment.
        for (std::size_t j = i + 1; j < n; ++j) {
            transform(StraightLT[j], M);
            transform(StraightRT[j], M);
            transform(S[j], M);
        }
        // The rib takes half of the bend at its spine point; the first rib
        // keeps its angle to the first segment.
        const sMatrix R = MatRotation(S[i], i == 0 ? a : a / 2.0f);
        transform(StraightLT[i], R);
        transform(StraightRT[i], R);

        // prev is the segment after rotation, which is the direction the next segment is measured
        // against.
        prev = S[i + 1] - S[i];
    }
}

void cExtractor::BuildTriangles()
{
    Triangles.clear();
    StraightTriangles.clear();
    const std::size_t n = std::min({LTPoints.size(), RTPoints.size(), StraightLT.size(), StraightRT.size()});
    // Each gap between ribs i and i+1 becomes two triangles, so n ribs give 2(n-1). Both meshes
    // use the same corner order, so triangle t of each list covers the same piece, and
    // RenderPattern relies on this pairing.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        appendTriangle(Triangles, LTPoints[i], LTPoints[i + 1], RTPoints[i]);
        appendTriangle(Triangles, LTPoints[i + 1], RTPoints[i + 1], RTPoints[i]);
        appendTriangle(StraightTriangles, StraightLT[i], StraightLT[i + 1], StraightRT[i]);
        appendTriangle(StraightTriangles, StraightLT[i + 1], StraightRT[i + 1], StraightRT[i]);
    }
}

std::optional<cExtractor::sConturePosition> cExtractor::getNextConturePointToWithIterator(const sPoint& p,
                                                                                          bool nearSide) const
{
    const float sign = nearSide ? 1.0f : -1.0f;
    // Ribs at 999 or more from p are never chosen, and ties keep the earlier rib.
    float best = 999.0f;
    std::optional<sConturePosition> result;
    const std::size_t n = std::min(LTPoints.size(), RTPoints.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A rib of zero length has no line (NaN) and never wins.
        const float d = std::fabs(PointLineDistance(p, BuildLine(LTPoints[i], RTPoints[i])));
        if (d < best) {
            best = d;
            // With nearSide the closer end wins, otherwise the farther end. Equal distances pick
            // the left point.
            const bool left = sign * PointPointDistance(p, LTPoints[i]) <= sign * PointPointDistance(p, RTPoints[i]);
            result = sConturePosition{left, i};
        }
    }
    return result;
}

sPoint cExtractor::GetNextConturePointTo(const sPoint& p, bool nearSide) const
{
    const std::optional<sConturePosition> pos = getNextConturePointToWithIterator(p, nearSide);
    // Without a rib, the query point itself comes back.
    if (!pos)
        return p;
    return pos->Left ? LTPoints[pos->Index] : RTPoints[pos->Index];
}

bool cExtractor::MoveConturePoint(const sPoint& from, const sPoint& to)
{
    PointList L = LTPoints;
    PointList R = RTPoints;
    const std::optional<sConturePosition> pos = getNextConturePointToWithIterator(from, true);
    // An empty outline, or one whose ribs are all of zero length or lie 999 or more away, throws
    // here.
    if (!pos)
        throw std::runtime_error("Unexpected Code!");
    const sPoint q = pos->Left ? LTPoints[pos->Index] : RTPoints[pos->Index];

    // By value: an equal point earlier in the left list is the one that moves.
    auto it = std::find(L.begin(), L.end(), q);
    if (it != L.end()) {
        *it = to;
    } else {
        it = std::find(R.begin(), R.end(), q);
        if (it == R.end())
            throw std::runtime_error("Unexpected Code!");
        *it = to;
    }
    // NormalizeConture runs on the moved lists, and the move becomes one undo step.
    setConture(L, R);
    return true;
}

void cExtractor::DrawZoomedConture(IZoomedPainter& painter) const
{
    // Marks are 6 by 6, and spine points get marks 1.25 times smaller.
    const sPoint mark(6.0f, 6.0f);
    painter.DrawPointVector(LTPoints, mark, IZoomedPainter::Cyan);
    painter.DrawPointVector(RTPoints, mark, IZoomedPainter::Blue);
    painter.DrawLineVector(SpinePoints, IZoomedPainter::Green);
    painter.DrawPointVector(SpinePoints, mark / 1.25f, IZoomedPainter::Red);
    const std::size_t n = std::min(LTPoints.size(), RTPoints.size());
    for (std::size_t i = 0; i < n; ++i)
        painter.DrawLineVector(PointList{LTPoints[i], RTPoints[i]}, IZoomedPainter::Red);
}

bool cExtractor::RenderPattern(const sPoint& size)
{
    // Both bounds are the larger of the two contours' values.
    const float top = std::max(cStatistics::Min(StraightLT).y, cStatistics::Min(StraightRT).y);
    const float bottom = std::max(cStatistics::Max(StraightLT).y, cStatistics::Max(StraightRT).y);
    // range is the straight outline's height. Dividing by it below maps top to 0 and bottom to 1.
    const float range = bottom - top;

    StomImage = cImage(size);

    simrender::Rasterizer rasterizer(&StomImage);
    rasterizer.SetTexture(&SourceImage);
    simrender::Geometry geometry;
    geometry.SetViewRange(sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f));
    rasterizer.Clear(sColor(0, 0, 0));
    rasterizer.Begin();

    // Column x for each corner: left points go to 0 and right points to 1 in the corner order
    // BuildTriangles uses, so each rib spans the full width.
    static const float kX[2][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
    const std::size_t count = std::min(Triangles.size(), StraightTriangles.size());
    // Triangles come in pairs per rib gap; a trailing unpaired triangle is not drawn.
    for (std::size_t t = 0; t + 1 < count; t += 2) {
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 3; ++k) {
                // Texture coordinates come from the curved mesh in relative source coordinates,
                // and vertex positions from the straight mesh.
                rasterizer.AddTexCoord(Triangles[t + half].Corners[k]);
                const float y = (StraightTriangles[t + half].Corners[k].y - top) / range;
                rasterizer.AddVertex(geometry.Transform(sPoint(kX[half][k], y)));
            }
        }
    }
    rasterizer.End();

    // Fills the rasterizer's untouched last row and column and thin seams.
    modimage::RemoveColor(StomImage, 3, sColor(0, 0, 0), 1);
    return true;
}
