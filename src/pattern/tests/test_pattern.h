#pragma once
// A minimal species class for the tests: the pattern model itself needs only
// a size, and the comparison parameters are not its business.

#include <vector>

#include "StomachPattern.h"

struct CompareParameters {};

class TestPattern : public cContinousPattern {
public:
    explicit TestPattern(sPoint size) {
        ResetMembers();
        SetSize(size);
    }
    TestPattern(const TestPattern& other) : cContinousPattern(other) {
        ResetMembers();
        SetSize(other.GetSize());
        CopyFromPattern(other);
    }
    CompareParameters GetCompareParameters() const override { return {}; }

    // A pattern with every byte set by f(x, y) and its comparison data.
    template <typename F>
    void Fill(F f) {
        ReserveMemory();
        for (int x = 0; x < static_cast<int>(GetSize().x); ++x)
            for (int y = 0; y < static_cast<int>(GetSize().y); ++y)
                DataAt(x, y) = static_cast<unsigned char>(f(x, y));
        recalcCmpData();
    }
    void SetStored(float value, const std::vector<sPoint>& points) {
        StoredValue = value;
        StoredPoints = points;
    }
    void SetMetaText(const std::string& text) { MetaString = text; }
};

inline bool SamePatternBytes(const cContinousPattern& a, const cContinousPattern& b) {
    const int w = static_cast<int>(a.GetSize().x), h = static_cast<int>(a.GetSize().y);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (a.DataAt(x, y) != b.DataAt(x, y))
                return false;
    for (int x = 0; x < w / 4; ++x)
        for (int y = 0; y < h / 4; ++y)
            if (a.CmpDataAt(x, y) != b.CmpDataAt(x, y))
                return false;
    return true;
}
