/*
 * Makes the yellow-bellied toad's belly pattern and its comparison parameters. A pattern built
 * from an image first goes through the toads' shared preparation and then gets its cells from a
 * colour clustering of the image. Every comparison and parameter text is made from the one fixed
 * Values table.
 */
#include "GUPattern.h"

#include "PixelCore.h"
#include "cvconvert.h"
#include "thresholding.h"

namespace {

// The table read back by the test gives 5 x 2 parts at steps 3 and 2, shifts of 7 each way, and a
// vertical scale range of 0.25 in steps of 0.05.
const ToadCompareValues Values = {5, 2, 3, 2, 7, 7, 0.25f, 0.05f, 0.0f};

}  // namespace

cGUPattern::cGUPattern() = default;

cGUPattern::cGUPattern(const cPixelCore& image) {
    prepareFromImage(image);
    fillDataFromImage(image);
}

cGUPattern::cGUPattern(const cGUPattern& other) = default;

cGUPattern::cGUPattern(const char* file) : cToadPattern(file) {}

cGUPattern::~cGUPattern() = default;

std::unique_ptr<cGUPattern> cGUPattern::createFromImage(const cPixelCore& image) {
    return std::make_unique<cGUPattern>(image);
}

sPoint cGUPattern::GetGUPatternSize() {
    return GetToadPatternSize();
}

// thresholding::kMeansOnHSV starts from OpenCV's per-thread random generator, so two builds from
// one image agree only when cv::theRNG is reseeded between them.
void cGUPattern::fillDataFromImage(const cPixelCore& image) {
    cv::Mat rgb;
    cImageToCV(image, rgb);
    finishFromMask(thresholding::kMeansOnHSV(rgb));
}

CompareParameters cGUPattern::GetCompareParameters() const {
    return ToadCompareParameters(Values);
}

std::string cGUPattern::GetParameterString() {
    return ParameterString(ToadCompareParameters(Values));
}
