#pragma once
// The working parts of the pattern comparison, shared by PatternComparer and
// PreparedQuery; not used from outside the comparison.
//
// A part's score is the best score of its transforms, and the comparison
// abandons a transform once its running sum falls below the part's area
// times the best score so far. The plan scores parts from row sums: a row of
// the first pattern against a row of the second under one horizontal shift
// (and scale) serves many transforms and the neighbouring parts, so it is
// computed once per comparison, and a transform's sum is a sum of row sums.
// Exactly as defined, in three ways:
// - While no transform can count more cells than the part's area (and the
//   area times a float is exact in double), abandoning never drops a
//   transform that would beat the bound: the score is the best of all
//   transforms, found in any order and without abandoning anything (all
//   column keys of a row key at once; without masks, row keys that count
//   the same rows keep only their least sum per column key).
// - Otherwise the transforms are walked in their enumerated order with the
//   test after every row, over the cached row sums.
// - Where the sums could leave the whole numbers exact in float, or the
//   transforms or row sums are too many to keep, the part is scored transform
//   by transform from the cells.

#include <cstdint>
#include <memory>
#include <vector>

#include "CompareParameters.h"
#include "geometry.h"

namespace comparison {

// One pattern's comparison data row by row: cell (x, y) at y * W + x, with
// 32 readable bytes behind the last cell.
struct Cells {
    int W = 0, H = 0;
    const unsigned char* data = nullptr;
    const unsigned char* keep = nullptr;  // 0 = cell left out; null: every cell counts
};

// What the mapping of parts depends on besides the parameters: the first
// pattern's comparison extent and both grids as they exist in memory.
struct Geometry {
    float Width = 0, Height = 0;
    int GridWA = 0, GridHA = 0, GridWB = 0, GridHB = 0;
    bool operator==(const Geometry& o) const
    {
        return Width == o.Width && Height == o.Height && GridWA == o.GridWA && GridHA == o.GridHA &&
               GridWB == o.GridWB && GridHB == o.GridHB;
    }
};

// Everything about a part that does not depend on the transform.
struct PartSetup {
    sRect R;              // the part as compared (margins applied)
    double w = 0, h = 0;  // extent of R
    int areaR = 0;
    double minCount = 0;       // a tenth of the part as given
    int x0 = 0, x1 = 0;        // columns of R inside the first grid
    int y0 = 0, y1 = 0;        // rows of R inside the first grid
    bool exactSums = false;    // no sum can leave the whole numbers exact in float
    bool pruneUnseen = false;  // no transform can count more cells than areaR
};

sRect applyMargin(const CompareParameters& p, float width, float height, const sRect& r);

// The grid parts of the first pattern; throws for a part step above the
// part count.
void gridParts(const CompareParameters& p, float width, float height, std::vector<sRect>& parts);

// Whether row sums may use instructions beyond SSE2 where the processor has
// them (the default). Both kinds give the same sums; the tests switch the
// wide ones off to hold the baseline against the same judge.
void useWideInstructions(bool on);

struct Workspace;

class Plan {
public:
    // p must be accepted by TransformIterator.
    Plan(const CompareParameters& p, const Geometry& g, bool useMargins, const std::vector<sRect>& parts);
    ~Plan();

    bool Matches(const CompareParameters& p, const Geometry& g, bool useMargins, const std::vector<sRect>& parts) const;
    // The score of every part, in part order.
    void ScoreParts(const Cells& a, const Cells& b, Workspace& ws, std::vector<float>& scores) const;

private:
    struct Group;
    bool buildRows(Group& g, int limH);
    float scoreInOrder(const Group& g, size_t j, const int32_t* sums, const int32_t* counts) const;
    float scoreSequentially(size_t part, const Cells& a, const Cells& b, Workspace& ws) const;
    void scoreGroup(const Group& g, const Cells& a, const Cells& b, Workspace& ws, std::vector<float>& scores) const;

    CompareParameters Params;
    Geometry Geo;
    bool UseMargins;
    std::vector<sRect> Parts;
    std::vector<PartSetup> Setups;

    // Row keys (vertical translation and scale) and column keys (horizontal
    // ones); every pair of them is one transform.
    std::vector<float> RowTrans, RowScale, ColTrans, ColScale;
    size_t RowScaleCount = 0, ColScaleCount = 0;
    int ColStride = 0;  // column keys rounded up, the length of a block of row sums
    std::vector<std::unique_ptr<Group>> Groups;
    std::vector<int> GroupOf;  // per part; -1: scored transform by transform
};

// Per-thread scratch memory, reused by every comparison on the thread.
struct Workspace {
    std::vector<unsigned char> rowsA, keepA, rowsB, keepB, keepAll;
    std::vector<unsigned char> fullRowsA, fullRowsB;  // per row: every cell kept
    std::vector<int32_t> sums, counts, segSums, segCounts, segRows, acc, accCount;
    std::vector<float> best;
    std::vector<int> columnMap;
    std::vector<unsigned char> segTabled;
    std::vector<sRect> parts;
    std::vector<float> scores;
    // The plans last used on this thread, most recent first (a search may
    // alternate between a few parameter sets or striking areas).
    std::vector<std::unique_ptr<const Plan>> plans;
};
Workspace& threadWorkspace();

// The whole comparison from the chosen parts. ready: a plan that callers know
// to match, or null to use (or build) the thread's own.
float compare(const CompareParameters& p, const Geometry& g, bool useMargins, const std::vector<sRect>& parts,
              const Cells& a, const Cells& b, const Plan* ready, Workspace& ws);

}  // namespace comparison
