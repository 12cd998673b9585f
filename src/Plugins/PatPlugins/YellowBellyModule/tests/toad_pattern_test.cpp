// The two toads' pattern classes: sizes, the size check, comparison
// parameters and texts, thresholding, and their species hooks.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

#include "GUPattern.h"
#include "GUSpeciesAlgorithm.h"
#include "Image.h"
#include "PixelCore.h"
#include "RUPattern.h"
#include "TransformIterator.h"
#include "image_algo.h"
#include "ToadSpeciesAlgorithm.h"

namespace {

// Yellow blotches on a dark grey belly, placed from a seed.
cPixelCore blotchedBelly(unsigned seed, int width = 200, int height = 140) {
    // A seeded cv::RNG places the same 12 blotches for the same seed, so each test gets a fixed
    // image.
    cv::RNG rng(seed);
    cPixelCore image(sPoint(width, height));
    std::vector<cv::Point3f> blotches;
    for (int i = 0; i < 12; ++i)
        blotches.emplace_back(rng.uniform(0.0f, float(width)), rng.uniform(0.0f, float(height)), rng.uniform(8.0f, 20.0f));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ground's red channel stays between 50 and 56 and each blotch's is 230, so "r >
            // 128" tells blotch from ground in the checks below.
            sColor c(50 + (x + y) % 7, 55, 60);
            for (const cv::Point3f& b : blotches)
                if ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) <= b.z * b.z)
                    c = sColor(230, 200 + (x % 5), 40);
            image.SetPixel(sPoint(x, y), c);
        }
    return image;
}

template <class Pattern>
std::vector<unsigned char> bytesOf(const Pattern& p) {
    std::vector<unsigned char> bytes;
    // This covers the whole 200 x 140 belly, column by column, so two patterns' byte vectors are
    // equal only if every cell is equal.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 140; ++y)
            bytes.push_back(p.DataAt(x, y));
    return bytes;
}

// The distinct vertical scales a comparison tries.
std::set<float> scalesOf(const CompareParameters& p) {
    TransformIterator it(p);
    std::set<float> scales;
    // Passing nullptr just steps through every transform; the set keeps each distinct vertical
    // scale once.
    while (it.NextTransform(nullptr))
        scales.insert(it.CurScale.y);
    return scales;
}

std::string describe(const CompareParameters& p) {
    char text[512];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d | %g %g %g %g %g %g | %d", p.NumPartsX, p.NumPartsY,
                  p.PartStepX, p.PartStepY, p.TransX, p.TransY, p.TransStep, p.dropWorst, p.ScaleX, p.ScaleY,
                  p.ScaleStep, p.Rotation, p.MarginLeftRight, p.MarginTopBottom, int(p.scaleOrigin));
    return text;
}

template <class Pattern>
struct ToadPattern : ::testing::Test {};

typedef ::testing::Types<cRUPattern, cGUPattern> Toads;
TYPED_TEST_SUITE(ToadPattern, Toads);

}  // namespace

TYPED_TEST(ToadPattern, BellyImageOfExactlyThePatternSizeOnly) {
    // A default pattern already reports the full belly size, but it has no metadata, so asking for
    // cropRect must throw.
    const TypeParam empty;
    EXPECT_EQ(empty.GetSize(), sPoint(200, 140));
    EXPECT_ANY_THROW(empty.GetMetaString("cropRect")) << "metadata {}";
}

TYPED_TEST(ToadPattern, WrongSizesAreRefusedWithTheGermanText) {
    // These are too narrow, too tall, and the right size turned on its side.
    for (const sPoint size : {sPoint(199, 140), sPoint(200, 141), sPoint(140, 200)}) {
        try {
            TypeParam pattern{cPixelCore(size)};
            ADD_FAILURE() << "accepted " << size.x << " x " << size.y;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bild hat eine falsche Größe zum Mustererzeugen!");
        }
    }
    const std::unique_ptr<TypeParam> made = TypeParam::createFromImage(blotchedBelly(3));
    EXPECT_EQ(made->GetSize(), sPoint(200, 140));
    // The comparison grid is a quarter of each side: 200 / 4 = 50 and 140 / 4 = 35.
    EXPECT_EQ(made->GetCmpSize(), sPoint(50, 35));
    EXPECT_EQ(made->GetStoredValue(), 0.0f);
}

