// The script commands built on VIGRA's and OpenCV's filters, and the export.

#include "ImageTransformation.h"
#include "ScriptImageFunctions.h"
#include "cvconvert.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/lexical_cast.hpp>
#include <opencv2/imgproc.hpp>
#include <vigra/convolution.hxx>
#include <vigra/cornerdetection.hxx>
#include <vigra/flatmorphology.hxx>
#include <vigra/labelimage.hxx>
#include <vigra/separableconvolution.hxx>

// Neighbourhood filters write into a fresh image first, so that a script may
// name the same image as source and target.
namespace {

typedef ImageTransformation::GrayImage GrayImage;

void assign(GrayImage& dst, const GrayImage& tmp)
{
    std::copy(tmp.begin(), tmp.end(), dst.begin());
}

cv::Mat matView(const GrayImage& img)
{
    cv::Mat m;
    BImageToCV(img, m);
    return m;
}

}  // namespace

std::string ImageTransformation::histeq(const Tokens& p)
{
    checkParamCount(p, 2, "histeq");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // Pixel-wise through a lookup table after the histogram: in place is safe.
    vigra::histogramEqualization(src.upperLeft(), src.lowerRight(), src.accessor(),
                                 dst.upperLeft(), dst.accessor());
    return p[2];
}

std::string ImageTransformation::rankFilter(const Tokens& p, const std::string& name,
                                            bool fixedRank, float rank)
{
    checkParamCount(p, fixedRank ? 3 : 4, name);
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    if (!fixedRank)
        rank = static_cast<float>(boost::lexical_cast<double>(p[4]));
    int radius = boost::lexical_cast<int>(p[3]);
    // A disc wider than the image holds the same pixels as one just as wide;
    // the filter's tables grow with the radius, so it is bounded here.
    if (radius > Width + Height)
        radius = Width + Height;
    GrayImage tmp(Width, Height);
    vigra::discRankOrderFilter(srcImageRange(src), destImage(tmp), radius, rank);
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::dilate(const Tokens& p) { return rankFilter(p, "dilate", true, 1.0f); }
std::string ImageTransformation::erode(const Tokens& p) { return rankFilter(p, "erode", true, 0.0f); }
std::string ImageTransformation::median(const Tokens& p) { return rankFilter(p, "median", true, 0.5f); }
std::string ImageTransformation::rankOrderFilter(const Tokens& p)
{
    return rankFilter(p, "rankOrderFilter", false, 0.0f);
}

std::string ImageTransformation::smooth(const Tokens& p)
{
    checkParamCount(p, 3, "smooth");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    const double scale = boost::lexical_cast<double>(p[3]);
    GrayImage tmp(Width, Height);
    vigra::gaussianSmoothing(srcImageRange(src), destImage(tmp), scale, scale);
    assign(dst, tmp);
    return p[2];
}

// The kernel is a second difference (1, -2, 1), whatever the command names
// suggest; sums are clamped into 0..255 by the 8-bit target.
std::string ImageTransformation::gradx(const Tokens& p)
{
    checkParamCount(p, 2, "gradx");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    vigra::Kernel1D<double> k;
    k.initSecondDifference3();
    GrayImage tmp(Width, Height);
    vigra::separableConvolveX(srcImageRange(src), destImage(tmp), kernel1d(k));
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::grady(const Tokens& p)
{
    checkParamCount(p, 2, "grady");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    vigra::Kernel1D<double> k;
    k.initSecondDifference3();
    GrayImage tmp(Width, Height);
    vigra::separableConvolveY(srcImageRange(src), destImage(tmp), kernel1d(k));
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::cornerResponse(const Tokens& p)
{
    checkParamCount(p, 3, "cornerResponse");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    const double scale = boost::lexical_cast<double>(p[3]);
    GrayImage tmp(Width, Height);
    vigra::cornerResponseFunction(srcImageRange(src), destImage(tmp), scale);
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::foerstnerCorner(const Tokens& p)
{
    checkParamCount(p, 3, "foerstnerCorner");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    const double scale = boost::lexical_cast<double>(p[3]);
    GrayImage tmp(Width, Height);
    vigra::foerstnerCornerDetector(srcImageRange(src), destImage(tmp), scale);
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::rohrCorner(const Tokens& p)
{
    checkParamCount(p, 3, "rohrCorner");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    const double scale = boost::lexical_cast<double>(p[3]);
    GrayImage tmp(Width, Height);
    vigra::rohrCornerDetector(srcImageRange(src), destImage(tmp), scale);
    assign(dst, tmp);
    return p[2];
}

std::string ImageTransformation::label(const Tokens& p)
{
    checkParamCount(p, 2, "label");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    // 32-bit labels never run out; the target keeps each label's low byte.
    vigra::BasicImage<vigra::UInt32> labels(Width, Height);
    vigra::labelImage(srcImageRange(src), destImage(labels), true);
    auto d = dst.begin();
    for (auto l = labels.begin(); l != labels.end(); ++l, ++d)
        *d = static_cast<unsigned char>(*l & 0xff);
    return p[2];
}

std::string ImageTransformation::fillHoles(const Tokens& p)
{
    checkParamCount(p, 2, "fillHoles");
    GrayImage& src = getImg(p[1], false);
    GrayImage& dst = getImg(p[2], true);
    const cv::Mat view = matView(src);
    cv::Mat a = view.clone();
    cv::Mat b = view.clone();
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(a, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (size_t i = 0; i < contours.size(); ++i)
        if (hierarchy[i][3] >= 0)
            cv::drawContours(b, contours, static_cast<int>(i), cv::Scalar(255), -1, cv::LINE_8,
                             hierarchy, 0);
    cv::Mat target = matView(dst);
    b.copyTo(target);
    return p[2];
}

std::string ImageTransformation::save(const Tokens& p)
{
    checkParamCount(p, 2, "save");
    const GrayImage& src = getImg(p[1], false);
    vigra::SaveImg(src, p[2]);
    return p[1];
}

// ---- replacing a file safely -----------------------------------------------

std::string bp_script::makeTemporaryBeside(const std::string& file, int& fd)
{
    const size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : base.substr(dot);
    std::vector<char> name;
    const std::string pattern = dir + ".bp-save-XXXXXX" + ext;
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemps(name.data(), static_cast<int>(ext.size()));
    if (fd < 0)
        throw std::runtime_error("Cannot write image " + file + ": " + std::strerror(errno));
    return std::string(name.data());
}

void bp_script::abandonReplacing(const std::string& tmp, int fd)
{
    if (fd >= 0)
        ::close(fd);
    ::unlink(tmp.c_str());
}

void bp_script::finishReplacing(const std::string& tmp, int fd, const std::string& file)
{
    struct stat st;
    const bool written = ::fsync(fd) == 0 && ::fstat(fd, &st) == 0 && st.st_size > 0;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool moded = ::fchmod(fd, 0666 & ~mask) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !moded || !closed || ::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("Cannot write image " + file + ": " + std::strerror(err));
    }
}
