/*
 * Checks the newt pattern type on images built in memory. It covers the fixed 80x320 size and
 * 20x80 comparison grid, marking against the largest channel mean, and the default comparison
 * parameters. It also checks what a copy keeps, the pattern file layout and its size check, and
 * that patternEquality ranks a shifted belly above an upside-down one. Files are written into a
 * TempDir that is removed when each test ends.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KMPattern.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "TransformIterator.h"
#include "exceptions.h"

namespace fs = std::filesystem;

namespace {

cPixelCore solidImage(sPoint size, sColor c)
{
    cPixelCore img(size);
    for (int x = 0; x < int(size.x); ++x)
        for (int y = 0; y < int(size.y); ++y) img.SetPixel(sPoint(float(x), float(y)), c);
    return img;
}

// A belly image with dark-red blobs on a pale belly at the given offset.
cPixelCore bellyImage(int dx, int dy)
{
    // Background is (40,40,30) and spots are (220,160,20). Each entry is {centre x, centre y,
    // radius}, painted as a filled disc moved by (dx,dy). For example, {20,40,9} with dx=4 covers
    // x 15..33.
    cPixelCore img = solidImage(cKMPattern::GetKMPatternSize(), sColor(40, 40, 30));
    const int spots[][3] = {{20, 40, 9}, {55, 90, 12}, {35, 160, 10}, {60, 230, 8}, {18, 280, 11}};
    for (const auto& s : spots)
        for (int x = s[0] - s[2]; x <= s[0] + s[2]; ++x)
            for (int y = s[1] - s[2]; y <= s[1] + s[2]; ++y) {
                const int px = x + dx, py = y + dy;
                // The disc test uses the unshifted coordinates, so a shift only moves a spot.
                // Pixels that land outside 80x320 are dropped, which clips the spot.
                if (px >= 0 && py >= 0 && px < 80 && py < 320 &&
                    (x - s[0]) * (x - s[0]) + (y - s[1]) * (y - s[1]) <= s[2] * s[2])
                    img.SetPixel(sPoint(float(px), float(py)), sColor(220, 160, 20));
            }
    return img;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in place, which is why a writable string buffer is passed. A
        // failure throws instead of leaving path empty.
        std::string tmpl = (fs::temp_directory_path() / "kmpattern-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::vector<unsigned char> fileBytes(const fs::path& p)
{
    // A file that cannot be opened gives an empty vector.
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A pattern of another species size, for the loading checks.
class SmallPattern : public cContinousPattern {
public:
    // The data is all zero, and recalcCmpData fills the comparison data before the pattern is
    // saved.
    SmallPattern()
    {
        ResetMembers();
        SetSize(sPoint(40, 160));
        ReserveMemory();
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 160; ++y) DataAt(x, y) = 0;
        recalcCmpData();
    }
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

}  // namespace

TEST(NewtPattern, EmptyPatternHasTheNewtSizeAndNoData)
{
    cKMPattern p;
    EXPECT_EQ(p.GetSize(), sPoint(80, 320));
    EXPECT_EQ(p.GetCmpSize(), sPoint(20, 80));
    EXPECT_EQ(cKMPattern::GetKMPatternSize(), sPoint(80, 320));
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(p.GetMetaText(), "{}");
}

TEST(NewtPattern, ImagesOfAnotherSizeAreRefused)
{
    // One pixel too wide, one pixel too short, and half size: each must throw a runtime_error with
    // exactly this text.
    for (sPoint size : {sPoint(81, 320), sPoint(80, 319), sPoint(40, 160)}) {
        const cPixelCore img = solidImage(size, sColor(1, 2, 3));
        try {
            cKMPattern p(img);
            ADD_FAILURE() << size.x << " x " << size.y << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Wrong image size!");
        }
    }
}

TEST(NewtPattern, ThresholdsAtTheLargestChannelMean)
{
    // A single colour: no pixel exceeds the mean.
    const cKMPattern uniform(solidImage(sPoint(80, 320), sColor(120, 90, 200)));
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) ASSERT_EQ(uniform.DataAt(x, y), 0) << x << "," << y;

    // Left half red, right half dark: means (110, 35, 35), the red half is set.
    cPixelCore img = solidImage(sPoint(80, 320), sColor(20, 20, 20));
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 320; ++y) img.SetPixel(sPoint(float(x), float(y)), sColor(200, 50, 50));
    const std::unique_ptr<cKMPattern> p = cKMPattern::createFromImage(img);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) ASSERT_EQ(p->DataAt(x, y), x < 40 ? 1 : 0) << x << "," << y;
    // Comparison cells are 4x4 pixels (80x320 down to 20x80). Cell column 9 covers pixels 36..39,
    // all red, so it is 255; column 10 covers 40..43, all dark, so it is 0.
    EXPECT_EQ(p->CmpDataAt(0, 0), 255);
    EXPECT_EQ(p->CmpDataAt(9, 78), 255);
    // Cell row 79 covers pixels 316..319. Only three of those rows count, so 12 of 16 pixels give
    // 255*12/16 = 191.
    EXPECT_EQ(p->CmpDataAt(9, 79), 191);  // the last pixel row never counts
    EXPECT_EQ(p->CmpDataAt(10, 0), 0);
    EXPECT_EQ(p->GetStoredValue(), 0.0f);
}

TEST(NewtPattern, ComparisonParametersAndTheirText)
{
    cKMPattern p;
    const CompareParameters c = p.GetCompareParameters();
    EXPECT_EQ(c.NumPartsX, 1);
    EXPECT_EQ(c.NumPartsY, 10);
    EXPECT_EQ(c.PartStepX, 1);
    EXPECT_EQ(c.PartStepY, 5);
    EXPECT_EQ(c.TransX, 4);
    EXPECT_EQ(c.TransY, 6);
    EXPECT_EQ(c.TransStep, 1);
    EXPECT_EQ(c.dropWorst, 0);
    EXPECT_EQ(c.ScaleX, 0.0f);
    EXPECT_EQ(c.ScaleY, 0.05f);
    EXPECT_EQ(c.ScaleStep, 0.05f);
    EXPECT_EQ(c.Rotation, 0.0f);
    EXPECT_EQ(c.MarginLeftRight, 1.0f / 6.0f);
    EXPECT_EQ(c.MarginTopBottom, 0.0f);
    EXPECT_EQ(c.scaleOrigin, CompareParameters::FROM_ZEROZERO);
    EXPECT_EQ(p.GetParameterString(),
              "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000");

    TransformIterator it(c);
    int n = 0;
    while (it.NextTransform(nullptr)) ++n;
    EXPECT_EQ(n, 351);
}

TEST(NewtPattern, CopiesCarryDataAndPropertiesButNotMetadataOrAreas)
{
    cKMPattern a(bellyImage(0, 0));
    a.GetProperties_nonconst().Set("Sex", sVariant(std::string("f")));
    a.SetMetaString("source", "test");
    a.AddStrikingArea(sRect(sPoint(0, 0), sPoint(0.5f, 0.5f)));
    // The copy must keep the pixel data and properties but start with empty metadata and no
    // striking areas, while still comparing as identical.
    const cKMPattern b(a);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) ASSERT_EQ(b.DataAt(x, y), a.DataAt(x, y));
    EXPECT_EQ(b.GetProperties().Get("Sex").ToString(), "f");
    EXPECT_EQ(b.GetMetaText(), "{}");
    EXPECT_TRUE(b.GetStrikingAreas().empty());
    EXPECT_EQ(patternEquality(a, b), 1.0f);
}

TEST(NewtPattern, PatternFilesRoundTripAndRefuseOtherSizes)
{
    TempDir dir;
    const fs::path file = dir.path / "1_0.pat";
    cKMPattern a(bellyImage(0, 0));
    // The file must be exactly 27226 bytes, and its first 16 bytes must match. It ends with the
    // two bytes {}, the empty metadata text of a fresh pattern.
    ASSERT_TRUE(a.Save(file.string()));
    const std::vector<unsigned char> bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 27226u);
    const std::vector<unsigned char> header = {0x3D, 0x0A, 1, 0, 80, 0, 0, 0, 0x40, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_EQ(bytes[27224], '{');
    EXPECT_EQ(bytes[27225], '}');

    const cKMPattern b(file.string().c_str());
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 80; ++y) ASSERT_EQ(b.CmpDataAt(x, y), a.CmpDataAt(x, y));
    EXPECT_EQ(patternEquality(a, b), 1.0f);

    const fs::path small = dir.path / "small.pat";
    ASSERT_TRUE(SmallPattern().Save(small.string()));
    try {
        // A 40x160 file must be refused with the same exception type as a missing file, and its
        // message is checked exactly.
        cKMPattern c(small.string().c_str());
        ADD_FAILURE() << "a 40 x 160 pattern was loaded as a newt";
    } catch (const file_not_found& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + small.string() + " nicht gefunden!");
    }
}

TEST(NewtPattern, SimilarBelliesRankAboveDifferentOnes)
{
    const cKMPattern probe(bellyImage(0, 0));
    // A shift of 4 px across and 8 px down equals one comparison cell across and two down, because
    // cells are 4 px.
    const cKMPattern shifted(bellyImage(4, 8));  // one cell across, two down
    const cKMPattern other(bellyImage(0, 0));
    cPixelCore flipped = bellyImage(0, 0);
    const cPixelCore src = bellyImage(0, 0);
    // The belly is mirrored top to bottom, so the same spots sit at different heights and it
    // stands in as another animal.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) flipped.SetPixel(sPoint(float(x), float(y)), src.PixelAt(sPoint(float(x), float(319 - y))));
    const cKMPattern different(flipped);
    EXPECT_EQ(patternEquality(probe, other), 1.0f);
    EXPECT_GT(patternEquality(probe, shifted), patternEquality(probe, different));
    EXPECT_LT(patternEquality(probe, different), 1.0f);
}
