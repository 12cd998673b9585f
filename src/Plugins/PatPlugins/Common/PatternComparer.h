#pragma once
// The similarity of two belly patterns, computed on their comparison data
// (one byte per 4 x 4 pixels). The first pattern is cut into parts (its or
// the second pattern's striking areas, or a grid); each part is tried under
// every translation and scale of a TransformIterator against the second
// pattern and scored by the negated mean absolute difference of the bytes;
// the pattern score is 1 + mean part score / 256, exactly 1 for identical
// patterns. Not symmetric. Everything it changes lives on the calling
// thread, so any number of comparisons may run at once.

#include <utility>
#include <vector>

#include "CompareParameters.h"
#include "StomachPattern.h"
#include "TransformIterator.h"

// With a's own parameters (a.GetCompareParameters()).
float patternEquality(const cContinousPattern& a, const cContinousPattern& b);
float patternEquality(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p);

class PatternComparer {
public:
    // Cell metric of the comparison.
    struct comparePixels {
        int operator()(unsigned char a, unsigned char b) const { return a > b ? a - b : b - a; }
    };

    PatternComparer(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p);

    // The whole comparison. Never NaN: without any part to average it
    // returns the lowest finite float.
    float patternEquality();

    std::vector<sRect> calcParts() const;
    sRect applyMargin(const sRect& r) const;
    float partEquality(const sRect& part) const;
    // Score of one part under the iterator's current transform, or -FLT_MAX
    // when it falls below bound on the way or compares too few cells.
    float partEquality_OneTransformation(const sRect& part, const TransformIterator& it,
                                         comparePixels cmp, const float& bound) const;

private:
    struct PartSetup;
    PartSetup setupPart(const sRect& part) const;
    // rowMap: the target row of every part row (-1: none), or null to
    // compute it here.
    float scoreTransform(const PartSetup& s, sPoint trans, sPoint scale, comparePixels cmp, float bound,
                         int* columnMap, const int* rowMap = nullptr) const;

    const cContinousPattern& PatternA;
    const cContinousPattern& PatternB;
    const unsigned char* IgnoredA;
    const unsigned char* IgnoredB;
    float Width;
    float Height;
    CompareParameters Params;
    bool UseMargins = true;

    // The comparison grids as they exist in memory (cell counts), and
    // row-major copies of the comparison data so that a row of a part is one
    // run of bytes.
    int GridWA = 0, GridHA = 0, GridWB = 0, GridHB = 0;
    std::vector<unsigned char> RowsA;
    std::vector<unsigned char> RowsB;
    // The enumerated (translation, scale) pairs, kept for all parts unless
    // there are too many, and the one that won the last part.
    enum class CacheState { Unknown, Kept, TooMany };
    static constexpr size_t kMaxKeptTransforms = size_t(1) << 16;
    static constexpr size_t kMaxRowMapEntries = size_t(1) << 22;
    // Enumerates the transforms into Transforms once; false when there are
    // too many to keep.
    bool keepTransforms(TransformIterator& it) const;
    mutable CacheState TransformCache = CacheState::Unknown;
    mutable std::vector<std::pair<sPoint, sPoint>> Transforms;
    mutable size_t WinningTransform = 0;
    // Distinct (vertical translation, vertical scale) pairs and the pair of
    // each transform.
    mutable std::vector<std::pair<float, float>> RowKeys;
    mutable std::vector<size_t> RowKeyOf;
};
