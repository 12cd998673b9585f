/*
 * Draws relative geometry into a wxDC. The plain functions map points straight into a target
 * rectangle with MapToTarget. The zoomed ones first reject a zoom without extent, then clip
 * segments to the zoom or skip points outside it, and map what remains onto the screen rectangle
 * with MapThroughZoom. Every coordinate passes through Trunc before it reaches the DC, and pens
 * and brushes set here stay selected in the DC for later drawing.
 */
#include "Sketchwork.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

namespace {

// Truncation towards zero; far-off coordinates (deep zoom, points well
// outside the picture) are held within what the toolkit can take.
int Trunc(float v)
{
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined, so it is
    // mapped to 0 first.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f));
}

wxPoint MapToTarget(const sPoint& p, const sRect& r)
{
    // Example: target (10,20)-(170,660) and p (0.5, 0.25) give (10 + 160 * 0.5, 20 + 640 * 0.25) =
    // (90, 180).
    return wxPoint(Trunc(r.tl.x + (r.br.x - r.tl.x) * p.x), Trunc(r.tl.y + (r.br.y - r.tl.y) * p.y));
}

// A zoom rectangle without extent would divide by zero.
bool UsableZoom(const sRect& zoom)
{
    return zoom.br.x != zoom.tl.x && zoom.br.y != zoom.tl.y && std::isfinite(zoom.area());
}

sPoint MapThroughZoom(const sPoint& p, const sRect& screen, const sRect& zoom)
{
    // Example: screen (0,0)-(100,100), zoom (0.5,0.5)-(1,1) and p (0.75,0.75) give 0 + 0.25 * 100
    // / 0.5 = 50 on each axis.
    return sPoint(screen.tl.x + (p.x - zoom.tl.x) * (screen.br.x - screen.tl.x) / (zoom.br.x - zoom.tl.x),
                  screen.tl.y + (p.y - zoom.tl.y) * (screen.br.y - screen.tl.y) / (zoom.br.y - zoom.tl.y));
}

}  // namespace

void Sketchwork::DrawLineVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& target,
                                const wxPen& pen, int step)
{
    if (points.empty())
        return;
    dc.SetPen(pen);
    // A single point sets the pen but has no segment to draw.
    if (points.size() < 2)
        return;
    step = std::max(step, 1);
    // The first segment is always p[0]-p[1], whatever step is, and stepping then starts from p[1].
    // With five points and step 2 this draws p0-p1 and p1-p3, then stops because 3 + 2 is not
    // below 5.
    dc.DrawLine(MapToTarget(points[0], target), MapToTarget(points[1], target));
    for (size_t i = 1; i + step < points.size(); i += step)
        dc.DrawLine(MapToTarget(points[i], target), MapToTarget(points[i + step], target));
}

void Sketchwork::DrawPointVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& target,
                                 const sPoint& size, const wxBrush& brush)
{
    if (points.empty())
        return;
    dc.SetBrush(brush);
    for (const sPoint& p : points) {
        const wxPoint m = MapToTarget(p, target);
        dc.DrawRectangle(Trunc(m.x - size.x / 2), Trunc(m.y - size.y / 2), Trunc(size.x), Trunc(size.y));
    }
}

void Sketchwork::DrawTriangleVector(const std::vector<sTriangle>& triangles, wxDC& dc, const sRect& target,
                                    const wxPen& pen, const wxBrush& brush)
{
    dc.SetPen(pen);
    dc.SetBrush(brush);
    for (const sTriangle& t : triangles) {
        wxPoint corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = MapToTarget(t.Corners[i], target);
        dc.DrawPolygon(3, corners, 0, 0, wxODDEVEN_RULE);
    }
}

void Sketchwork::DrawZoomedLineVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& screen,
                                      const sRect& zoom, const wxPen& pen, int step)
{
    // The pen is set before any early return, so even an empty vector or an unusable zoom leaves
    // it selected.
    dc.SetPen(pen);
    if (!UsableZoom(zoom))
        return;
    step = std::max(step, 1);
    // Unlike DrawLineVector, segments start at p[0], and fewer than step + 1 points draw nothing.
    for (size_t i = 0; i + step < points.size(); i += step) {
        const sLine clipped = ClipLineToRectange(BuildLine(points[i], points[i + step]), zoom);
        // A segment outside the zoom collapses to one point: nothing to see,
        // and a round pen cap would still leave a dot there.
        if (clipped.Start == clipped.End)
            continue;
        // Mapping after clipping keeps both ends within the screen rectangle.
        const sPoint a = MapThroughZoom(clipped.Start, screen, zoom);
        const sPoint b = MapThroughZoom(clipped.End, screen, zoom);
        dc.DrawLine(Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y));
    }
}

void Sketchwork::DrawZoomedPointVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& screen,
                                       const sRect& zoom, const sPoint& size, const wxBrush& brush)
{
    if (points.empty())
        return;
    dc.SetBrush(brush);
    if (!UsableZoom(zoom))
        return;
    for (const sPoint& p : points) {
        // Borders count as inside; this relies on tl not being greater than br on either axis.
        if (p.x < zoom.tl.x || p.x > zoom.br.x || p.y < zoom.tl.y || p.y > zoom.br.y)
            continue;
        const sPoint m = MapThroughZoom(p, screen, zoom);
        dc.DrawRectangle(Trunc(m.x - size.x / 2), Trunc(m.y - size.y / 2), Trunc(size.x), Trunc(size.y));
    }
}

void Sketchwork::DrawZoomedRectangle(const sRect& r, wxDC& dc, const sRect& screen, const sRect& zoom,
                                     const wxPen& pen)
{
    // Corners in the order tl, bottom-left, br, top-right and back to tl, so the outline closes.
    const std::vector<sPoint> outline{r.tl, sPoint(r.tl.x, r.br.y), r.br, sPoint(r.br.x, r.tl.y), r.tl};
    DrawZoomedLineVector(outline, dc, screen, zoom, pen, 1);
}
