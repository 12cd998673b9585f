#pragma once
// How a belly image is painted into a rectangle of a device context; the
// default paints it unchanged. Stateless: one painter may serve many widgets.

#include "geometry.h"

class cImage;
class wxDC;

class StomImagePainter {
public:
    virtual ~StomImagePainter() = default;
    // rect in device pixels of dc.
    virtual void paint(wxDC& dc, const cImage& image, const sRect& rect) const = 0;
};

class DefaultStomImagePainter : public StomImagePainter {
public:
    // The whole image stretched into rect.
    void paint(wxDC& dc, const cImage& image, const sRect& rect) const override;
};
