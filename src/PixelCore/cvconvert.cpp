/*
 * Converts between cPixelCore planes and OpenCV matrices. The two outbound functions wrap the
 * existing pixel memory without copying, while CVTocImage copies a matrix into a new image.
 */
#include "cvconvert.h"

#include "exceptions.h"

void cImageToCV(const cPixelCore& img, cv::Mat& out)
{
    const auto& plane = img.GetvImage();
    // An empty plane gives an empty matrix of the matching type instead of a header over no data.
    if (plane.width() <= 0 || plane.height() <= 0) {
        out = cv::Mat(0, 0, CV_8UC3);
        return;
    }
    // The header writes through to the image, as callers expect.
    auto* data = const_cast<vigra::RGBValue<unsigned char>*>(plane.data());
    // A vigra BasicImage stores its rows back to back, so the step is the width times three bytes.
    out = cv::Mat(plane.height(), plane.width(), CV_8UC3, static_cast<void*>(data),
                  size_t(plane.width()) * 3);
}

void BImageToCV(const vigra::BasicImage<unsigned char>& img, cv::Mat& out)
{
    if (img.width() <= 0 || img.height() <= 0) {
        out = cv::Mat(0, 0, CV_8UC1);
        return;
    }
    out = cv::Mat(img.height(), img.width(), CV_8UC1, const_cast<unsigned char*>(img.data()),
                  size_t(img.width()));
}

void CVTocImage(const cv::Mat& in, cPixelCore& img)
{
    const int type = in.type();
    if (type != CV_8UC1 && type != CV_8UC3)
        throw bp::not_implemented_exception("Unknown image type!");
    vigra_precondition(in.dims == 2 && in.rows > 0 && in.cols > 0,
                       "CVTocImage(): the matrix has no pixels.");

    cPixelCore::RgbImage rgb(in.cols, in.rows);
    // Row by row through the matrix's step: a region of a larger matrix
    // converts as well as a continuous one.
    for (int y = 0; y < in.rows; ++y) {
        const unsigned char* row = in.ptr<unsigned char>(y);
        auto* dst = &rgb(0, y);
        if (type == CV_8UC1) {
            for (int x = 0; x < in.cols; ++x)
                dst[x] = vigra::RGBValue<unsigned char>(row[x], row[x], row[x]);
        } else {
            // Channels are copied in stored order with no swap, so a matrix read by imread comes
            // out with red and blue exchanged.
            for (int x = 0; x < in.cols; ++x, row += 3)
                dst[x] = vigra::RGBValue<unsigned char>(row[0], row[1], row[2]);
        }
    }
    // Assigning a freshly built image replaces both planes and clears the name.
    img = cPixelCore(rgb);
}
