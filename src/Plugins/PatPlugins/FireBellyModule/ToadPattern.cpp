#include "ToadPattern.h"

#include <charconv>
#include <stdexcept>

#include "PixelCore.h"

namespace {

const float kWidth = 200.0f;
const float kHeight = 140.0f;

// "%f" without the locale: six decimals and always a point.
std::string fixed6(float v) {
    char buf[64];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

}  // namespace

CompareParameters ToadCompareParameters(const ToadCompareValues& v) {
    CompareParameters p;
    p.NumPartsX = v.NumPartsX;
    p.NumPartsY = v.NumPartsY;
    p.PartStepX = v.PartStepX;
    p.PartStepY = v.PartStepY;
    p.TransX = v.TransX;
    p.TransY = v.TransY;
    p.TransStep = 1;
    p.dropWorst = 0;
    p.ScaleX = 0.0f;
    p.ScaleY = v.Scale;
    p.ScaleStep = v.ScaleStep;
    p.Rotation = v.Rotation;
    p.MarginLeftRight = 0.0f;
    p.MarginTopBottom = 0.0f;
    p.scaleOrigin = CompareParameters::FROM_PARTCENTER;
    return p;
}

std::string ToadParameterString(const ToadCompareValues& v) {
    return "npx: " + std::to_string(v.NumPartsX) + ", npy: " + std::to_string(v.NumPartsY) +
           ", psx: " + std::to_string(v.PartStepX) + ", psy: " + std::to_string(v.PartStepY) +
           ", TransX: " + std::to_string(v.TransX) + ", TransY: " + std::to_string(v.TransY) +
           ", Scale: " + fixed6(v.Scale) + ", Rotation: " + fixed6(v.Rotation);
}

sPoint cToadPattern::GetToadPatternSize() {
    return sPoint(kWidth, kHeight);
}

cToadPattern::cToadPattern() {
    ResetMembers();
    SetSize(GetToadPatternSize());
}

cToadPattern::cToadPattern(const cToadPattern& other) : cContinousPattern(other) {
    ResetMembers();
    SetSize(GetToadPatternSize());
    CopyFromPattern(other);
}

cToadPattern::cToadPattern(const char* file) {
    ResetMembers();
    SetSize(GetToadPatternSize());
    LoadFromFile(file);
}

void cToadPattern::prepareFromImage(const cPixelCore& image) {
    ResetMembers();
    SetSize(GetToadPatternSize());
    ReserveMemory();
    const sPoint size = image.GetSize();
    if (size.x != GetSize().x || size.y != GetSize().y)
        throw std::runtime_error("Bild hat eine falsche Größe zum Mustererzeugen!");
}

void cToadPattern::finishFromMask(const cv::Mat& mask) {
    copyDataFromcvImage(mask);
    recalcCmpData();
    StoredValue = 0.0f;
}
