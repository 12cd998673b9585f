#pragma once
// A pattern class with parameters and an ignore mask chosen by the test,
// filled cell by cell.

#include <random>
#include <vector>

#include "CompareParameters.h"
#include "StomachPattern.h"

class TestPattern : public cContinousPattern {
public:
    explicit TestPattern(sPoint size = sPoint(80, 320), CompareParameters p = CompareParameters()) : Params(p)
    {
        ResetMembers();
        SetSize(size);
        ReserveMemory();
        for (int x = 0; x < int(size.x); ++x)
            for (int y = 0; y < int(size.y); ++y)
                DataAt(x, y) = 0;
        fillCells(0);
    }

    CompareParameters GetCompareParameters() const override { return Params; }
    const unsigned char* IgnoredData() const override { return Mask.empty() ? nullptr : Mask.data(); }

    int cmpW() const { return int(GetCmpSize().x); }
    int cmpH() const { return int(GetCmpSize().y); }
    void fillCells(unsigned char v)
    {
        for (int x = 0; x < cmpW(); ++x)
            for (int y = 0; y < cmpH(); ++y)
                CmpDataAt(x, y) = v;
    }
    void fillCells(int x0, int y0, int x1, int y1, unsigned char v)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                CmpDataAt(x, y) = v;
    }
    void randomCells(std::mt19937& rng)
    {
        std::uniform_int_distribution<int> d(0, 255);
        for (int x = 0; x < cmpW(); ++x)
            for (int y = 0; y < cmpH(); ++y)
                CmpDataAt(x, y) = static_cast<unsigned char>(d(rng));
    }
    void ignoreCell(int x, int y)
    {
        if (Mask.empty())
            Mask.assign(size_t(cmpW()) * cmpH(), 0);
        Mask[size_t(x) * cmpH() + y] = 1;
    }
    void lookForAreas(int v) { GetProperties_nonconst().Set("__LookForAreas", sVariant(v)); }

    CompareParameters Params;
    std::vector<unsigned char> Mask;
};

// The parameters of the newt pattern class.
inline CompareParameters newtLikeParameters()
{
    CompareParameters p;
    p.NumPartsX = 1;
    p.NumPartsY = 10;
    p.PartStepX = 1;
    p.PartStepY = 5;
    p.TransX = 4;
    p.TransY = 6;
    p.TransStep = 1;
    p.ScaleY = 0.05f;
    p.ScaleStep = 0.05f;
    p.MarginLeftRight = 1.0f / 6.0f;
    return p;
}

// One identity transform over a grid of nx x ny parts without margins.
inline CompareParameters plainGrid(int nx, int ny)
{
    CompareParameters p;
    p.NumPartsX = p.PartStepX = nx;
    p.NumPartsY = p.PartStepY = ny;
    return p;
}

// Patterns that resemble each other the way two photographs of one animal
// do: the same blobs, shifted a little, plus noise.
inline void blobs(TestPattern& p, std::mt19937& rng, int dx, int dy)
{
    std::uniform_int_distribution<int> px(0, p.cmpW() - 1), py(0, p.cmpH() - 1), val(0, 60);
    p.fillCells(0);
    for (int x = 0; x < p.cmpW(); ++x)
        for (int y = 0; y < p.cmpH(); ++y)
            p.CmpDataAt(x, y) = static_cast<unsigned char>(val(rng));
    std::mt19937 shape(1234);  // same blobs for every pattern of one "animal"
    for (int b = 0; b < 25; ++b) {
        const int cx = px(shape) + dx, cy = py(shape) + dy, r = 1 + int(shape() % 3);
        for (int x = cx - r; x <= cx + r; ++x)
            for (int y = cy - r; y <= cy + r; ++y)
                if (x >= 0 && y >= 0 && x < p.cmpW() && y < p.cmpH())
                    p.CmpDataAt(x, y) = 255;
    }
}
