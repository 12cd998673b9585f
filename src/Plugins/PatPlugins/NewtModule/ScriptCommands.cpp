// The script commands built on VIGRA's and OpenCV's filters, and the export.

#include "AtomicFile.h"
#include "ImageTransformation.h"
#include "ScriptImageFunctions.h"
#include "cvconvert.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

// A Gaussian kernel reaches three scales to each side, so any scale above
// the image's width plus height gives a kernel longer than every row and
// column; bounding it keeps a kernel of gigabytes (or an overflow of its
// size) from being built before the image is found too small. NaN passes on
// to VIGRA's own check.
double boundedScale(double scale, int width, int height)
{
    const double limit = static_cast<double>(width) + static_cast<double>(height);
    return scale > limit ? limit : scale;
}

double gaussianScale(const std::string& text, int width, int height)
{
    return boundedScale(boost::lexical_cast<double>(text), width, height);
}

cv::Mat matView(const GrayImage& img)
{
    cv::Mat m;
    BImageToCV(img, m);
    return m;
}

}  // namespace

// The kernels are built as VIGRA builds them for the filter, so the reach is
// exactly the one VIGRA checks. A step whose parameters are missing, cannot
// be read or are refused by VIGRA anyway reports that itself when it runs.
std::pair<int, int> ImageTransformation::filterReach(const Step& step) const
{
    const Command c = step.first;
    const Tokens& p = step.second;
    if (c == &ImageTransformation::gradx || c == &ImageTransformation::grady) {
        if (p.size() < 3)
            return {0, 0};
        return c == &ImageTransformation::gradx ? std::make_pair(1, 0) : std::make_pair(0, 1);
    }
    const bool smoothing = c == &ImageTransformation::smooth;
    // The corner detectors build on the structure tensor, whose widest kernel
    // is the Gaussian's first derivative at the scale.
    const bool corners = c == &ImageTransformation::cornerResponse || c == &ImageTransformation::foerstnerCorner ||
                         c == &ImageTransformation::rohrCorner;
    double scale = 0.0;
    if (!(smoothing || corners) || p.size() < 4 || !boost::conversion::try_lexical_convert(p[3], scale) ||
        !(scale > 0.0))
        return {0, 0};
    vigra::Kernel1D<double> kernel;
    if (smoothing)
        kernel.initGaussian(boundedScale(scale, Width, Height));
    else
        kernel.initGaussianDerivative(boundedScale(scale, Width, Height), 1);
    const int reach = std::max(kernel.right(), -kernel.left());
    return {reach, reach};
}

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
    const double scale = gaussianScale(p[3], Width, Height);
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
    const double scale = gaussianScale(p[3], Width, Height);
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
    const double scale = gaussianScale(p[3], Width, Height);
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
    const double scale = gaussianScale(p[3], Width, Height);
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

void bp_script::writeReplacing(const std::string& file, const std::function<void(const std::string&)>& write)
{
    bp::AtomicFile out(file);
    write(out.tempPath());
    // An exporter that declines silently must not replace a good file by an
    // empty one.
    struct stat st;
    if (::stat(out.tempPath().c_str(), &st) != 0 || st.st_size <= 0)
        throw bp::io_error("Cannot write image " + file + ": nothing was written");
    out.commit();
}
