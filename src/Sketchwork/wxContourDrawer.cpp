/*
 * Issues the painter calls for the contour overlay in a fixed order: the crop rectangle, both
 * contours, the lines joining their first points and their last points, then a mark at every
 * contour point. Contour points are first converted from rect-relative to picture-relative
 * coordinates.
 */
#include "wxContourDrawer.h"

wxContourDrawer::wxContourDrawer(const sRect& rect, const std::vector<sPoint>& contour1,
                                 const std::vector<sPoint>& contour2)
    : Rect(rect), Contour1(contour1), Contour2(contour2)
{
}

void wxContourDrawer::Draw(IZoomedPainter& painter)
{
    painter.DrawRect(Rect, IZoomedPainter::White);

    const sPoint size = Rect.br - Rect.tl;
    // Takes the vector by value, so the members stay rect-relative and Draw can run again.
    auto toPicture = [&](std::vector<sPoint> pts) {
        for (sPoint& p : pts)
            p = sPoint(Rect.tl.x + size.x * p.x, Rect.tl.y + size.y * p.y);
        return pts;
    };
    const std::vector<sPoint> c1 = toPicture(Contour1);
    const std::vector<sPoint> c2 = toPicture(Contour2);

    painter.DrawLineVector(c1, IZoomedPainter::White);
    painter.DrawLineVector(c2, IZoomedPainter::White);
    // An empty contour (metadata "contour" = []) has no ends to join.
    if (!c1.empty() && !c2.empty()) {
        painter.DrawLineVector({c1.front(), c2.front()}, IZoomedPainter::White);
        painter.DrawLineVector({c1.back(), c2.back()}, IZoomedPainter::White);
    }
    painter.DrawPointVector(c1, sPoint(6, 6), IZoomedPainter::Cyan);
    painter.DrawPointVector(c2, sPoint(6, 6), IZoomedPainter::Blue);
}
