#pragma once
// A rectangle the user moves, resizes and turns over a picture: centre, size
// and rotation in pixels of the picture it lies on. It knows the mouse drags
// that change it and the corners that become the outline of the marked
// region; TurnedRectPainter draws it with its grab marks.

#include <vector>

#include "geometry.h"

class IZoomedPainter;

class TurnedRect {
public:
    // Everything zero, the conversion matrices too: until setImgSize every
    // conversion gives (0, 0).
    TurnedRect() = default;

    // Centre, size and rotation stay in pixels.
    void setImgSize(const sPoint& size);
    sPoint ScaleToRel(const sPoint& pixels) const;

    sPoint GetPos() const { return Centre; }
    sPoint GetSize() const { return Size; }
    float GetRotation() const { return Rotation; }
    sPoint GetImgSize() const { return ImageSize; }

    // Half the width along the own x axis, half the height along the own y
    // axis (pixels).
    sPoint GetXDir() const;
    sPoint GetYDir() const;
    // Middle of the top edge.
    sPoint GetTop() const;
    sPoint GetTopLeft() const;
    sPoint GetTopRight() const;
    sPoint GetBottomLeft() const;
    sPoint GetBottomRight() const;

    // The rectangle spanned by two relative points; a drag upwards gives a
    // half turn, so the top edge lies where the drag began.
    void SetRect(sRect r);
    // p in pixels; the border counts as inside; a rectangle of size 0 holds
    // nothing.
    bool IsInside(const sPoint& p) const;
    // Top-left, top-right, bottom-right, bottom-left (pixels).
    std::vector<sPoint> GetCornerPoints() const;
    // The same corners, relative.
    std::vector<sPoint> getConturePoints() const;
    // The four corners (top-left, top-right, bottom-left, bottom-right), then
    // the left, top, right and bottom edge midpoints (pixels).
    std::vector<sPoint> GetGrabPoints() const;
    // The grab point within 10 pixels nearest to the relative point p, as a
    // relative point; (0, 0) when there is none.
    sPoint GetClosestGrabPointTo(const sPoint& p) const;
    // Applies the drag press -> current (relative) to the rectangle: near an
    // edge midpoint it resizes symmetrically, near a corner it turns, inside
    // it moves. False, and nothing changes, for a press on nothing.
    bool HandleMouse(const sPoint& press, const sPoint& current);

private:
    enum Grab { None = -1, TopLeft, TopRight, BottomRight, BottomLeft, Left, Right, Top, Bottom };

    sPoint toAbs(const sPoint& rel) const;
    // The grab point nearest to q (pixels) within 10 pixels, in the order of
    // the candidates; None also when it lies at the picture's origin, where
    // the relative answer cannot tell it from "none".
    Grab closestGrab(const sPoint& q) const;
    sPoint grabPoint(Grab g) const;

    sPoint Centre;
    float Rotation = 0.0f;
    sPoint Size;
    sPoint ImageSize;
    sMatrix ToAbsolute;
    sMatrix ToRelative;
};

class TurnedRectPainter {
public:
    explicit TurnedRectPainter(IZoomedPainter& painter) : Painter(painter) {}

    // Outline in red, corner marks green, edge marks black, and a white line
    // from the centre out through the top edge.
    void DrawRect(const TurnedRect& rect);
    // As DrawRect, and the grab point a press at the relative pointer would
    // take, marked larger in white.
    void Draw(const TurnedRect& rect, const sPoint& pointer);

private:
    IZoomedPainter& Painter;
};
