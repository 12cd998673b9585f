#include "ScriptPatterns.h"

#include <stdexcept>

#include "Image.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

const float MSaWidth = 80.0f, MSaHeight = 320.0f;
const float SSaWidth = 80.0f, SSaHeight = 320.0f;

// Both classes compare three bands with wide vertical shifts and scales.
CompareParameters threeBandParameters()
{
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

void requireSize(const cPixelCore& image, float width, float height)
{
    const sPoint size = image.GetSize();
    if (size.x != width || size.y != height)
        throw std::runtime_error("Wrong image size!");
}

cv::Mat rgbOf(const cPixelCore& image)
{
    cv::Mat rgb;
    cImageToCV(image, rgb);
    return rgb;
}

}  // namespace

sPoint MSaPattern::GetMSaPatternSize() { return sPoint(MSaWidth, MSaHeight); }

MSaPattern::MSaPattern()
{
    ResetMembers();
    SetSize(GetMSaPatternSize());
}

MSaPattern::MSaPattern(const cPixelCore& image) : MSaPattern()
{
    ReserveMemory();
    requireSize(image, MSaWidth, MSaHeight);
    fillDataFromImage(image);
    recalcCmpData();
    StoredValue = 0.0f;
}

MSaPattern::MSaPattern(const MSaPattern& other) : cContinousPattern(other)
{
    ResetMembers();
    SetSize(GetMSaPatternSize());
    CopyFromPattern(other);
}

MSaPattern::MSaPattern(const char* file) : MSaPattern() { LoadFromFile(file); }

MSaPattern::~MSaPattern() = default;

std::unique_ptr<MSaPattern> MSaPattern::createFromImage(const cPixelCore& image)
{
    return std::make_unique<MSaPattern>(image);
}

void MSaPattern::fillDataFromImage(const cPixelCore& image)
{
    copyDataFromcvImage(thresholding::OtsuOnGrayscale(rgbOf(image)));
}

CompareParameters MSaPattern::GetCompareParameters() const { return threeBandParameters(); }

std::string MSaPattern::GetParameterString() { return ParameterString(MSaPattern().GetCompareParameters()); }

sPoint SSaPattern::GetSSaPatternSize() { return sPoint(SSaWidth, SSaHeight); }

SSaPattern::SSaPattern()
{
    ResetMembers();
    SetSize(GetSSaPatternSize());
}

SSaPattern::SSaPattern(const cImage& image) : SSaPattern()
{
    ReserveMemory();
    requireSize(image, SSaWidth, SSaHeight);
    fillDataFromImage(image);
    recalcCmpData();
    StoredValue = 0.0f;
}

SSaPattern::SSaPattern(const SSaPattern& other) : cContinousPattern(other)
{
    ResetMembers();
    SetSize(GetSSaPatternSize());
    CopyFromPattern(other);
}

SSaPattern::SSaPattern(const char* file) : SSaPattern() { LoadFromFile(file); }

SSaPattern::~SSaPattern() = default;

std::unique_ptr<SSaPattern> SSaPattern::createFromImage(const cImage& image)
{
    return std::make_unique<SSaPattern>(image);
}

void SSaPattern::fillDataFromImage(const cImage& image)
{
    copyDataFromcvImage(thresholding::kMeansOnHSV(rgbOf(image)));
}

CompareParameters SSaPattern::GetCompareParameters() const { return threeBandParameters(); }

std::string SSaPattern::GetParameterString() { return ParameterString(SSaPattern().GetCompareParameters()); }
