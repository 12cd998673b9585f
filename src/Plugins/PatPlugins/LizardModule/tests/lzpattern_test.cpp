// The lizard pattern: its mask from the belly image's transparent pixels,
// the pattern file with the mask part (also damaged ones), copies, and the
// comparison leaving masked cells out.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LZPattern.h"
#include "PatternComparer.h"
#include "exceptions.h"
#include "lizard_fixtures.h"

namespace {

// Cells as (x, y) pairs of the 20 x 80 comparison grid; a set makes the comparisons independent of
// order.
typedef std::set<std::pair<int, int>> CellSet;

// Each cell covers 4 x 4 pixels of the 80 x 320 belly.
const int CmpW = 20;
const int CmpH = 80;

// Every cell the pattern ignores, read straight from its mask bytes.
CellSet IgnoredCells(const LZPattern& p)
{
    CellSet cells;
    const unsigned char* mask = p.IgnoredData();
    // No mask means no cell is ignored, which gives an empty set.
    if (!mask)
        return cells;
    for (int x = 0; x < CmpW; ++x)
        for (int y = 0; y < CmpH; ++y) {
            // The mask is stored column by column, with cell (x, y) at x * 80 + y, so cell (2, 3)
            // is byte 163. Any byte other than 0 or 0xFF fails the check.
            const unsigned char v = mask[x * CmpH + y];
            EXPECT_TRUE(v == 0 || v == 0xFF) << int(v);
            if (v)
                cells.insert({x, y});
        }
    return cells;
}

std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Four bytes, low byte first. Negative values go in as two's complement, so -1 gives four 0xFF
// bytes.
std::string Flag(std::int32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

LZPattern MaskedPattern()
{
    // The two areas mark cell (2, 3) and the cells 10..15 x 50..65, whose top-left pixels lie in
    // 40..60 x 200..260.
    cImage image = LizardBelly(3);
    MakeTransparent(image, 8, 12, 11, 15);
    MakeTransparent(image, 40, 200, 60, 260);
    return LZPattern(image);
}

}  // namespace

TEST(LZPattern, TransparentPixelsBecomeTheMaskOfTheirCells)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> areas;  // x0, y0, x1, y1
        bool hasMask;
        CellSet ignored;
    };
    // The expected set also holds cells whose top-left pixel is opaque but enclosed by the ring,
    // so the pattern must count pixels surrounded by transparent ones as ignored too.
    CellSet ring;  // inside of the ring: top-left pixels 20..40 x 40..68
    for (int x = 5; x <= 10; ++x)
        for (int y = 10; y <= 17; ++y)
            ring.insert({x, y});
    // A cell counts when its top-left pixel is transparent. The block 9..11 x 13..15 misses pixel
    // (8, 12) and so marks no cell, while the single pixel (0, 0) alone marks cell (0, 0).
    const Case cases[] = {
        {"opaque", {}, false, {}},
        {"one block", {{8, 12, 11, 15}}, true, {{2, 3}}},
        {"block without its top-left pixel", {{9, 13, 11, 15}}, true, {}},
        {"ring one pixel wide", {{20, 40, 43, 40}, {20, 71, 43, 71}, {20, 40, 20, 71}, {43, 40, 43, 71}}, true, ring},
        {"corner cells", {{0, 0, 0, 0}, {76, 316, 79, 319}}, true, {{0, 0}, {19, 79}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cImage image = LizardBelly();
        for (const std::vector<int>& a : c.areas)
            MakeTransparent(image, a[0], a[1], a[2], a[3]);
        const LZPattern p(image);
        // An opaque image gives no mask at all rather than a mask of zeros.
        EXPECT_EQ(p.IgnoredData() != nullptr, c.hasMask);
        EXPECT_EQ(IgnoredCells(p), c.ignored);
    }

    cImage image = LizardBelly();
    MakeTransparent(image, 8, 12, 11, 15);
    const LZPattern p(image);
    EXPECT_EQ(p.IgnoredData()[163], 0xFF);
    EXPECT_TRUE(p.pointIsIgnored(sPoint(2, 3)));
    // The neighbours to the right of and below cell (2, 3) stay compared.
    EXPECT_FALSE(p.pointIsIgnored(sPoint(3, 3)));
    EXPECT_FALSE(p.pointIsIgnored(sPoint(2, 4)));
}

TEST(LZPattern, CellLookupsOutsideTheGridAreRefused)
{
    const LZPattern masked = MaskedPattern();
    const LZPattern plain(LizardBelly());
    // Any point with a coordinate off the grid is refused, including fractional values, NaN and
    // values too large for an int. A pattern without a mask refuses them too.
    const sPoint outside[] = {sPoint(-1, 0), sPoint(20, 0), sPoint(0, 80), sPoint(0, -0.5f),
                              sPoint(19.5f, 79), sPoint(NAN, 3), sPoint(1e30f, 1)};
    for (const sPoint& cell : outside) {
        EXPECT_THROW(masked.pointIsIgnored(cell), std::out_of_range) << cell.x << " " << cell.y;
        EXPECT_THROW(plain.pointIsIgnored(cell), std::out_of_range) << cell.x << " " << cell.y;
    }
    EXPECT_FALSE(plain.pointIsIgnored(sPoint(19, 79)));
    // Cell (12, 60) has the top-left pixel (48, 240), inside the second area of MaskedPattern.
    EXPECT_TRUE(masked.pointIsIgnored(sPoint(12, 60)));
}

TEST(LZPattern, DarkScalesAreZeroAndTheLightBellyOne)
{
    cImage image = LizardBelly(5);
    // A large dark scale in otherwise light belly.
    for (int y = 150; y < 170; ++y)
        for (int x = 30; x < 50; ++x)
            image.SetPixel(sPoint(x, y), sColor(20, 20, 20));
    const LZPattern p(image);
    EXPECT_EQ(p.DataAt(40, 160), 0);
    EXPECT_EQ(p.DataAt(40, 100), 1);
    // Cell (10, 40) covers pixels 40..43 x 160..163, all inside the dark square 30..49 x 150..169.
    EXPECT_EQ(p.CmpDataAt(10, 40), 0);
    EXPECT_EQ(p.GetStoredValue(), 0.0f);

    // The size must be exactly 80 x 320; neither a larger nor a smaller image is accepted.
    for (const sPoint size : {sPoint(80, 321), sPoint(84, 320), sPoint(40, 160)}) {
        try {
            LZPattern wrong{cImage(size)};
            ADD_FAILURE() << "accepted " << size.x << " x " << size.y;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Wrong image size!");
        }
    }
}

TEST(LZPattern, FileCarriesTheMaskAfterTheCommonPart)
{
    const std::string dir = LizardTempDir();
    struct Case {
        const char* name;
        LZPattern pattern;
        std::string tail;
    };
    LZPattern masked = MaskedPattern();
    // One byte per cell, written unchanged after the flag.
    const std::string maskBytes(reinterpret_cast<const char*>(masked.IgnoredData()), 1600);
    const Case cases[] = {
        {"without mask", LZPattern(LizardBelly(3)), Flag(0)},
        {"with mask", masked, Flag(1) + maskBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LZPattern p(c.pattern);
        // The meta text is set so that the round trip covers it too.
        p.SetMetaString("contour", "[]");
        const std::string file = dir + "/" + c.name + ".pat";
        const std::string common = dir + "/" + c.name + ".common";
        ASSERT_TRUE(p.Save(file));
        // The qualified call skips LZPattern's own Save and writes only the common part, which the
        // full file must begin with.
        ASSERT_TRUE(p.cContinousPattern::Save(common));  // the plain pattern file
        const std::string bytes = ReadBytes(file);
        // Flag 0 ends a file without a mask; flag 1 is followed by the 1600 mask bytes.
        EXPECT_EQ(bytes, ReadBytes(common) + c.tail);

        const LZPattern loaded(file.c_str());
        EXPECT_EQ(IgnoredCells(loaded), IgnoredCells(p));
        EXPECT_EQ(loaded.GetMetaString("contour"), "[]");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.GetCmpData()), 1600),
                  std::string(reinterpret_cast<const char*>(p.GetCmpData()), 1600));
    }
    // A folder that does not exist makes Save return false rather than throw.
    EXPECT_FALSE(masked.Save(dir + "/missing/x.pat"));
}

