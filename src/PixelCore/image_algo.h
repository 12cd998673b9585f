#pragma once
// Whole-image functions: image_algo samples and compares, modimage changes.
// Coordinates are pixels unless the name ends in Rel.

#include <vector>

#include "PixelCore.h"

namespace image_algo {

// Both coordinates strictly smaller.
bool operator<(const sPoint& a, const sPoint& b);
// Both coordinates strictly greater, or exactly equal: not the negation of <.
bool operator>=(const sPoint& a, const sPoint& b);

// Share of pixel positions whose colours agree within 1 per channel; 0 for
// images of different size.
float ImageEquality(const cPixelCore& a, const cPixelCore& b);

// Colours sampled at unit steps from p1 towards p2 (p2 itself excluded).
std::vector<sColor> ColorGradient(const cPixelCore& img, const sPoint& p1, const sPoint& p2);
std::vector<sColor> ColorGradientRel(const cPixelCore& img, const sPoint& p1, const sPoint& p2);
// The samples of every consecutive pair, concatenated; at least two points.
std::vector<sColor> ColorGradient(const cPixelCore& img, const std::vector<sPoint>& pts);
std::vector<sColor> ColorGradientRel(const cPixelCore& img, const std::vector<sPoint>& pts);

// A part of an image scaled for display: RGB and alpha bytes row by row.
struct sScaledArea {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgb;    // Width * Height * 3
    std::vector<unsigned char> Alpha;  // Width * Height
    bool Translucent = false;          // some alpha below 255
};

// The relative area of img scaled onto a target of width x height pixels, of
// which only the columns [x0, x1) and rows [y0, y1) are rendered (the part a
// window shows). When enlarging, smooth interpolates; otherwise every image
// pixel stays a sharp block, as a zoomed view wants. Shrinking always
// averages. An area reaching beyond the image repeats its edge pixels.
// Empty (Width 0) when there is nothing to render.
sScaledArea ScaleArea(const cPixelCore& img, const sRect& area, long width, long height, long x0, long y0, long x1,
                      long y1, bool smooth);

}  // namespace image_algo

namespace modimage {

void HistogramEqualization(cPixelCore& img);
// Stretches each channel between its 0.5 % and 99.5 % order statistics.
void WhiteBalance(cPixelCore& img);
// Bilinear scaling of the colours; the result is opaque and unnamed.
cPixelCore scaleImage(const cPixelCore& img, float factor);
// Per-channel median of the window reaching radius pixels left and up and
// radius - 1 right and down; radius 0 leaves the image as it is.
void MedianFilter(cPixelCore& img, unsigned int radius);
// The median filter, applied only to pixels within tolerance of colour.
void RemoveColor(cPixelCore& img, unsigned int radius, sColor colour, unsigned int tolerance);

}  // namespace modimage
