#pragma once
// The region model of a turned rectangle: its four corners become an outline
// of four ribs from the top edge to the bottom edge, which the region model
// straightens and renders like any outline.

#include <vector>

#include "Extractor.h"

class RectRegionExtractor : public cExtractor {
public:
    explicit RectRegionExtractor(const cImage& image);
    ~RectRegionExtractor() override;

    // corners: top-left, top-right, bottom-right, bottom-left, relative to
    // the source image. Throws std::invalid_argument for another count.
    void SetConturePoints(const std::vector<sPoint>& corners);
};