TEST(LZPattern, DamagedMaskPartsAreRefusedAndPlainFilesLoad)
{
    const std::string dir = LizardTempDir();
    LZPattern masked = MaskedPattern();
    const std::string common = dir + "/common.pat";
    ASSERT_TRUE(masked.cContinousPattern::Save(common));
    const std::string head = ReadBytes(common);
    const std::string maskBytes(reinterpret_cast<const char*>(masked.IgnoredData()), 1600);

    struct Case {
        const char* name;
        std::string bytes;
        bool corrupt;
    };
    // Only a file that ends after the common part or after flag 0 loads. Other flag values, a flag
    // or mask cut short, and flag 1 with nothing after it are all refused.
    const Case cases[] = {
        {"plain pattern file", head, false},
        {"flag 0 only", head + Flag(0), false},
        {"flag 2", head + Flag(2) + maskBytes, true},
        {"flag -1", head + Flag(-1), true},
        {"flag cut short", head + Flag(1).substr(0, 2), true},
        {"mask cut short", head + Flag(1) + maskBytes.substr(0, 800), true},
        {"flag without mask", head + Flag(1), true},
    };
    // Every damaged case gives this same text.
    const std::string error = "Datei LZPattern is corrupt! Wrong MAGIC for Ignored nicht gefunden!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/case.pat";
        WriteBytes(file, c.bytes);
        if (c.corrupt) {
            try {
                LZPattern p(file.c_str());
                ADD_FAILURE() << "loaded";
            } catch (const file_not_found& e) {
                EXPECT_EQ(e.what(), error);
            }
            // Loaded into a pattern that has a mask: no stale mask stays.
            LZPattern p = MaskedPattern();
            // Load reports the damage by throwing file_not_found, just as the constructor does.
            EXPECT_THROW(p.Load(file), file_not_found);
            EXPECT_EQ(p.IgnoredData(), nullptr);
        } else {
            const LZPattern p(file.c_str());
            EXPECT_EQ(p.IgnoredData(), nullptr);
        }
    }
}

