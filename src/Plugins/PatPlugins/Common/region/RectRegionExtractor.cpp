#include "RectRegionExtractor.h"

#include <stdexcept>

RectRegionExtractor::RectRegionExtractor(const cImage& image) : cExtractor(image) {}

RectRegionExtractor::~RectRegionExtractor() = default;

void RectRegionExtractor::SetConturePoints(const std::vector<sPoint>& corners)
{
    if (corners.size() != 4)
        throw std::invalid_argument("RectRegionExtractor::SetConturePoints: four corners expected");
    const sPoint& topLeft = corners[0];
    const sPoint& topRight = corners[1];
    const sPoint down = corners[3] - topLeft;

    // Four ribs at 0, 1/3, 2/3 and 1 of the height; the steps are added up
    // in float, which reaches 1 exactly.
    PointList left, right;
    float t = 0.0f;
    for (int rib = 0; rib < 4; ++rib, t += 0.33333334f) {
        left.push_back(topLeft + down * t);
        right.push_back(topRight + down * t);
    }
    setConture(left, right);
}
