/*
 * Geometry of a rotatable rectangle kept in picture pixels, with relative (0..1) coordinates used
 * at its interface. setImgSize builds the two scaling matrices that every conversion relies on.
 * The corner and edge getters derive from the centre plus the half-size vectors GetXDir and
 * GetYDir. HandleMouse uses closestGrab to decide between moving, resizing and turning.
 * TurnedRectPainter draws the result with the relative corner and grab points.
 */
#include "TurnedRect.h"

#include <cmath>

#include "DrawInterfaces.h"

namespace {

// The largest float below pi: the half turn of a rectangle drawn upwards.
const float HalfTurn = 3.1415925f;
// What a corner drag subtracts from the angle between the two drag vectors.
const float TurnOffset = 3.1415f;
const float GrabRadius = 10.0f;

// Maps zero to zero instead of infinity; a size of (200, 0) gives the scale (0.005, 0).
float reciprocal(float v)
{
    return v != 0.0f ? 1.0f / v : 0.0f;
}

}  // namespace

void TurnedRect::setImgSize(const sPoint& size)
{
    ImageSize = size;
    // Relative to pixels: (0.5, 0.25) on a 400 x 200 picture becomes (200, 50).
    ToAbsolute = MatScale(size);
    // A picture without pixels has no relative coordinates: (0, 0) then.
    ToRelative = MatScale(sPoint(reciprocal(size.x), reciprocal(size.y)));
}

sPoint TurnedRect::ScaleToRel(const sPoint& pixels) const
{
    return MatTransformCoords(pixels, ToRelative);
}

sPoint TurnedRect::toAbs(const sPoint& rel) const
{
    return MatTransformCoords(rel, ToAbsolute);
}

sPoint TurnedRect::GetXDir() const
{
    // With rotation 0 and size (100, 40) this is (50, 0), and GetYDir gives (0, 20); the top-left
    // corner is then centre - (50, 20).
    return sPoint(std::cos(Rotation), std::sin(Rotation)) * (Size.x / 2.0f);
}

sPoint TurnedRect::GetYDir() const
{
    return sPoint(-std::sin(Rotation), std::cos(Rotation)) * (Size.y / 2.0f);
}

sPoint TurnedRect::GetTop() const
{
    return Centre - GetYDir();
}

sPoint TurnedRect::GetTopLeft() const
{
    return Centre - GetXDir() - GetYDir();
}

sPoint TurnedRect::GetTopRight() const
{
    return Centre + GetXDir() - GetYDir();
}

sPoint TurnedRect::GetBottomLeft() const
{
    return Centre - GetXDir() + GetYDir();
}

sPoint TurnedRect::GetBottomRight() const
{
    return Centre + GetXDir() + GetYDir();
}

void TurnedRect::SetRect(sRect r)
{
    // Example on 100 x 100: tl (0.1, 0.5), br (0.3, 0.2) gives d (20, -30), size (20, 30), a half
    // turn and centre (20, 35); the top then lies at y 50, where the drag began.
    const sPoint d = toAbs(r.br - r.tl);
    Size = sPoint(std::fabs(d.x), std::fabs(d.y));
    Rotation = d.y < 0.0f ? HalfTurn : 0.0f;
    Centre = toAbs((r.tl + r.br) / 2.0f);
}

bool TurnedRect::IsInside(const sPoint& p) const
{
    if (Size.x == 0.0f && Size.y == 0.0f)
        return false;
    const sPoint tl = GetTopLeft(), br = GetBottomRight();
    const float top = PointLineCoords(p, BuildRay(tl, GetXDir()));
    const float left = PointLineCoords(p, BuildRay(tl, GetYDir()));
    const float bottom = PointLineCoords(p, BuildRay(br, GetXDir()));
    const float right = PointLineCoords(p, BuildRay(br, GetYDir()));
    // p is between two parallel edges when its values against them differ in sign, or one is zero
    // on the border.
    return top * bottom <= 0.0f && left * right <= 0.0f;
}

std::vector<sPoint> TurnedRect::GetCornerPoints() const
{
    return {GetTopLeft(), GetTopRight(), GetBottomRight(), GetBottomLeft()};
}

std::vector<sPoint> TurnedRect::getConturePoints() const
{
    std::vector<sPoint> corners = GetCornerPoints();
    for (sPoint& p : corners)
        p = ScaleToRel(p);
    return corners;
}

std::vector<sPoint> TurnedRect::GetGrabPoints() const
{
    // The first four entries are the corners, which DrawRect relies on; the corner order here
    // differs from the Grab enum's.
    return {GetTopLeft(),       GetTopRight(),      GetBottomLeft(),    GetBottomRight(),
            Centre - GetXDir(), Centre - GetYDir(), Centre + GetXDir(), Centre + GetYDir()};
}

