/*
 * Shows a belly image with its ignored areas marked. paint converts a copy of the image and its
 * alpha plane to OpenCV matrices, builds diagonal lines of the image's size, lets combine colour
 * the lines inside the transparent areas and the opaque border around them, converts the result
 * back and draws it into rect.
 */
#include "IgnoredAreasStomImagePainter.h"

#include <opencv2/imgproc.hpp>

#include "Image.h"
#include "cvconvert.h"

void IgnoredAreasStomImagePainter::paint(wxDC& dc, const cImage& image, const sRect& rect) const
{
    cImage copy(image);
    cv::Mat colour;
    cImageToCV(copy, colour);
    cv::Mat alpha;
    BImageToCV(copy.GetAlphaImage(), alpha);
    const cv::Mat out = combine(colour, alpha, hatch(copy.GetSize()));
    cImage shown;
    CVTocImage(out, shown);
    shown.Draw(dc, rect, false);
}

cv::Mat IgnoredAreasStomImagePainter::hatch(sPoint size) const
{
    const int rows = static_cast<int>(size.y);
    const int cols = static_cast<int>(size.x);
    cv::Mat lines = cv::Mat::zeros(rows, cols, CV_8UC1);
    // The height, give or take rounding: the lines run at 45 degrees.
    const int k = static_cast<int>(static_cast<double>(size.y) / 0.9999536723708959);
    // The lines start up to k pixels left of the image, so the lower-left corner is also hatched.
    // With 320 rows, the first line runs from (-320, 0) to (0, 320).
    for (int x = -k; x < cols; x += 7)
        cv::line(lines, cv::Point(x, 0), cv::Point(x + k, rows), cv::Scalar(255), 1, cv::LINE_8);
    return lines;
}

cv::Mat IgnoredAreasStomImagePainter::combine(cv::Mat colour, const cv::Mat& alpha, const cv::Mat& hatch) const
{
    cv::Mat lines;
    // Where alpha is 0, ~alpha is 255 and the hatch passes whole. Where alpha is 255, no line
    // survives.
    cv::bitwise_and(~alpha, hatch, lines);
    // The image border does not erode: only ignored pixels make an outline.
    cv::Mat eroded;
    cv::erode(alpha, eroded, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    cv::Mat edge;
    // The edge is the opaque pixels whose 3 x 3 neighbourhood holds an ignored pixel. This makes
    // even a one-pixel hole get a red ring.
    cv::bitwise_and(alpha, ~eroded, edge);
    cv::Mat mask;
    cv::bitwise_or(lines, edge, mask);
    // This is red in RGB channel order. The matrix shares colour's pixels, so this writes into
    // colour.
    colour.setTo(cv::Scalar(255, 0, 0), mask);
    return colour;
}
