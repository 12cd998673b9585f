#pragma once
// The lizard's species hook: the cut photograph is used as it is, there is
// no automatic outline (a fixed ladder of ribs that the user moves onto the
// body), and belly images have the pattern size.

#include "SpeciesAlgorithm.h"

class LZSpeciesAlgorithm : public SpeciesAlgorithm {
public:
    LZSpeciesAlgorithm() = default;
    cImage scaleImage(const cImage& image) override;
    // Fifteen ribs from (0.2, 0.2)-(0.6, 0.2) down to (0.2, 0.76)-(0.6, 0.76),
    // whatever the image.
    ContourPair estimateContour(const cImage& image) override;
    sPoint getPatternSize() const override;
};
