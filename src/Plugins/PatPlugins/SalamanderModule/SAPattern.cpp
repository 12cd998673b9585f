/*
 * Builds fixed-size 80 x 320 salamander patterns. Every constructor first runs initEmpty, then
 * stays empty, copies another pattern, loads a file, or thresholds an image of exactly that size
 * into pattern data and recomputes the comparison data. GetCompareParameters supplies the fixed
 * search settings, and GetParameterString formats them.
 */
#include "SAPattern.h"

#include <stdexcept>

#include "PixelCore.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

// The salamander size; constants, so nothing depends on the order in which
// the library's statics are initialised.
const float SAWidth = 80.0f;
const float SAHeight = 320.0f;

const int NumPartsX = 1;
const int NumPartsY = 10;
const int PartStepX = 1;
const int PartStepY = 5;
const int TransX = 4;
const int TransY = 6;
const float ScaleY = 0.05f;
const float Rotation = 0.0f;

}  // namespace

sPoint SAPattern::GetSAPatternSize() { return sPoint(SAWidth, SAHeight); }

void SAPattern::initEmpty()
{
    ResetMembers();
    SetSize(GetSAPatternSize());
}

SAPattern::SAPattern() { initEmpty(); }

SAPattern::SAPattern(const cPixelCore& image)
{
    initEmpty();
    ReserveMemory();
    const sPoint size = image.GetSize();
    // The comparison is exact, so an 80 x 321 image throws, after memory has already been
    // reserved.
    if (size.x != SAWidth || size.y != SAHeight)
        throw std::runtime_error("Wrong image size!");
    fillDataFromImage(image);
    recalcCmpData();
    // Reset only after data and comparison data are built.
    StoredValue = 0.0f;
}

SAPattern::SAPattern(const SAPattern& other) : cContinousPattern(other)
{
    initEmpty();
    CopyFromPattern(other);
}

SAPattern::SAPattern(const char* file)
{
    initEmpty();
    LoadFromFile(file);
}

SAPattern::~SAPattern() = default;

std::unique_ptr<SAPattern> SAPattern::createFromImage(const cPixelCore& image)
{
    return std::make_unique<SAPattern>(image);
}

void SAPattern::fillDataFromImage(const cPixelCore& image)
{
    cv::Mat rgb;
    cImageToCV(image, rgb);
    copyDataFromcvImage(thresholding::BasedOnHalfOfAdjustedCb(rgb));
}

CompareParameters SAPattern::GetCompareParameters() const
{
    CompareParameters p;
    p.NumPartsX = NumPartsX;
    p.NumPartsY = NumPartsY;
    p.PartStepX = PartStepX;
    p.PartStepY = PartStepY;
    p.TransX = TransX;
    p.TransY = TransY;
    p.TransStep = 1;
    p.dropWorst = 0;
    p.ScaleX = 0.0f;
    p.ScaleY = ScaleY;
    p.ScaleStep = 0.05f;
    p.Rotation = Rotation;
    p.MarginLeftRight = 0.0f;
    p.MarginTopBottom = 0.0f;
    p.scaleOrigin = CompareParameters::FROM_ZEROZERO;
    return p;
}

std::string SAPattern::GetParameterString()
{
    // A temporary empty pattern suffices because the parameters come from constants alone, not
    // from pattern data.
    return ParameterString(SAPattern().GetCompareParameters());
}
