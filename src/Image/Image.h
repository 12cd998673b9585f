#pragma once
// The image the user interface draws: a cPixelCore that paints itself,
// scaled, into a device context. Its data and constructors need no toolkit
// (library ImageCore); Draw, DrawArea and ShowInWindow are in library Image.

#include <string>

#include "PixelCore.h"

class wxDC;

class cImage : public cPixelCore {
public:
    cImage();
    cImage(const cImage& other);
    // Not explicit: results of the image functions wrap without ceremony.
    cImage(const cPixelCore& other);
    explicit cImage(const std::string& file);
    cImage(const cPixelCore& src, const sRect& area);
    explicit cImage(const sPoint& size);
    explicit cImage(const RgbImage& rgb);
    cImage& operator=(const cImage& other);
    ~cImage() override;

    // Paints the whole image into target (device pixels), filling it.
    void Draw(wxDC& dc, const sRect& target, bool smooth = false) const;
    // Paints the relative area of the image into target, filling it. When
    // enlarging, smooth interpolates; otherwise every image pixel stays a
    // sharp block, as a zoomed view wants. Shrinking always averages.
    void DrawArea(wxDC& dc, const sRect& target, const sRect& area, bool smooth = false) const;
    // Opens a frame of its own showing a copy of the image; needs a running
    // wx application.
    void ShowInWindow() const;
};