TEST(LZPattern, ACopyOwnsItsMask)
{
    LZPattern original = MaskedPattern();
    // The copy gets its own mask buffer, so later changes to the original leave it alone.
    const LZPattern copy(original);
    ASSERT_NE(copy.IgnoredData(), nullptr);
    EXPECT_NE(copy.IgnoredData(), original.IgnoredData());
    const CellSet before = IgnoredCells(original);
    EXPECT_EQ(IgnoredCells(copy), before);

    // An image without transparent pixels removes the mask entirely, which makes the pointer null.
    original.fillIgnoreFromImage(LizardBelly());  // nothing transparent any more
    EXPECT_EQ(original.IgnoredData(), nullptr);
    EXPECT_EQ(IgnoredCells(copy), before);
    cImage other = LizardBelly();
    MakeTransparent(other, 0, 0, 79, 3);
    original.fillIgnoreFromImage(other);
    EXPECT_EQ(IgnoredCells(copy), before);
    // Rows 0..3 across the full width are the top-left pixels of the 20 cells in grid row 0.
    EXPECT_EQ(IgnoredCells(original).size(), 20u);
}

TEST(LZPattern, PatternsThatDifferOnlyInMaskedCellsAreEqual)
{
    const LZPattern masked = MaskedPattern();
    const LZPattern unmasked(LizardBelly(3));
    LZPattern changed(unmasked);
    for (int x = 0; x < CmpW; ++x)
        for (int y = 0; y < CmpH; ++y)
            if (masked.pointIsIgnored(sPoint(x, y)))
                changed.CmpDataAt(x, y) = static_cast<unsigned char>(255 - changed.CmpDataAt(x, y));
    // Without masks the inverted cells count, so the score is below 1.
    EXPECT_LT(patternEquality(unmasked, changed), 1.0f);
    // Either pattern's mask leaves the cells out.
    EXPECT_EQ(patternEquality(masked, changed), 1.0f);
    EXPECT_EQ(patternEquality(changed, masked), 1.0f);
}

