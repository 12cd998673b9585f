/*
 * Tests of the pattern comparison: exact scores for identical, opposite and masked data, the newt
 * grid and its margin box, the rounding of mapped rows, which striking areas become the parts,
 * dropWorst, the value without any part and the texts of parameter errors. Random pairs check the
 * plain comparison and PreparedQuery bit for bit against a plain Reference. Replacement operators
 * new and delete count the allocations of the calling thread, to show that repeated comparisons
 * allocate nothing. A plugin without a prepared query of its own is checked to compare through
 * ComparePatterns.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ComparisonEngine.h"
#include "PatPlugin.h"
#include "PatternComparer.h"
#include "comparison_fixtures.h"
#include "comparison_reference.h"

// Allocations of this test program, counted while a test asks for it.
namespace {
// thread_local, so only allocations made on the counting thread are counted, whatever other
// threads do meanwhile.
thread_local bool countAllocations = false;
thread_local long allocations = 0;
}  // namespace

// Not inlined, so that the compiler does not pair our free with its own
// idea of operator new.
__attribute__((noinline)) void* operator new(std::size_t n)
{
    // Every operator new of the program passes here, but the count rises only while this thread's
    // flag is set.
    if (countAllocations)
        ++allocations;
    // malloc(0) may return null, but operator new must return a usable pointer even for zero
    // bytes, so at least one byte is asked for. Failure throws bad_alloc, as the standard operator
    // does.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n)
{
    // Arrays are counted through the single-object form.
    return operator new(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    // Every delete form frees with free, matching the malloc above; the sized forms ignore the
    // size.
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The two-argument form, which compares with a's own parameters.
float score(const TestPattern& a, const TestPattern& b)
{
    return patternEquality(a, b);
}

}  // namespace

TEST(PatternComparer, IdenticalPatternsScoreExactlyOne)
{
    std::mt19937 rng(7);
    TestPattern a(sPoint(80, 320), newtLikeParameters());
    a.randomCells(rng);
    TestPattern b(sPoint(80, 320), newtLikeParameters());
    b.CopyFromPattern(a);
    // Both a copy and the pattern itself must give exactly 1, not merely something close to it.
    EXPECT_EQ(score(a, b), 1.0f);
    EXPECT_EQ(score(a, a), 1.0f);
}

TEST(PatternComparer, OppositeDataScoresTheLowestMean)
{
    TestPattern a(sPoint(80, 320), newtLikeParameters()), b(sPoint(80, 320), newtLikeParameters());
    a.fillCells(255);
    // 1/256 is 1 + (-255) / 256, the score when every compared byte differs by 255, and it comes
    // out the same either way round.
    EXPECT_EQ(score(a, b), 0.00390625f);
    EXPECT_EQ(score(b, a), 0.00390625f);
}

TEST(PatternComparer, NewtGridAndMarginBox)
{
    TestPattern a(sPoint(80, 320), newtLikeParameters());
    PatternComparer c(a, a, a.GetCompareParameters());
    // Newt parameters on 80 x 320 pixels give 20 x 80 cells and ten parts, each 20 cells wide and
    // 16 high. They start every 8 rows, so neighbouring parts overlap by half.
    const std::vector<sRect> parts = c.calcParts();
    ASSERT_EQ(parts.size(), 10u);
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(parts[j].tl, sPoint(0, 8.0f * j)) << j;
        EXPECT_EQ(parts[j].br, sPoint(20, 8.0f * j + 16)) << j;
    }
    // The last part reaches row 88, past the 80 rows. Its margin box is 3 cells in from either
    // side and ends at row 80.
    const sRect last = c.applyMargin(parts[9]);
    EXPECT_EQ(last.tl, sPoint(3, 72));
    EXPECT_EQ(last.br, sPoint(17, 80));
}

// The mapping is computed in double from the float scale: 20 * 0.95f is
// 18.99999976 and truncates to row 18; in float it would round to 19.
TEST(PatternComparer, RowMappingIsComputedInDouble)
{
    // One part with a vertical scale range of about 0.95 to 1.05 in steps of 0.05.
    CompareParameters p = plainGrid(1, 1);
    p.ScaleY = 0.05f;
    p.ScaleStep = 0.05f;
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p);
    a.fillCells(0, 19, 20, 21, 200);  // rows 19 and 20 both land on row 18 at 0.95
    b.fillCells(0, 18, 20, 19, 200);
    // At scale 0.95, rows 19 (18.05) and 20 (18.99999976) both map to b's row 18 of 200, and every
    // other row meets 0 in both patterns. Had row 20 rounded to 19, it would meet 0 there and the
    // score would fall below 1.
    EXPECT_EQ(score(a, b), 1.0f);
}

// Row 0 shifted by -1 and scaled by 0.95 lands at -0.95: truncation toward
// zero makes that row 0, so it is compared.
TEST(PatternComparer, RowsJustAboveTheGridTruncateToRowZero)
{
    CompareParameters p = plainGrid(1, 1);
    p.TransY = 1;
    p.TransStep = 5;  // the single translation -1
    p.ScaleY = 0.05f;
    p.ScaleStep = 1.0f;  // the single scale 0.95
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p);
    a.fillCells(0, 0, 20, 1, 100);
    a.fillCells(0, 1, 20, 2, 200);
    b.fillCells(0, 0, 20, 1, 100);
    // Height 2/80 of the pattern, which is rows 0 and 1; flag 1 makes this area the only part.
    a.AddStrikingArea(sRect(sPoint(0, 0), sPoint(1, 2.0f / 80)));
    a.lookForAreas(1);
    // Row 0 meets row 0 (equal), row 1 meets row 0 (100 apart).
    EXPECT_EQ(score(a, b), float(1.0 - 50.0 / 256.0));
}

TEST(PatternComparer, StrikingAreasReplaceTheGridByPrecedence)
{
    // Only the identity transform; the grid is the whole pattern.
    const CompareParameters p = plainGrid(1, 1);
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p);
    b.fillCells(0, 0, 10, 40, 255);                              // differs in the upper left quarter
    a.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));  // equal there
    b.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(0, 0)));  // dragged backwards: the quarter
    // a's area, the lower right quarter, is equal in both patterns. b's area runs from (0.5, 0.5)
    // back to (0, 0): the upper left 10 x 40 cells, where b holds 255, so it scores 1/256. On the
    // grid, 400 of 1600 cells differ by 255, giving a mean of -63.75.
    const float onAreasOfA = 1.0f, onAreasOfB = 0.00390625f;
    const float onGrid = float(1.0 + (-255.0 * 400 / 1600) / 256.0);

    // Only flag 1 makes areas the parts. a's flag 1 wins whatever b has, b's flag 1 comes next,
    // and flags 0, 2 or none fall back to the grid.
    const int absent = -1;
    struct Case {
        int flagA, flagB;
        float expected;
    } cases[] = {
        {1, absent, onAreasOfA},  {1, 1, onAreasOfA},      {1, 0, onAreasOfA},
        {0, 1, onAreasOfB},       {absent, 1, onAreasOfB}, {2, 1, onAreasOfB},
        {absent, absent, onGrid}, {0, 0, onGrid},          {absent, 2, onGrid},
    };
    for (const Case& c : cases) {
        TestPattern x(sPoint(80, 320), p), y(sPoint(80, 320), p);
        x.CopyFromPattern(a);
        y.CopyFromPattern(b);
        x.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));
        y.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(0, 0)));
        if (c.flagA != absent)
            x.lookForAreas(c.flagA);
        if (c.flagB != absent)
            y.lookForAreas(c.flagB);
        EXPECT_EQ(score(x, y), c.expected) << c.flagA << " " << c.flagB;
    }
}

TEST(PatternComparer, DropWorstLeavesOutTheLowestPartScores)
{
    // Ten parts of eight rows; part j differs by 10 * j in every cell.
    TestPattern a(sPoint(80, 320), plainGrid(1, 10)), b(sPoint(80, 320), plainGrid(1, 10));
    for (int j = 0; j < 10; ++j)
        b.fillCells(0, 8 * j, 20, 8 * j + 8, static_cast<unsigned char>(10 * j));
    // Part j scores -10 * j, so all ten sum to -450. Dropping two leaves out -90 and -80, for -280
    // over eight parts, and dropping nine keeps part 0 alone at 1. A negative count drops nothing;
    // ten or more leave no part.
    struct Case {
        int drop;
        float expected;
    } cases[] = {
        {0, float(1.0 - 450.0 / (10 * 256.0))},
        {2, float(1.0 - 280.0 / (8 * 256.0))},  // without -90 and -80
        {9, 1.0f},
        {-1, float(1.0 - 450.0 / (10 * 256.0))},  // nothing to drop
        {10, -FLT_MAX},                           // nothing left to average
        {11, -FLT_MAX},
    };
    for (const Case& c : cases) {
        CompareParameters p = plainGrid(1, 10);
        p.dropWorst = c.drop;
        EXPECT_EQ(patternEquality(a, b, p), c.expected) << c.drop;
    }
}

TEST(PatternComparer, WithoutAnyPartTheScoreIsTheLowestFiniteValue)
{
    TestPattern a(sPoint(80, 320), newtLikeParameters()), b(sPoint(80, 320), newtLikeParameters());
    // Areas are the parts, but no area exists: there is nothing to average, so the score is the
    // lowest finite float.
    a.lookForAreas(1);  // but no area marked
    EXPECT_EQ(score(a, b), -FLT_MAX);

    CompareParameters none = newtLikeParameters();
    // No grid part either.
    none.NumPartsX = none.PartStepX = 0;
    EXPECT_EQ(patternEquality(b, b, none), -FLT_MAX);
}

TEST(PatternComparer, PartsThatCannotBeComparedSinkTheScoreButStayFinite)
{
    // Every transform shifts the areas sideways out of the 20 cells wide grid.
    CompareParameters p = plainGrid(1, 1);
    p.TransX = 25;
    p.TransStep = 50;
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p);
    a.AddStrikingArea(sRect(sPoint(0, 0.9f), sPoint(1, 1)));
    a.AddStrikingArea(sRect(sPoint(0, 0.0f), sPoint(0.5f, 0.1f)));
    a.lookForAreas(1);
    // Both areas score -FLT_MAX. The expected value is written in double, where -2 * FLT_MAX does
    // not overflow, and it comes to 1 - FLT_MAX / 256.
    const float s = score(a, b);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_EQ(s, float(1.0 + (-2.0 * FLT_MAX) / (2 * 256.0)));
}

TEST(PatternComparer, IgnoredCellsCountNeitherInSumNorInCount)
{
    const CompareParameters p = plainGrid(1, 1);
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p);
    b.fillCells(0, 0, 20, 8, 100);
    // b's rows 0 to 7 hold 100 where a holds 0; ignoring those cells in a removes every
    // difference.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 8; ++y)
            a.ignoreCell(x, y);
    EXPECT_EQ(score(a, b), 1.0f);
    EXPECT_EQ(score(b, a), 1.0f);  // the second pattern's mask counts as well
    TestPattern unmasked(sPoint(80, 320), p);
    // Unmasked, 160 of 1600 cells differ by 100, a mean of 10, so the score is 1 - 10/256.
    EXPECT_EQ(score(unmasked, b), float(1.0 - 100.0 * 160 / 1600 / 256.0));

    // Leaving out more than nine tenths of the only part leaves nothing.
    TestPattern c(sPoint(80, 320), p);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 73; ++y)
            c.ignoreCell(x, y);
    // 73 of the 80 rows are 1460 of 1600 cells ignored, more than nine tenths. The part then
    // scores -FLT_MAX, which gives 1 - FLT_MAX/256.
    EXPECT_EQ(score(c, b), -FLT_MAX / 256.0f + 1.0f);
}

TEST(PatternComparer, BadParametersAreReportedWithTheirTexts)
{
    TestPattern a, b;
    struct Case {
        CompareParameters p;
        const char* error;
    };
    // Two grid parts across with a step of 3 is an invalid grid. The other cases are a zero scale
    // step, a negative translation step, and a scale step of 1e-10, far below the float spacing
    // near 1.
    CompareParameters grid = newtLikeParameters();
    grid.NumPartsX = 2;
    grid.PartStepX = 3;
    CompareParameters scale = newtLikeParameters();
    scale.ScaleStep = 0;
    CompareParameters trans = newtLikeParameters();
    trans.TransStep = -1;
    CompareParameters tiny = newtLikeParameters();
    tiny.ScaleStep = 1e-10f;
    CompareParameters noParts = tiny;
    noParts.NumPartsX = noParts.PartStepX = 0;  // reported even without a part to try
    const Case cases[] = {
        {grid, "Invalid combination of Parameters for Comparison!"},
        {scale, "ScaleStep must be larger than zero!"},
        {trans, "TransStep must be larger than zero!"},
        {tiny, "ScaleStep is too small for the scale range!"},
        {noParts, "ScaleStep is too small for the scale range!"},
    };
    for (const Case& c : cases) {
        try {
            // Default patterns with the parameters given explicitly.
            patternEquality(a, b, c.p);
            ADD_FAILURE() << "accepted: " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(PatternComparer, AgreesWithThePlainReferenceOnRandomInput)
{
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> coin(0, 1), small(0, 3);
    std::uniform_real_distribution<float> frac(0.0f, 1.0f);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        // Random grids, steps, ranges, margins, scale origin and dropWorst. dropWorst stays below
        // the number of grid parts, so a grid always leaves a part to average.
        CompareParameters p;
        p.NumPartsX = 1 + small(rng);
        p.NumPartsY = 1 + small(rng) * 3;
        p.PartStepX = 1 + small(rng) % std::max(1, p.NumPartsX);
        p.PartStepY = std::max(1, p.NumPartsY - small(rng));
        p.TransX = small(rng);
        p.TransY = small(rng) * 2;
        p.TransStep = 1 + coin(rng);
        p.ScaleX = coin(rng) ? 0.0f : 0.1f;
        p.ScaleY = coin(rng) ? 0.05f : 0.3f;
        p.ScaleStep = coin(rng) ? 0.05f : 0.1f;
        p.Rotation = small(rng) == 0 ? 0.1f : 0.0f;  // enumerated, never applied
        p.MarginLeftRight = frac(rng) * 0.3f;
        p.MarginTopBottom = frac(rng) * 0.2f;
        p.scaleOrigin = coin(rng) ? CompareParameters::FROM_PARTCENTER : CompareParameters::FROM_ZEROZERO;
        p.dropWorst = small(rng) % (p.NumPartsX * p.NumPartsY);
        sPoint size = coin(rng) ? sPoint(80, 320) : sPoint(48, 96);
        if (round < 12) {  // the newt's own comparison
            p = newtLikeParameters();
            size = sPoint(80, 320);
        }

        TestPattern a(size, p), b(size, p);
        blobs(a, rng, 0, 0);
        blobs(b, rng, small(rng) - 1, small(rng) - 1);
        // Every third round adds areas made the parts. Rounds with round % 4 == 1 ignore up to 60
        // cells in each pattern, since the drawn cells may repeat.
        if (round % 3 == 0) {
            // Areas with fractional corners, also over the border.
            for (int i = 0; i < 3; ++i) {
                const sPoint c(frac(rng), frac(rng));
                a.AddStrikingArea(sRect(c, sPoint(c.x + frac(rng) * 0.4f, c.y + frac(rng) * 0.3f)));
            }
            a.lookForAreas(1);
        }
        if (round % 4 == 1) {
            for (int i = 0; i < 60; ++i)
                a.ignoreCell(int(rng() % a.cmpW()), int(rng() % a.cmpH()));
            for (int i = 0; i < 60; ++i)
                b.ignoreCell(int(rng() % b.cmpW()), int(rng() % b.cmpH()));
        }
        const float expected = Reference(a, b, p).run();
        const float got = patternEquality(a, b, p);
        EXPECT_EQ(got, expected);
        // Both directions are checked, because the comparison is not symmetric.
        EXPECT_EQ(patternEquality(b, a, p), Reference(b, a, p).run());
    }
}

// Enumerations too long to keep are compared transform by transform.
TEST(PatternComparer, VeryManyTransformsAgreeWithThePlainReference)
{
    std::mt19937 rng(5);
    // At 48 x 96 pixels the data is 12 x 24 cells, so most of the 66049 translations move a part
    // entirely off it; those must agree with the reference too.
    CompareParameters p = plainGrid(1, 3);
    p.NumPartsY = 4;
    p.TransX = 128;  // 257 x 257 translations
    p.TransY = 128;
    p.TransStep = 1;
    TestPattern a(sPoint(48, 96), p), b(sPoint(48, 96), p);
    blobs(a, rng, 0, 0);
    blobs(b, rng, 1, -2);
    EXPECT_EQ(patternEquality(a, b, p), Reference(a, b, p).run());
}

namespace {

// Parameters across what species and scripts use, kept small enough that
// the reference runs thousands of times in seconds.
CompareParameters randomParameters(std::mt19937& rng)
{
    // pick(n) draws from 0 to n - 1, so part steps run from 1 to the part count.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    CompareParameters p;
    p.NumPartsX = 1 + pick(3);
    p.NumPartsY = 1 + pick(6);
    p.PartStepX = 1 + pick(p.NumPartsX);
    p.PartStepY = 1 + pick(p.NumPartsY);
    p.TransX = pick(4);
    p.TransY = pick(5);
    p.TransStep = 1 + pick(3);
    // Scale ranges with the step shared by both directions.
    const float scales[][3] = {{0, 0, 0},          {0, 0.05f, 0.05f},    {0, 0.1f, 0.05f},   {0, 0.3f, 0.15f},
                               {0, 0.25f, 0.125f}, {0.1f, 0.05f, 0.05f}, {0.25f, 0, 0.125f}, {0.1f, 0.3f, 0.1f}};
    // Each row holds ScaleX, ScaleY and the ScaleStep they share.
    const auto& sc = scales[pick(8)];
    p.ScaleX = sc[0];
    p.ScaleY = sc[1];
    p.ScaleStep = sc[2];
    p.Rotation = pick(6) == 0 ? 0.1f : 0.0f;
    p.MarginLeftRight = pick(3) == 0 ? 0.0f : std::uniform_real_distribution<float>(0, 0.3f)(rng);
    p.MarginTopBottom = pick(3) == 0 ? 0.0f : std::uniform_real_distribution<float>(0, 0.2f)(rng);
    p.scaleOrigin = pick(2) ? CompareParameters::FROM_PARTCENTER : CompareParameters::FROM_ZEROZERO;
    // One time in four, a dropWorst below the number of grid parts.
    p.dropWorst = pick(4) == 0 ? pick(p.NumPartsX * p.NumPartsY) : 0;
    return p;
}

// Cell data of several kinds: photographs of one animal, unrelated noise,
// sparse cells (many transforms tie), one flat value (all tie), and copies.
void randomPair(TestPattern& a, TestPattern& b, std::mt19937& rng)
{
    switch (rng() % 5) {
    case 0:
        blobs(a, rng, 0, 0);
        blobs(b, rng, int(rng() % 3) - 1, int(rng() % 5) - 2);
        break;
    case 1:
        a.randomCells(rng);
        b.randomCells(rng);
        break;
    case 2:
        for (TestPattern* t : {&a, &b})
            for (int i = 0; i < 6; ++i)
                t->CmpDataAt(int(rng() % t->cmpW()), int(rng() % t->cmpH())) = 200;
        break;
    case 3:
        a.fillCells(static_cast<unsigned char>(rng() % 256));
        b.fillCells(static_cast<unsigned char>(rng() % 256));
        break;
    default:
        a.randomCells(rng);
        b.CopyFromPattern(a);
        break;
    }
}

// Striking areas with fractional corners, also over the border, dragged
// backwards or empty; the flag 1 makes them the parts.
void randomAreas(TestPattern& t, std::mt19937& rng)
{
    // Corners run from -0.1 to 1.1 and sizes may be negative, so areas can cross the border or be
    // dragged backwards. n is 0 to 3, so areas can also be absent.
    std::uniform_real_distribution<float> frac(-0.1f, 1.1f);
    const int n = int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        const sPoint c(frac(rng), frac(rng));
        t.AddStrikingArea(sRect(c, sPoint(c.x + frac(rng) * 0.5f, c.y + frac(rng) * 0.4f)));
    }
    // Half the draws give flag 1, which makes the areas the parts; flags 0 and 2 leave them aside.
    const int flags[] = {1, 1, 0, 2};
    t.lookForAreas(flags[rng() % 4]);
}

void randomMask(TestPattern& t, std::mt19937& rng)
{
    const int cells = t.cmpW() * t.cmpH();
    // Cells are drawn with repeats, so fewer than n distinct cells may end up ignored.
    const int n = int(rng() % unsigned(cells + 1));  // up to every cell
    for (int i = 0; i < n; ++i)
        t.ignoreCell(int(rng() % t.cmpW()), int(rng() % t.cmpH()));
}

int pairsToCompare()
{
    // BP_COMPARISON_PAIRS=100000 runs the long check on demand.
    const char* n = std::getenv("BP_COMPARISON_PAIRS");
    // A value that atoi reads as zero or less still runs one pair.
    return n ? std::max(1, std::atoi(n)) : 12000;
}

}  // namespace

// Both the plain comparison and a prepared query against the judge, pair
// by pair, across sizes, grids and striking areas, ignored cells, both
// scale origins, dropWorst, horizontal scales and with and without the wide
// instructions.
TEST(PatternComparer, AgreesWithThePlainReferenceOnManyRandomPairs)
{
    std::mt19937 rng(12);
    const int pairs = pairsToCompare();
    int mismatches = 0;
    // The loop stops after ten reported mismatches.
    for (int round = 0; round < pairs && mismatches < 10; ++round) {
        // Even rounds use the wide instructions and odd rounds do not, so both paths meet the same
        // kinds of input. The end turns them back on for later tests.
        comparison::useWideInstructions(round % 2 == 0);
        const CompareParameters p = randomParameters(rng);
        // Multiples of 4 pixels: 3 to 24 cells wide and 3 to 40 cells high.
        const sPoint size(4.0f * (3 + rng() % 22), 4.0f * (3 + rng() % 38));
        TestPattern a(size, p), b(size, p);
        randomPair(a, b, rng);
        if (rng() % 3 == 0)
            randomAreas(a, rng);
        if (rng() % 4 == 0)
            randomAreas(b, rng);
        if (rng() % 3 == 0)
            randomMask(a, rng);
        if (rng() % 3 == 0)
            randomMask(b, rng);

        // Every fourth round swaps the roles, so b's areas and mask are also tried as those of the
        // first pattern.
        const TestPattern& first = round % 4 == 3 ? b : a;
        const TestPattern& second = round % 4 == 3 ? a : b;
        const float expected = Reference(first, second, p).run();
        const float plain = patternEquality(first, second, p);
        // PreparedQuery(first) uses first's own parameters, which the pattern was built with.
        const float prepared = PreparedQuery(first).compare(second);
        if (plain != expected || prepared != expected) {
            ++mismatches;
            ADD_FAILURE() << "round " << round << ": reference " << expected << ", plain " << plain << ", prepared "
                          << prepared << "\n"
                          << p;
        }
        EXPECT_FALSE(std::isnan(plain));
    }
    comparison::useWideInstructions(true);
}

TEST(PreparedQuery, FollowsTheSecondPatternsAreasAndGridAndReportsBadParameters)
{
    std::mt19937 rng(3);
    const CompareParameters p = newtLikeParameters();
    TestPattern a(sPoint(80, 320), p);
    blobs(a, rng, 0, 0);
    const PreparedQuery query(a);
    TestPattern withAreas(sPoint(80, 320), p), otherSize(sPoint(48, 96), p), plain(sPoint(80, 320), p);
    blobs(withAreas, rng, 1, 1);
    withAreas.AddStrikingArea(sRect(sPoint(0.2f, 0.1f), sPoint(0.9f, 0.6f)));
    withAreas.lookForAreas(1);
    blobs(otherSize, rng, 0, 0);
    blobs(plain, rng, -1, 2);
    // The query must match the plain comparison for areas of the second pattern, another size, a
    // plain pattern and a itself.
    for (const TestPattern* b : {&withAreas, &otherSize, &plain, &a})
        EXPECT_EQ(query.compare(*b), patternEquality(a, *b));
    EXPECT_EQ(query.compare(a), 1.0f);

    // A query copies what it needs: the pattern may change afterwards.
    const float before = query.compare(plain);
    // Changing a afterwards leaves the query's result unchanged.
    a.fillCells(0);
    EXPECT_EQ(query.compare(plain), before);

    CompareParameters grid = p;
    grid.NumPartsX = 2;
    grid.PartStepX = 3;
    CompareParameters step = p;
    step.TransStep = 0;
    struct Case {
        CompareParameters p;
        const char* error;
    } cases[] = {{grid, "Invalid combination of Parameters for Comparison!"},
                 {step, "TransStep must be larger than zero!"}};
    for (const Case& c : cases) {
        const PreparedQuery bad(plain, c.p);
        try {
            bad.compare(withAreas);
            // withAreas has its areas as parts, so the invalid grid is never needed and may pass.
            // The plain pattern below needs the grid and must raise the error.
            if (c.p.NumPartsX == 2)
                SUCCEED();  // the second pattern's areas need no grid
            else
                ADD_FAILURE() << "accepted: " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        try {
            bad.compare(plain);
            ADD_FAILURE() << "accepted: " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// The inner loop of a search: once a thread has compared patterns of a
// kind, further comparisons allocate nothing.
TEST(PatternComparer, RepeatedComparisonsAllocateNothing)
{
    std::mt19937 rng(8);
    const CompareParameters p = newtLikeParameters();
    TestPattern a(sPoint(80, 320), p), b(sPoint(80, 320), p), c(sPoint(80, 320), p), masked(sPoint(80, 320), p);
    blobs(a, rng, 0, 0);
    blobs(b, rng, 1, 0);
    blobs(c, rng, 0, 2);
    blobs(masked, rng, 0, 0);
    for (int y = 0; y < 40; ++y)
        masked.ignoreCell(y % 20, y);
    const PreparedQuery query(a);
    // Plain and prepared comparisons with three patterns, one of them masked, plus a second
    // parameter set in between.
    auto search = [&] {
        float sum = 0;
        for (const TestPattern* s : {&b, &c, &masked})
            sum += patternEquality(a, *s) + query.compare(*s);
        sum += patternEquality(a, b, plainGrid(2, 4));  // a second parameter set in between
        return sum;
    };
    // The first run may allocate while this thread's buffers grow. Only the twenty runs after it
    // are counted, and they must give the same sum.
    const float warm = search();
    allocations = 0;
    countAllocations = true;
    float again = 0;
    for (int i = 0; i < 20; ++i)
        again = search();
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(again, warm);
}

namespace {

// A species module that implements cPatPlugin itself, without a prepared
// comparison of its own.
class OwnPlugin : public cPatPlugin {
public:
    mutable int comparisons = 0;
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override
    {
        // The counter is mutable so the const override can count its calls. The reference casts
        // throw bad_cast for any pattern that is not a TestPattern.
        ++comparisons;
        return patternEquality(dynamic_cast<const TestPattern&>(a), dynamic_cast<const TestPattern&>(b));
    }
    std::string GetName() const override { return "Own"; }
    std::string GetVersion() const override { return ""; }
    std::string GetDescription() const override { return ""; }
    std::string GetFileName() const override { return ""; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    sPoint GetPatSize() override { return sPoint(80, 320); }
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>&, cImage*&, cImage*&) override
    {
        return false;
    }
    std::unique_ptr<cStomachPattern> GetPattern() override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string&) override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern&) override { return nullptr; }
    bool FreePattern(std::shared_ptr<cStomachPattern>) override { return true; }
    std::string GetAnimalPrefix() const override { return ""; }
    std::string getImageExtension() const override { return ""; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return nullptr; }
    void Startup() override {}
    std::string GetParameterString() const override { return ""; }
};

}  // namespace

TEST(PreparedQuery, PluginsWithoutOneCompareThroughComparePatterns)
{
    std::mt19937 rng(4);
    TestPattern a(sPoint(80, 320), newtLikeParameters()), b(sPoint(80, 320), newtLikeParameters());
    blobs(a, rng, 0, 0);
    blobs(b, rng, 2, 1);
    const OwnPlugin plugin;
    // OwnPlugin does not override PrepareQuery. The query it gets must call ComparePatterns once
    // for the one Compare and return its result.
    const std::unique_ptr<cPreparedQuery> query = plugin.PrepareQuery(a);
    EXPECT_EQ(query->Compare(b), patternEquality(a, b));
    EXPECT_EQ(plugin.comparisons, 1);
}