TEST(ToadPatterns, ParametersTextsAndScales) {
    struct Case {
        const char* toad;
        CompareParameters parameters;
        std::string text;
        std::string expectedParameters;
        std::string expectedText;
        std::size_t scales;
    };
    // The scales run from 0.75 up to 1.25. Fire-bellied: 0.5 / 0.125 = 4 steps, so 5 scales.
    // Yellow-bellied: 0.5 / 0.05 = 10 steps, so 11 scales.
    const Case cases[] = {
        {"fire-bellied", cRUPattern().GetCompareParameters(), cRUPattern::GetParameterString(),
         "5 5 5 5 5 6 1 0 | 0 0.25 0.125 0 0 0 | 1",
         "npx: 5, npy: 5, psx: 5, psy: 5, TransX: 5, TransY: 6, Scale: 0.250000, Rotation: 0.000000", 5},
        {"yellow-bellied", cGUPattern().GetCompareParameters(), cGUPattern::GetParameterString(),
         "5 2 3 2 7 7 1 0 | 0 0.25 0.05 0 0 0 | 1",
         "npx: 5, npy: 2, psx: 3, psy: 2, TransX: 7, TransY: 7, Scale: 0.250000, Rotation: 0.000000", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toad);
        EXPECT_EQ(describe(c.parameters), c.expectedParameters);
        EXPECT_EQ(c.text, c.expectedText);
        const std::set<float> scales = scalesOf(c.parameters);
        EXPECT_EQ(scales.size(), c.scales);
        EXPECT_FLOAT_EQ(*scales.begin(), 0.75f);
        EXPECT_LE(*scales.rbegin(), 1.25f);
    }
    // Steps of 0.125 add up exactly in binary, so the fire-bellied toad reaches 1.25 exactly. The
    // yellow-bellied toad's 0.05 steps are only checked against an upper bound above.
    EXPECT_EQ(*scalesOf(cRUPattern().GetCompareParameters()).rbegin(), 1.25f);
}

TEST(ToadPatterns, RedThresholdOfAUniformImageLeavesAllBytesEqual) {
    cPixelCore uniform(sPoint(200, 140));
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 200; ++x)
            uniform.SetPixel(sPoint(x, y), sColor(180, 60, 30));
    const std::vector<unsigned char> bytes = bytesOf(cRUPattern(uniform));
    // Whatever value the threshold gives a flat colour, it must be the same for every cell.
    EXPECT_EQ(std::set<unsigned char>(bytes.begin(), bytes.end()).size(), 1u);
}

TEST(ToadPatterns, RedThresholdSetsTheRedBlotches) {
    const cPixelCore belly = blotchedBelly(5);
    const cRUPattern pattern(belly);
    for (const sPoint p : {sPoint(10, 10), sPoint(100, 70), sPoint(180, 120)})
        EXPECT_EQ(pattern.DataAt(p.x, p.y), belly.PixelAt(p).r > 128 ? 1 : 0) << p.x << "," << p.y;
}

TEST(ToadPatterns, ClusteringIsReproducibleWithASeededGeneratorAndSetsTheBrighterCluster) {
    const cPixelCore belly = blotchedBelly(9);
    // Both builds start from the same generator state, because the clustering's starting centres
    // come from it.
    cv::theRNG().state = 12345;
    const std::vector<unsigned char> first = bytesOf(cGUPattern(belly));
    cv::theRNG().state = 12345;
    const std::vector<unsigned char> second = bytesOf(cGUPattern(belly));
    EXPECT_EQ(first, second);

    // Clearly apart clusters: the bright blotches are 1 whatever the seed,
    // away from their borders (the mask is eroded).
    cv::theRNG().state = 777;
    const cGUPattern pattern(belly);
    int bright = 0;
    // Starting at 2 and stopping 2 short of each edge keeps the 5 x 5 neighbourhood inside the
    // image.
    for (int y = 2; y < 138; ++y)
        for (int x = 2; x < 198; ++x) {
            bool inside = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    inside = inside && (belly.PixelAt(sPoint(x + dx, y + dy)).r > 128) == (belly.PixelAt(sPoint(x, y)).r > 128);
            // Pixels within 2 of a colour border are skipped, because erosion may clear the mask
            // there.
            if (!inside)
                continue;
            const bool isBright = belly.PixelAt(sPoint(x, y)).r > 128;
            EXPECT_EQ(pattern.DataAt(x, y), isBright ? 1 : 0) << x << "," << y;
            bright += isBright;
        }
    // This makes sure at least one blotch interior was checked, not just the ground.
    EXPECT_GT(bright, 0);
}

TEST(ToadPatterns, SpeciesHooksNeitherScaleNorOutline) {
    // At 120 x 90 the image is not the pattern size, so the hooks are seen to pass it through as
    // it is rather than fit it.
    const cImage image(blotchedBelly(2, 120, 90));
    RUSpeciesAlgorithm fire;
    GUSpeciesAlgorithm yellow;
    for (ToadSpeciesAlgorithm* species : {static_cast<ToadSpeciesAlgorithm*>(&fire),
                                          static_cast<ToadSpeciesAlgorithm*>(&yellow)}) {
        const cImage same = species->scaleImage(image);
        EXPECT_EQ(image_algo::ImageEquality(same, image), 1.0f);
        const ContourPair outline = species->estimateContour(image);
        EXPECT_TRUE(outline.first.empty() && outline.second.empty());
        EXPECT_EQ(species->getPatternSize(), sPoint(200, 140));
    }
}