// One part, one transform: the score written down plainly over the cells
// that neither mask leaves out.
TEST(LZPattern, MaskedComparisonAgreesWithAPlainComputation)
{
    CompareParameters identity;
    // One part with a step of 1 gives a single comparison over the whole grid. Fields not set here
    // keep what the default constructor gives them.
    identity.NumPartsX = identity.NumPartsY = identity.PartStepX = identity.PartStepY = 1;
    identity.TransStep = 1;
    identity.ScaleStep = 0.05f;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(0, 79), py(0, 319), len(1, 30);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        cImage ia = LizardBelly(100 + round), ib = LizardBelly(200 + round);
        for (int i = 0; i < 3; ++i) {
            const int x = px(rng), y = py(rng);
            MakeTransparent(ia, x, y, std::min(79, x + len(rng)), std::min(319, y + len(rng)));
            // In even rounds both images get masks, in odd rounds only a, so both one-sided and
            // two-sided masking are checked.
            if (round % 2 == 0) {
                const int x2 = px(rng), y2 = py(rng);
                MakeTransparent(ib, x2, y2, std::min(79, x2 + len(rng)), std::min(319, y2 + len(rng)));
            }
        }
        const LZPattern a(ia), b(ib);
        double sum = 0;
        int count = 0;
        for (int x = 0; x < CmpW; ++x)
            for (int y = 0; y < CmpH; ++y) {
                if (a.pointIsIgnored(sPoint(x, y)) || b.pointIsIgnored(sPoint(x, y)))
                    continue;
                // Each compared cell adds minus the absolute difference, so the mean part lies
                // between -255 and 0.
                sum -= std::abs(int(a.CmpDataAt(x, y)) - int(b.CmpDataAt(x, y)));
                ++count;
            }
        // More than 160 of the 1600 cells must stay compared, so the mean is not built on a
        // handful of cells.
        ASSERT_GT(count, 160);
        const float part = float(sum / count);
        // part is rounded to float before it enters 1 + part / 256, and the whole value must match
        // exactly; for example a mean of -25.6 gives 0.9.
        EXPECT_EQ(patternEquality(a, b, identity), float(1.0 + double(part) / 256.0));
    }
}

TEST(LZPattern, ParametersAndTheirText)
{
    // The defaults the lizard comparison runs with.
    const CompareParameters p = LZPattern().GetCompareParameters();
    EXPECT_EQ(p.NumPartsX, 1);
    EXPECT_EQ(p.NumPartsY, 10);
    EXPECT_EQ(p.PartStepX, 1);
    EXPECT_EQ(p.PartStepY, 5);
    EXPECT_EQ(p.TransX, 4);
    EXPECT_EQ(p.TransY, 6);
    EXPECT_EQ(p.TransStep, 1);
    EXPECT_EQ(p.dropWorst, 0);
    EXPECT_EQ(p.ScaleX, 0.0f);
    EXPECT_EQ(p.ScaleY, 0.05f);
    EXPECT_EQ(p.ScaleStep, 0.05f);
    EXPECT_EQ(p.Rotation, 0.0f);
    EXPECT_EQ(p.MarginLeftRight, 0.0f);
    EXPECT_EQ(p.MarginTopBottom, 0.0f);
    EXPECT_EQ(p.scaleOrigin, CompareParameters::FROM_ZEROZERO);
    EXPECT_EQ(LZPattern::GetParameterString(),
              "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000");

    // A default pattern knows its size but has no data, no mask and empty meta text.
    const LZPattern empty;
    EXPECT_EQ(empty.GetSize(), sPoint(80, 320));
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(empty.IgnoredData(), nullptr);
    EXPECT_EQ(empty.GetMetaText(), "{}");
}
