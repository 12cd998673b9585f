// The salamander's pattern class, its species scaling and the polynomial fit.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Image.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "SAPattern.h"
#include "SASpeciesAlgorithm.h"
#include "exceptions.h"
#include "polyfit.h"
#include "salamander_photo.h"
#include "tempdir.h"

namespace {

// Fills every pixel with one colour.
cPixelCore solidImage(sPoint size, sColor c)
{
    cPixelCore img(size);
    for (int x = 0; x < int(size.x); ++x)
        for (int y = 0; y < int(size.y); ++y) img.SetPixel(sPoint(float(x), float(y)), c);
    return img;
}

// A belly image: the generated salamander squeezed into the pattern size.
cPixelCore bellyImage(unsigned animal)
{
    // The body is 400 rows long and starts 40 rows above the image, so head and tail fall outside
    // the 320 rows. Its half width of 60 exceeds the image's half width of 40: even at row 0 it is
    // about 57, so the belly covers every column.
    SalamanderBody body;
    body.width = 80;
    body.height = 320;
    body.centreX = 40.0f;
    body.top = -40.0f;
    body.length = 400.0f;
    body.halfWidth = 60.0f;
    body.animal = animal;
    return DrawSalamander(body);
}

}  // namespace

TEST(SalamanderPattern, ParameterTextAndComparisonParameters)
{
    // The same text as in the plugin test and the default settings.
    EXPECT_EQ(SAPattern::GetParameterString(),
              "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000");
    const CompareParameters p = SAPattern().GetCompareParameters();
    // Integer and float fields are checked in separate arrays; scaleOrigin is compared through its
    // int value.
    const int ints[] = {p.NumPartsX, p.NumPartsY, p.PartStepX, p.PartStepY, p.TransX, p.TransY, p.TransStep,
                        p.dropWorst, int(p.scaleOrigin)};
    const int expectedInts[] = {1, 10, 1, 5, 4, 6, 1, 0, 0};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(ints[i], expectedInts[i]) << "int field " << i;
    const float floats[] = {p.ScaleX, p.ScaleY, p.ScaleStep, p.Rotation, p.MarginLeftRight, p.MarginTopBottom};
    const float expectedFloats[] = {0.0f, 0.05f, 0.05f, 0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(floats[i], expectedFloats[i]) << "float field " << i;
}

TEST(SalamanderPattern, DefaultPatternHasTheSizeButNoData)
{
    const SAPattern p;
    EXPECT_EQ(p.GetSize(), sPoint(80, 320));
    // The comparison grid is 20 x 80, a quarter of the pattern size in each direction.
    EXPECT_EQ(p.GetCmpSize(), sPoint(20, 80));
    EXPECT_EQ(SAPattern::GetSAPatternSize(), sPoint(80, 320));
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(p.GetMetaText(), "{}");
}

TEST(SalamanderPattern, BellyImagesOfAnotherSizeAreRefused)
{
    // One pixel off in either direction, and the species' 140 x 420 working size, are all refused.
    for (sPoint size : {sPoint(80, 321), sPoint(79, 320), sPoint(140, 420)}) {
        try {
            SAPattern::createFromImage(solidImage(size, sColor(1, 2, 3)));
            ADD_FAILURE() << size.x << " x " << size.y << " accepted";
        } catch (const std::runtime_error& e) {
            // The message is checked exactly, not only the exception type.
            EXPECT_STREQ(e.what(), "Wrong image size!");
        }
    }
}

TEST(SalamanderPattern, YellowAreasBecomeThePattern)
{
    // Yellow left half on a grey belly.
    cPixelCore img = solidImage(sPoint(80, 320), sColor(100, 95, 100));
    // Yellow (235, 200, 30) fills columns 0 to 39 over all rows.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 320; ++y) img.SetPixel(sPoint(float(x), float(y)), sColor(235, 200, 30));
    const std::unique_ptr<SAPattern> p = SAPattern::createFromImage(img);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) ASSERT_EQ(p->DataAt(x, y), x < 40 ? 1 : 0) << x << "," << y;
    // A pattern made from an image has a stored value of 0.
    EXPECT_EQ(p->GetStoredValue(), 0.0f);
    // Comparison cell (0, 0) covers only yellow columns and reads 255. Cell 10 starts at pixel
    // column 40 (10 x 4), which is all grey, and reads 0.
    EXPECT_EQ(p->CmpDataAt(0, 0), 255);
    EXPECT_EQ(p->CmpDataAt(10, 0), 0);
}

