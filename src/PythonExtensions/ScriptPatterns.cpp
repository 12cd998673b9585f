/*
 * Builds the two script-only salamander patterns. Every ThreeBandSalamanderPattern constructor
 * sets the 80 x 320 size, then loads a file, copies another pattern, or thresholds an image of
 * exactly that size into the pattern bytes and recomputes the comparison data. MSaPattern and
 * SSaPattern only choose the threshold function (Otsu on grey, k-means on HSV) and forward to the
 * shared steps, both in their constructors and in fillDataFromImage.
 */
#include "ScriptPatterns.h"

#include <stdexcept>

#include "Image.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

const float Width = 80.0f;
const float Height = 320.0f;

}  // namespace

sPoint ThreeBandSalamanderPattern::GetPatternSize() { return sPoint(Width, Height); }

ThreeBandSalamanderPattern::ThreeBandSalamanderPattern()
{
    ResetMembers();
    SetSize(GetPatternSize());
}

ThreeBandSalamanderPattern::ThreeBandSalamanderPattern(const ThreeBandSalamanderPattern& other)
    : cContinousPattern(other)
{
    ResetMembers();
    SetSize(GetPatternSize());
    CopyFromPattern(other);
}

ThreeBandSalamanderPattern::ThreeBandSalamanderPattern(const char* file) : ThreeBandSalamanderPattern()
{
    LoadFromFile(file);
}

ThreeBandSalamanderPattern::ThreeBandSalamanderPattern(const cPixelCore& image,
                                                       cv::Mat (*threshold)(const cv::Mat&))
    : ThreeBandSalamanderPattern()
{
    // Memory is reserved for the size the delegated constructor set, before the image size is
    // checked.
    ReserveMemory();
    const sPoint size = image.GetSize();
    // Exact comparison with the float constants: an 81 x 320 image throws, and no scaling is
    // tried.
    if (size.x != Width || size.y != Height)
        throw std::runtime_error("Wrong image size!");
    fillFromImage(image, threshold);
    // Comparison data are recomputed only after the bytes are filled, so they match the
    // thresholded image.
    recalcCmpData();
    StoredValue = 0.0f;
}

void ThreeBandSalamanderPattern::fillFromImage(const cPixelCore& image, cv::Mat (*threshold)(const cv::Mat&))
{
    cv::Mat rgb;
    cImageToCV(image, rgb);
    copyDataFromcvImage(threshold(rgb));
}

CompareParameters ThreeBandSalamanderPattern::GetCompareParameters() const
{
    // Three parts stacked vertically, shifts of up to 4 across and 8 along in steps of 1, a
    // vertical scale range of 0.1 in steps of 0.05, and no rotation, horizontal scale or margins.
    CompareParameters p;
    p.NumPartsX = 1;
    p.NumPartsY = 3;
    p.PartStepX = 1;
    p.PartStepY = 2;
    p.TransX = 4;
    p.TransY = 8;
    p.TransStep = 1;
    p.dropWorst = 0;
    p.ScaleX = 0.0f;
    p.ScaleY = 0.1f;
    p.ScaleStep = 0.05f;
    p.Rotation = 0.0f;
    p.MarginLeftRight = 0.0f;
    p.MarginTopBottom = 0.0f;
    p.scaleOrigin = CompareParameters::FROM_ZEROZERO;
    return p;
}

MSaPattern::MSaPattern() = default;
MSaPattern::MSaPattern(const cPixelCore& image) : ThreeBandSalamanderPattern(image, &thresholding::OtsuOnGrayscale) {}
MSaPattern::MSaPattern(const MSaPattern& other) = default;
MSaPattern::MSaPattern(const char* file) : ThreeBandSalamanderPattern(file) {}
MSaPattern::~MSaPattern() = default;

std::unique_ptr<MSaPattern> MSaPattern::createFromImage(const cPixelCore& image)
{
    return std::make_unique<MSaPattern>(image);
}

void MSaPattern::fillDataFromImage(const cPixelCore& image) { fillFromImage(image, &thresholding::OtsuOnGrayscale); }
// A throwaway default pattern, which holds no bytes, supplies the fixed parameters.
std::string MSaPattern::GetParameterString() { return ParameterString(MSaPattern().GetCompareParameters()); }
sPoint MSaPattern::GetMSaPatternSize() { return GetPatternSize(); }

SSaPattern::SSaPattern() = default;
SSaPattern::SSaPattern(const cImage& image) : ThreeBandSalamanderPattern(image, &thresholding::kMeansOnHSV) {}
SSaPattern::SSaPattern(const SSaPattern& other) = default;
SSaPattern::SSaPattern(const char* file) : ThreeBandSalamanderPattern(file) {}
SSaPattern::~SSaPattern() = default;

std::unique_ptr<SSaPattern> SSaPattern::createFromImage(const cImage& image)
{
    return std::make_unique<SSaPattern>(image);
}

void SSaPattern::fillDataFromImage(const cImage& image) { fillFromImage(image, &thresholding::kMeansOnHSV); }
std::string SSaPattern::GetParameterString() { return ParameterString(SSaPattern().GetCompareParameters()); }
sPoint SSaPattern::GetSSaPatternSize() { return GetPatternSize(); }
