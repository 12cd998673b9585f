#pragma once
// The seams between the pattern model, the drawing library and the zoomable
// picture widget. Toolkit-free: implementations live with the toolkit code.

#include <vector>

#include "geometry.h"

class cStomachPattern;
class cContinousPattern;

// Double dispatch target of cStomachPattern::Draw and DrawCmpData.
class IPatternDrawer {
public:
    virtual ~IPatternDrawer() = default;
    virtual void drawFullPattern(const cStomachPattern& pattern) = 0;
    virtual void drawFullPattern(const cContinousPattern& pattern) = 0;
    virtual void drawCmpData(const cContinousPattern& pattern) = 0;
};

// Draws in relative picture coordinates (0..1 of width and height).
class IZoomedPainter {
public:
    enum Color { White = 0, Black = 1, Red = 2, Green = 3, Blue = 4, Cyan = 5, Grey = 6 };

    virtual ~IZoomedPainter() = default;
    virtual void DrawRect(const sRect& r, Color c) = 0;
    // The line from r.tl to r.br.
    virtual void DrawLine(const sRect& r, Color c) = 0;
    // A filled mark of size device pixels centred on each point.
    virtual void DrawPointVector(const std::vector<sPoint>& points, const sPoint& size, Color c) = 0;
    virtual void DrawLineVector(const std::vector<sPoint>& points, Color c) = 0;
};

// An overlay that the zoomable picture widget asks to draw itself.
class IwxExtraDrawer {
public:
    virtual ~IwxExtraDrawer() = default;
    virtual void Draw(IZoomedPainter& painter) = 0;
};