TEST(SalamanderPattern, IdenticalPatternsScoreOneAndSurviveTheFile)
{
    const std::unique_ptr<SAPattern> a = SAPattern::createFromImage(bellyImage(1));
    const std::unique_ptr<SAPattern> other = SAPattern::createFromImage(bellyImage(5));
    // A pattern against itself scores exactly one; another animal must stay below 0.95.
    EXPECT_FLOAT_EQ(patternEquality(*a, *a), 1.0f);
    EXPECT_LT(patternEquality(*a, *other), 0.95f);

    TempDir dir;
    const std::string file = dir.file("1_0.pat");
    // Saving, loading by file name and then copy-constructing must keep every pixel.
    ASSERT_TRUE(a->Save(file));
    const SAPattern loaded(file.c_str());
    const SAPattern copy(loaded);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) ASSERT_EQ(copy.DataAt(x, y), a->DataAt(x, y)) << x << "," << y;
    EXPECT_FLOAT_EQ(patternEquality(*a, copy), 1.0f);
    // A missing file throws file_not_found.
    EXPECT_THROW(SAPattern(dir.file("none.pat").c_str()), file_not_found);
}

TEST(SalamanderSpecies, ScalesTheCutRegionToAbout140By420)
{
    struct Case {
        sPoint in;
        sPoint out;
    };
    // 700 x 2100 gives factor 0.2 and 100 x 300 gives 1.4, both exact on each axis. 280 x 420
    // gives (0.5 + 1) / 2 = 0.75 and so 210 x 315, which keeps the aspect ratio. 70 x 210, the
    // smallest accepted size, is doubled.
    const Case cases[] = {
        {sPoint(700, 2100), sPoint(140, 420)},
        {sPoint(100, 300), sPoint(140, 420)},
        {sPoint(280, 420), sPoint(210, 315)},
        {sPoint(70, 210), sPoint(140, 420)},
    };
    SASpeciesAlgorithm species;
    for (const Case& c : cases) {
        const cImage scaled = species.scaleImage(cImage(c.in));
        EXPECT_EQ(scaled.GetSize(), c.out) << c.in.x << " x " << c.in.y;
    }
    // Exact equality holds because 0.5 and 1.0 are exact in float.
    EXPECT_EQ(species.calcScalingFactor(sPoint(280, 420)), 0.75f);
    EXPECT_EQ(species.getPatternSize(), sPoint(80, 320));
}

TEST(SalamanderSpecies, RegionsBelow70By210AreTooSmall)
{
    SASpeciesAlgorithm species;
    // A width of 69 or a height of 209 alone is enough to refuse.
    for (sPoint size : {sPoint(69, 1000), sPoint(70, 209), sPoint(10, 10)}) {
        EXPECT_FALSE(species.checkImageSize(size));
        try {
            species.scaleImage(cImage(size));
            ADD_FAILURE() << size.x << " x " << size.y << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Image is too small for pattern extraction!");
        }
    }
}

TEST(Polyfit, RecoversAKnownCubicHighestPowerFirst)
{
    std::vector<float> x, y;
    // Sixty samples every 7 units over a 420-row range.
    for (int i = 0; i < 420; i += 7) {
        const double t = i;
        x.push_back(float(t));
        y.push_back(float(2e-6 * t * t * t - 1.5e-3 * t * t + 0.25 * t + 40.0));
    }
    const std::vector<float> c = polyfit::polyfit(x, y, 3);
    ASSERT_EQ(c.size(), 4u);
    // Each tolerance is scaled to the size of its coefficient.
    EXPECT_NEAR(c[0], 2e-6, 1e-9);
    EXPECT_NEAR(c[1], -1.5e-3, 1e-6);
    EXPECT_NEAR(c[2], 0.25, 1e-4);
    EXPECT_NEAR(c[3], 40.0, 1e-2);
    const std::vector<float> at = polyfit::polyval(c, {0.0f, 100.0f});
    EXPECT_NEAR(at[0], 40.0f, 1e-2);
    // At x = 100: 2 - 15 + 25 + 40 = 52.
    EXPECT_NEAR(at[1], 2.0f - 15.0f + 25.0f + 40.0f, 1e-2);
    // Horner's scheme with the first coefficient as the highest power.
    EXPECT_EQ(polyfit::polyval({1.0f, -2.0f, 3.0f}, {2.0f}), std::vector<float>{3.0f});
}

TEST(Polyfit, ListsOfUnequalLengthAreAnError)
{
    try {
        polyfit::polyfit({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f}, 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Non-Equal size in polyfit!");
    }
    // polyval refuses an empty coefficient list; an empty x list, by contrast, just gives an empty
    // result.
    EXPECT_THROW(polyfit::polyval({}, {1.0f}), std::runtime_error);
}
