/*
 * Shared setup for the toad patterns: a fixed 200 x 140 size, and comparison parameters built from
 * a few species values. Each constructor resets the members and sets that size before loading or
 * copying; the image path checks the size, then fills from a mask.
 */
#include "ToadPattern.h"

#include <stdexcept>

#include "PixelCore.h"

namespace {

const float kWidth = 200.0f;
const float kHeight = 140.0f;

}  // namespace

CompareParameters ToadCompareParameters(const ToadCompareValues& v) {
    CompareParameters p;
    p.NumPartsX = v.NumPartsX;
    p.NumPartsY = v.NumPartsY;
    p.PartStepX = v.PartStepX;
    p.PartStepY = v.PartStepY;
    p.TransX = v.TransX;
    p.TransY = v.TransY;
    // Translation always steps by 1 and no part is dropped; ScaleX stays 0 while ScaleY takes the
    // species' scale.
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

sPoint cToadPattern::GetToadPatternSize() {
    return sPoint(kWidth, kHeight);
}

cToadPattern::cToadPattern() {
    ResetMembers();
    SetSize(GetToadPatternSize());
}

cToadPattern::cToadPattern(const cToadPattern& other) : cContinousPattern(other) {
    // After the base copy, the members are reset and resized, and CopyFromPattern then brings in
    // the other pattern's data.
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
    // Memory is reserved before the size check, so a wrong-sized image throws with the pattern
    // already sized and allocated.
    ReserveMemory();
    const sPoint size = image.GetSize();
    if (size.x != GetSize().x || size.y != GetSize().y)
        throw std::runtime_error("Bild hat eine falsche Größe zum Mustererzeugen!");
}

void cToadPattern::finishFromMask(const cv::Mat& mask) {
    copyDataFromcvImage(mask);
    // The comparison data is recomputed from the bytes just copied, and StoredValue is zeroed
    // afterwards.
    recalcCmpData();
    StoredValue = 0.0f;
}
