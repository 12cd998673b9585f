#include "FilePatternDrawer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "AtomicFile.h"
#include "StomachPattern.h"
#include "exceptions.h"

namespace {

// Black, with the value of each cell in the red channel (OpenCV's order is
// blue, green, red).
template <class Value>
void writeRedImage(const std::string& file, float width, float height, Value value)
{
    cv::Mat image(int(height), int(width), CV_8UC3, cv::Scalar::all(0));
    for (int x = 0; x < image.cols; ++x)
        for (int y = 0; y < image.rows; ++y)
            image.at<cv::Vec3b>(y, x)[2] = value(x, y);
    // The temporary file keeps the extension, by which the writer picks the
    // format; an unknown one throws OpenCV's error.
    bp::AtomicFile out(file);
    if (!cv::imwrite(out.tempPath(), image))
        throw bp::io_error("Cannot write " + file);
    out.commit();
}

}  // namespace

void FilePatternDrawer::drawFullPattern(const cStomachPattern&)
{
    throw bp::not_implemented_exception("drawFullPattern");
}

void FilePatternDrawer::drawFullPattern(const cContinousPattern& pattern)
{
    const sPoint size = pattern.GetSize();
    writeRedImage(File, size.x, size.y,
                  [&](int x, int y) { return static_cast<unsigned char>(0 - pattern.DataAt(x, y)); });
}

void FilePatternDrawer::drawCmpData(const cContinousPattern& pattern)
{
    const sPoint size = pattern.GetSize();
    writeRedImage(File, size.x * 0.25f, size.y * 0.25f, [&](int x, int y) { return pattern.CmpDataAt(x, y); });
}
