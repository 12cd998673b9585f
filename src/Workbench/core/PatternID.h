#pragma once
// Names one stored pattern: the animal's ID in the pattern database and the
// pattern's 0-based position among the animal's patterns. Comparisons return
// lists of them, best first.

#include <cstdint>
#include <tuple>

struct PatternID {
    std::uint32_t AnimalID = 0;
    std::int32_t PatternIndex = 0;
};

inline bool operator<(const PatternID& a, const PatternID& b)
{
    return std::tie(a.AnimalID, a.PatternIndex) < std::tie(b.AnimalID, b.PatternIndex);
}
inline bool operator==(const PatternID& a, const PatternID& b)
{
    return a.AnimalID == b.AnimalID && a.PatternIndex == b.PatternIndex;
}
