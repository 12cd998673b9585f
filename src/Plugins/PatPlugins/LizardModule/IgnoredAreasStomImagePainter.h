#pragma once
// The lizard's belly-image painter: the image with its ignored (transparent)
// areas covered by red diagonal lines and outlined in red, so that even a
// one-pixel area stays visible.

#include <opencv2/core.hpp>

#include "StomImagePainter.h"

class IgnoredAreasStomImagePainter : public StomImagePainter {
public:
    void paint(wxDC& dc, const cImage& image, const sRect& rect) const override;

    // 255 on lines at 45 degrees falling to the right, 7 pixels apart
    // horizontally, over an image of size; 0 elsewhere.
    cv::Mat hatch(sPoint size) const;
    // colour (8-bit RGB) with the hatch inside the areas where alpha is not
    // 255 and the compared pixels bordering them set to pure red. The result
    // shares colour's pixels.
    cv::Mat combine(cv::Mat colour, const cv::Mat& alpha, const cv::Mat& hatch) const;
};
