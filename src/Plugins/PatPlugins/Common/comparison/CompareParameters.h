#pragma once
// How a pattern class wants to be compared: the grid of parts, the shifts and
// scales tried for each part, and the margins left out. Distances are in
// comparison cells (a quarter of the pattern's pixels in each direction).

#include <cstdint>
#include <iosfwd>
#include <string>

struct CompareParameters {
    enum ScaleOrigin : std::int32_t {
        FROM_ZEROZERO = 0,    // scale about the origin; the translation is scaled too
        FROM_PARTCENTER = 1,  // scale about the part's centre, then translate
    };

    std::int32_t NumPartsX = 0;
    std::int32_t NumPartsY = 0;
    std::int32_t PartStepX = 0;
    std::int32_t PartStepY = 0;
    std::int32_t TransX = 0;
    std::int32_t TransY = 0;
    std::int32_t TransStep = 0;
    std::int32_t dropWorst = 0;
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
    float ScaleStep = 0.0f;
    float Rotation = 0.0f;  // enumerated but never applied by the comparison
    float MarginLeftRight = 0.0f;
    float MarginTopBottom = 0.0f;
    ScaleOrigin scaleOrigin = FROM_ZEROZERO;

    CompareParameters() = default;
};

// Diagnostic dump, eight labelled lines; ScaleX and dropWorst are not written.
std::ostream& operator<<(std::ostream& os, const CompareParameters& p);

// The text a pattern plugin reports as its parameters, which the host checks
// against its module setting "ParamString": "npx: 1, npy: 10, psx: 1, psy: 5,
// TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000" (Scale is ScaleY).
std::string ParameterString(const CompareParameters& p);
