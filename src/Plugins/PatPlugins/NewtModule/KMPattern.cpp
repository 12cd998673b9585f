/*
 * Builds the newt's belly pattern at the fixed size 80 x 320. Every constructor first resets the
 * members and sets that size through initEmpty, then fills the data from an image, another pattern
 * or a file. From an image, fillDataFromImage converts it to an OpenCV matrix, thresholds it and
 * copies the result in, and recalcCmpData then runs on the new bytes.
 */
#include "KMPattern.h"

#include <stdexcept>

#include "PixelCore.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

const float kWidth = 80.0f;
const float kHeight = 320.0f;

}  // namespace

sPoint cKMPattern::GetKMPatternSize() { return sPoint(kWidth, kHeight); }

void cKMPattern::initEmpty()
{
    ResetMembers();
    SetSize(GetKMPatternSize());
}

cKMPattern::cKMPattern() { initEmpty(); }

cKMPattern::cKMPattern(const cPixelCore& image)
{
    initEmpty();
    ReserveMemory();
    const sPoint size = image.GetSize();
    // The check comes after memory is reserved and compares against the size initEmpty just set; a
    // mismatch on either axis throws before any data is filled.
    if (size.x != GetSize().x || size.y != GetSize().y) throw std::runtime_error("Wrong image size!");
    fillDataFromImage(image);
    recalcCmpData();
    StoredValue = 0.0f;
}

cKMPattern::cKMPattern(const cKMPattern& other) : cContinousPattern(other)
{
    initEmpty();
    // Runs after initEmpty so that its reset cannot clear the copied data.
    CopyFromPattern(other);
}

cKMPattern::cKMPattern(const char* file)
{
    initEmpty();
    LoadFromFile(file);
}

cKMPattern::~cKMPattern() = default;

std::unique_ptr<cKMPattern> cKMPattern::createFromImage(const cPixelCore& image)
{
    return std::make_unique<cKMPattern>(image);
}

void cKMPattern::fillDataFromImage(const cPixelCore& image)
{
    cv::Mat rgb;
    cImageToCV(image, rgb);
    copyDataFromcvImage(thresholding::BasedOnMaximumOfAverage(rgb));
}

CompareParameters cKMPattern::GetCompareParameters() const
{
    CompareParameters p;
    p.NumPartsX = 1;
    p.NumPartsY = 10;
    p.PartStepX = 1;
    p.PartStepY = 5;
    p.TransX = 4;
    p.TransY = 6;
    p.TransStep = 1;
    p.dropWorst = 0;
    p.ScaleX = 0.0f;
    // Only y is scaled, from 0 in steps of 0.05; shifts reach 4 cells in x and 6 in y.
    p.ScaleY = 0.05f;
    p.ScaleStep = 0.05f;
    p.Rotation = 0.0f;
    p.MarginLeftRight = 1.0f / 6.0f;
    p.MarginTopBottom = 0.0f;
    p.scaleOrigin = CompareParameters::FROM_ZEROZERO;
    return p;
}

std::string cKMPattern::GetParameterString()
{
    return ParameterString(GetCompareParameters());
}
