#pragma once
// Drawing of relative geometry (fractions 0..1) into a toolkit device context.
// A relative point p lands in the target rectangle R at
// R.tl + (R.br - R.tl) * p per axis, truncated to whole device pixels. The
// "Zoomed" functions first map through a zoom rectangle, so that only its
// part of the picture covers the screen rectangle.

#include <vector>

#include "geometry.h"

class wxDC;
class wxPen;
class wxBrush;

class Sketchwork {
public:
    // p[0]-p[1], then p[1]-p[1+step], p[1+step]-p[1+2*step], ...
    static void DrawLineVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& target,
                               const wxPen& pen, int step);
    // A filled size.x x size.y rectangle centred on each point, outlined with
    // the DC's current pen.
    static void DrawPointVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& target,
                                const sPoint& size, const wxBrush& brush);
    // Each triangle filled by the odd-even rule.
    static void DrawTriangleVector(const std::vector<sTriangle>& triangles, wxDC& dc,
                                   const sRect& target, const wxPen& pen, const wxBrush& brush);

    // p[0]-p[step], p[step]-p[2*step], ...; each segment clipped to zoom.
    static void DrawZoomedLineVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& screen,
                                     const sRect& zoom, const wxPen& pen, int step);
    // Marks only the points inside zoom (borders included).
    static void DrawZoomedPointVector(const std::vector<sPoint>& points, wxDC& dc, const sRect& screen,
                                      const sRect& zoom, const sPoint& size, const wxBrush& brush);
    // The closed outline of r.
    static void DrawZoomedRectangle(const sRect& r, wxDC& dc, const sRect& screen, const sRect& zoom,
                                    const wxPen& pen);
};
