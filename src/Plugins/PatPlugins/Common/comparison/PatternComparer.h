#pragma once
// The similarity of two belly patterns, computed on their comparison data
// (one byte per 4 x 4 pixels). The first pattern is cut into parts (its or
// the second pattern's striking areas, or a grid); each part is tried under
// every translation and scale of a TransformIterator against the second
// pattern and scored by the negated mean absolute difference of the bytes;
// the pattern score is 1 + mean part score / 256, exactly 1 for identical
// patterns. Not symmetric. Everything it changes lives on the calling
// thread, so any number of comparisons may run at once.

#include <cstddef>
#include <memory>
#include <vector>

#include "CompareParameters.h"
#include "StomachPattern.h"

namespace comparison {
struct Cells;
struct Workspace;
}  // namespace comparison

// With a's own parameters (a.GetCompareParameters()).
float patternEquality(const cContinousPattern& a, const cContinousPattern& b);
float patternEquality(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p);

class PatternComparer {
public:
    PatternComparer(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p);

    // The whole comparison. Never NaN: without any part to average it
    // returns the lowest finite float.
    float patternEquality();

    std::vector<sRect> calcParts() const;
    sRect applyMargin(const sRect& r) const;

private:
    const cContinousPattern& PatternA;
    const cContinousPattern& PatternB;
    float Width;
    float Height;
    CompareParameters Params;
    bool UseMargins = true;
};

// A stored pattern reduced to what the comparison reads of it as the second
// pattern: its comparison data row by row, its mask, its striking areas and
// whether they are its parts. A search keeps thousands of them in memory
// (about 1.7 KB for a newt pattern, against some 27 KB for the pattern).
class PreparedStored {
public:
    explicit PreparedStored(const cContinousPattern& b);
    ~PreparedStored();
    PreparedStored(PreparedStored&&) noexcept;
    PreparedStored& operator=(PreparedStored&&) noexcept;

    // The bytes it holds, itself included.
    std::size_t MemoryUsage() const;

private:
    friend class PreparedQuery;
    struct Data;
    std::unique_ptr<const Data> D;
};

// The first pattern of many comparisons made ready once (the ranking and the
// self check compare one new pattern with every stored one): its comparison
// data, its parts and their mapping under every transform. compare(b) gives
// exactly patternEquality(a, b, p), exceptions included. The query copies
// what it needs of a, and compare changes nothing in it, so any number of
// threads may compare through one query at once.
class PreparedQuery {
public:
    // With a's own parameters.
    explicit PreparedQuery(const cContinousPattern& a);
    PreparedQuery(const cContinousPattern& a, CompareParameters p);
    ~PreparedQuery();
    PreparedQuery(PreparedQuery&&) noexcept;
    PreparedQuery& operator=(PreparedQuery&&) noexcept;

    float compare(const cContinousPattern& b) const;
    // The same for a stored pattern made ready with PreparedStored.
    float compare(const PreparedStored& b) const;

private:
    // areasB: the second pattern's striking areas when they are its parts.
    float compareWith(const comparison::Cells& cb, const std::vector<sRect>* areasB, comparison::Workspace& ws) const;

    struct Data;
    std::unique_ptr<const Data> D;
};
