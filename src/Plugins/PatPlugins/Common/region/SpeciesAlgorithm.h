#pragma once
// Per-species hook of the interactive extraction: how a cut photograph is
// scaled before the outline is marked, its automatic outline, and the size of
// the belly image.

#include <utility>
#include <vector>

#include "geometry.h"

class cImage;

// Left and right contour, rib by rib from the head end, relative coordinates.
typedef std::pair<std::vector<sPoint>, std::vector<sPoint>> ContourPair;

class SpeciesAlgorithm {
public:
    // The answer to a cut-out part too small for a step of the extraction,
    // in every species: the user then draws a larger box.
    static constexpr const char* TooSmallText = "Image is too small for pattern extraction!";

    virtual ~SpeciesAlgorithm() = default;
    virtual cImage scaleImage(const cImage& image) = 0;
    virtual ContourPair estimateContour(const cImage& image) = 0;
    virtual sPoint getPatternSize() const = 0;
};
