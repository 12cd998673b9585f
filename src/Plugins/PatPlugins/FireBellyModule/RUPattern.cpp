/*
 * Builds the fire-bellied toad's pattern from a belly image. The toad base checks the size, the
 * image becomes an OpenCV matrix, and Otsu's threshold on the red channel gives the mask the base
 * turns into pattern data.
 */
#include "RUPattern.h"

#include "PixelCore.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

// In ToadCompareValues order: 5 x 5 parts, part steps of 5, translation 5 and 6, scale 0.25 in
// steps of 0.125, and no rotation.
const ToadCompareValues Values = {5, 5, 5, 5, 5, 6, 0.25f, 0.125f, 0.0f};

}  // namespace

cRUPattern::cRUPattern() = default;

cRUPattern::cRUPattern(const cPixelCore& image) {
    prepareFromImage(image);
    fillDataFromImage(image);
}

cRUPattern::cRUPattern(const cRUPattern& other) = default;

cRUPattern::cRUPattern(const char* file) : cToadPattern(file) {}

cRUPattern::~cRUPattern() = default;

std::unique_ptr<cRUPattern> cRUPattern::createFromImage(const cPixelCore& image) {
    return std::make_unique<cRUPattern>(image);
}

sPoint cRUPattern::GetRUPatternSize() {
    return GetToadPatternSize();
}

void cRUPattern::fillDataFromImage(const cPixelCore& image) {
    cv::Mat rgb;
    cImageToCV(image, rgb);
    finishFromMask(thresholding::OtsuOnRedChannel(rgb));
}

CompareParameters cRUPattern::GetCompareParameters() const {
    return ToadCompareParameters(Values);
}

std::string cRUPattern::GetParameterString() {
    return ParameterString(ToadCompareParameters(Values));
}
