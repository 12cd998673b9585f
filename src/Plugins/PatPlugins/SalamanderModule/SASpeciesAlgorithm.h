#pragma once
// The fire salamander's species hook: the cut region scaled to about
// 140 x 420 pixels, the outline from SAContourEstimation, belly images of
// 80 x 320.

#include "SpeciesAlgorithm.h"

class SASpeciesAlgorithm : public SpeciesAlgorithm {
public:
    SASpeciesAlgorithm() = default;
    // Throws std::runtime_error "Image is too small for pattern extraction!"
    // for a region narrower than 70 or lower than 210 pixels.
    cImage scaleImage(const cImage& image) override;
    ContourPair estimateContour(const cImage& image) override;
    sPoint getPatternSize() const override;

    bool checkImageSize(const sPoint& size) const;
    // The mean of the factors that bring the width to 140 and the height to 420.
    float calcScalingFactor(const sPoint& size) const;
};
