#pragma once
// The newt's species hook: photographs scaled to about 500 x 1000 pixels, the
// outline from the built-in mask script, belly images of 80 x 320.

#include "ContourEstimation.h"
#include "SpeciesAlgorithm.h"

class KMContourEstimation : public ContourEstimation_1 {
public:
    explicit KMContourEstimation(int pointCount);
    // Runs the built-in newt script on the blue channel; always true.
    bool locateAnimal(const cImage& in, cImage& mask) override;
};

class KMSpeciesAlgorithm : public SpeciesAlgorithm {
public:
    KMSpeciesAlgorithm() = default;
    cImage scaleImage(const cImage& image) override;
    ContourPair estimateContour(const cImage& image) override;
    sPoint getPatternSize() const override;
};
