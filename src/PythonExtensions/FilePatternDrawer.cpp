#include "FilePatternDrawer.h"

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "AtomicFile.h"
#include "StomachPattern.h"
#include "exceptions.h"

namespace {

// The codecs pick the format by extension, dot included.
std::string extensionOf(const std::string& file)
{
    const std::string::size_type dot = file.find_last_of('.');
    const std::string::size_type slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return file.substr(dot);
}

// Black, with the value of each cell in the red channel (OpenCV's order is
// blue, green, red).
template <class Value>
void writeRedImage(const std::string& file, float width, float height, Value value)
{
    cv::Mat image(int(height), int(width), CV_8UC3, cv::Scalar::all(0));
    for (int x = 0; x < image.cols; ++x)
        for (int y = 0; y < image.rows; ++y)
            image.at<cv::Vec3b>(y, x)[2] = value(x, y);
    std::vector<unsigned char> bytes;
    cv::imencode(extensionOf(file), image, bytes);
    bp::AtomicFile out(file);
    out.write(bytes.data(), bytes.size());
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
