#pragma once
// The toads' species hook: the rectangle marking neither scales the cut-out
// image nor proposes an outline; it only needs the belly image's size.

#include "SpeciesAlgorithm.h"

class ToadSpeciesAlgorithm : public SpeciesAlgorithm {
public:
    explicit ToadSpeciesAlgorithm(const sPoint& patternSize) : PatternSize(patternSize) {}

    // An unchanged copy.
    cImage scaleImage(const cImage& image) override;
    // Two empty lists.
    ContourPair estimateContour(const cImage& image) override;
    sPoint getPatternSize() const override { return PatternSize; }

private:
    sPoint PatternSize;
};

class RUSpeciesAlgorithm : public ToadSpeciesAlgorithm {
public:
    RUSpeciesAlgorithm();
};