sPoint TurnedRect::grabPoint(Grab g) const
{
    switch (g) {
    case TopLeft:
        return GetTopLeft();
    case TopRight:
        return GetTopRight();
    case BottomRight:
        return GetBottomRight();
    case BottomLeft:
        return GetBottomLeft();
    case Left:
        return Centre - GetXDir();
    case Right:
        return Centre + GetXDir();
    case Top:
        return Centre - GetYDir();
    case Bottom:
        return Centre + GetYDir();
    default:
        return sPoint();
    }
}

TurnedRect::Grab TurnedRect::closestGrab(const sPoint& q) const
{
    Grab best = None;
    float bestDistance = 100000000.0f;
    // The strict comparison keeps the earlier candidate on a tie, so a corner beats an edge
    // midpoint at the same distance.
    for (int g = TopLeft; g <= Bottom; ++g) {
        const float d = PointPointDistance(q, grabPoint(Grab(g)));
        if (d < bestDistance) {
            bestDistance = d;
            best = Grab(g);
        }
    }
    // The negated comparison also rejects a NaN distance.
    if (best == None || !(bestDistance <= GrabRadius) || ScaleToRel(grabPoint(best)) == sPoint(0.0f, 0.0f))
        return None;
    return best;
}

sPoint TurnedRect::GetClosestGrabPointTo(const sPoint& p) const
{
    const Grab g = closestGrab(toAbs(p));
    return g == None ? sPoint(0.0f, 0.0f) : ScaleToRel(grabPoint(g));
}

bool TurnedRect::HandleMouse(const sPoint& press, const sPoint& current)
{
    // A move adds the whole press-to-current offset, so each call expects the rectangle as it was
    // at the press, not one already dragged.
    const sPoint a = toAbs(press), b = toAbs(current);
    // The grab point is taken by its identity, not by comparing the pixel
    // position after a trip through relative coordinates, which loses
    // precision on large pictures.
    const Grab g = closestGrab(a);
    if (g == None) {
        if (!IsInside(a))
            return false;
        Centre = Centre + (b - a);
        return true;
    }

    if (g == Left || g == Right || g == Top || g == Bottom) {
        const bool width = g == Left || g == Right;
        // The centre line across the dragged side; without extent on the
        // other side it has no direction, and the size stays.
        const sPoint half = width ? GetYDir() : GetXDir();
        if (VectorLen(half) > 0.0f) {
            const sLine centreLine = BuildLine(Centre - half, Centre + half);
            // The new full extent is twice the distance of the current point from the centre line,
            // so the opposite side moves too: 30 pixels out gives 60.
            const float extent =
                PointLineCoords(a, centreLine) == 0.0f ? 0.0f : 2.0f * std::fabs(PointLineCoords(b, centreLine));
            (width ? Size.x : Size.y) = extent;
        }
    } else if (a != Centre && b != Centre) {
        // A turn about the centre by the angle from a to b; at the centre
        // itself there is no angle, and the rotation stays.
        Rotation = Rotation + (AngleBetweenPoints(b, Centre, a) - TurnOffset);
    }
    Size = sPoint(std::fabs(Size.x), std::fabs(Size.y));
    return true;
}

namespace {

bool isEmpty(const TurnedRect& rect)
{
    return VectorLen(rect.GetSize()) == 0.0f;
}

}  // namespace

void TurnedRectPainter::DrawRect(const TurnedRect& rect)
{
    if (isEmpty(rect))
        return;
    std::vector<sPoint> outline = rect.getConturePoints();
    // Repeating the first corner closes the outline.
    outline.push_back(outline.front());
    Painter.DrawLineVector(outline, IZoomedPainter::Red);

    const std::vector<sPoint> grabs = rect.GetGrabPoints();
    std::vector<sPoint> corners, edges;
    for (std::size_t i = 0; i < grabs.size(); ++i)
        (i < 4 ? corners : edges).push_back(rect.ScaleToRel(grabs[i]));
    const sPoint mark(10.0f, 10.0f);
    Painter.DrawPointVector(corners, mark, IZoomedPainter::Green);
    Painter.DrawPointVector(edges, mark, IZoomedPainter::Black);

    const sPoint centre = rect.GetPos();
    // The tip lies 1.5 times the centre-to-top distance out: with a height of 40, that is 30
    // pixels from the centre.
    const sPoint tip = centre + (rect.GetTop() - centre) * 1.5f;
    Painter.DrawLine(sRect(rect.ScaleToRel(centre), rect.ScaleToRel(tip)), IZoomedPainter::White);
}

void TurnedRectPainter::Draw(const TurnedRect& rect, const sPoint& pointer)
{
    // A rectangle without extent has no marks to take either.
    if (isEmpty(rect))
        return;
    DrawRect(rect);
    // (0, 0) here means no grab point is near the pointer.
    const sPoint g = rect.GetClosestGrabPointTo(pointer);
    if (g != sPoint(0.0f, 0.0f))
        Painter.DrawPointVector(std::vector<sPoint>{g}, sPoint(15.0f, 15.0f), IZoomedPainter::White);
}
