// Painting ignored areas on the belly image, on the real outline algorithm
// with the lizard's species hook: stroke widths, Shift restoring, the mask
// surviving a new rendering, and the pattern made from the painted image.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "IgnoreAreaStomImageAlgorithm.h"
#include "LZPattern.h"
#include "LZSpeciesAlgorithm.h"
#include "lizard_fixtures.h"

namespace {

// Adapts LZPattern's factory to PatternFactoryFunction. The unique_ptr converts to its base.
std::unique_ptr<cContinousPattern> MakeLizardPattern(const cImage& image)
{
    return LZPattern::createFromImage(image);
}

// Uses the real outline algorithm with the lizard hook, followed by the painting algorithm.
// signals records the order of the painting's signals.
struct Painting : ::testing::Test {
    std::shared_ptr<CurvedRegionZoomedWidgetAlgorithm> zoomed =
        std::make_shared<CurvedRegionZoomedWidgetAlgorithm>(std::make_shared<LZSpeciesAlgorithm>());
    // Members are initialised in declaration order, so zoomed already exists here, and the
    // constructor does not throw.
    IgnoreAreaStomImageAlgorithm painting{zoomed, MakeLizardPattern};
    std::vector<std::string> signals;

    void SetUp() override
    {
        zoomed->setInitialImage(LizardBelly(7, sPoint(200, 400)));
        painting.imageChanged.connect([this](const cImage& image) {
            signals.push_back("image");
            // The signal must pass the held belly image itself.
            EXPECT_EQ(&image, painting.getStomImage());
        });
        painting.changed.connect([this] { signals.push_back("changed"); });
    }

    void cut()
    {
        // A cut drag from (0.1, 0.1) to (0.9, 0.9) makes the outline render a belly image. The
        // painting only gets that image through its subscription.
        zoomed->setCurrentAction(CurvedRegionZoomedWidgetAlgorithm::CutAnimal);
        zoomed->OnLDown(sPoint(0.1f, 0.1f), false, false);
        zoomed->OnLUp(sPoint(0.9f, 0.9f), false, false);
        ASSERT_NE(painting.getStomImage(), nullptr);
    }

    // Each move paints from the previous point, so the midpoint adds nothing new to a straight
    // drag but exercises OnMove twice.
    void drag(sPoint from, sPoint to, bool shift)
    {
        painting.OnLDown(from, shift, false);
        painting.OnMove(sPoint((from.x + to.x) / 2, (from.y + to.y) / 2), true);
        painting.OnMove(to, true);
        painting.OnLUp(to, shift, false);
    }

    unsigned char alphaAt(int x, int y) const { return painting.getStomImage()->AlphaAt(sPoint(x, y)); }

    // Rows of column x that are ignored, as one run [first, last] (or -1, -1).
    std::pair<int, int> ignoredRun(int x) const
    {
        // Only the first and last ignored rows are kept, so a split run reads as one.
        int first = -1, last = -1;
        for (int y = 0; y < 320; ++y)
            if (alphaAt(x, y) == 0) {
                if (first < 0)
                    first = y;
                last = y;
            }
        return {first, last};
    }
};

}  // namespace

TEST(LZSpeciesAlgorithm, FixedLadderOfFifteenRibsForAnyImage)
{
    LZSpeciesAlgorithm species;
    for (const sPoint size : {sPoint(80, 320), sPoint(500, 200), sPoint(1, 1)}) {
        const cImage image(size);
        const ContourPair contour = species.estimateContour(image);
        ASSERT_EQ(contour.first.size(), 15u);
        ASSERT_EQ(contour.second.size(), 15u);
        for (int i = 0; i < 15; ++i) {
            const float y = 0.2f + 0.04f * static_cast<float>(i);
            EXPECT_EQ(contour.first[i], sPoint(0.2f, y));
            EXPECT_EQ(contour.second[i], sPoint(0.6f, y));
        }
        EXPECT_FLOAT_EQ(contour.first.back().y, 0.76f);
        EXPECT_EQ(species.scaleImage(image).GetSize(), size);
    }
    EXPECT_EQ(species.getPatternSize(), sPoint(80, 320));
}

TEST_F(Painting, NothingBeforeTheOutline)
{
    // Painting before the cut must leave no image, no pattern, no mask and no signal.
    painting.OnLDown(sPoint(0.5f, 0.5f), false, false);
    painting.OnMove(sPoint(0.6f, 0.5f), true);
    EXPECT_EQ(painting.getStomImage(), nullptr);
    EXPECT_EQ(painting.getPattern(), nullptr);
    EXPECT_TRUE(painting.getMask().empty());
    EXPECT_TRUE(signals.empty());
}

TEST_F(Painting, TheCutGivesAnOpaqueBellyImageWithTheFixedLadder)
{
    cut();
    EXPECT_EQ(painting.getStomImage()->GetSize(), sPoint(80, 320));
    // The cut yields exactly one image signal followed by one change signal.
    EXPECT_EQ(signals, (std::vector<std::string>{"image", "changed"}));
    EXPECT_EQ(cv::countNonZero(painting.getMask() != 255), 0);
    EXPECT_EQ(zoomed->getLeftConture().size(), 15u);
    std::unique_ptr<cContinousPattern> pattern = painting.getPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->IgnoredData(), nullptr);
    EXPECT_NE(pattern->GetMetaString("contour"), "[]");
    EXPECT_NO_THROW(pattern->GetMetaString("cropRect"));
}

TEST_F(Painting, StrokeWidthsOfIgnoringAndRestoring)
{
    cut();
    // A click paints a round spot; OpenCV's line of thickness 11 has round
    // caps of radius 6, so the spot is 13 pixels across.
    painting.OnLDown(sPoint(0.5f, 0.5f), false, false);
    // Relative 0.5 maps to pixel (40, 160). The spot reaches 6 rows either way: 154 to 166.
    EXPECT_EQ(ignoredRun(40), std::make_pair(154, 166));
    EXPECT_EQ(alphaAt(33, 160), 255);
    EXPECT_EQ(alphaAt(34, 160), 0);
    EXPECT_EQ(alphaAt(46, 160), 0);
    EXPECT_EQ(alphaAt(47, 160), 255);
    EXPECT_EQ(alphaAt(44, 156), 0);
    // (44, 156) is about 5.7 pixels from the centre and lies inside. (45, 155) is about 7.1 pixels
    // away and lies outside.
    EXPECT_EQ(alphaAt(45, 155), 255);  // round, not square

    // A band of ignoring strokes, then a Shift stroke through its middle
    // clears two rows more (thickness 13).
    const auto rowY = [](int row) { return (static_cast<float>(row) + 0.5f) / 320.0f; };
    for (int row = 144; row <= 176; row += 4)
        drag(sPoint(0.1f, rowY(row)), sPoint(0.9f, rowY(row)), false);
    // Rows 144 to 176 each reach 6 rows out, so together they cover 138 to 182.
    EXPECT_EQ(ignoredRun(40), std::make_pair(138, 182));
    // The restoring stroke reaches 7 rows out, clearing 153 to 167. The neighbouring strokes keep
    // the rest ignored.
    drag(sPoint(0.1f, rowY(160)), sPoint(0.9f, rowY(160)), true);
    for (int y = 138; y <= 182; ++y)
        EXPECT_EQ(alphaAt(40, y), y >= 153 && y <= 167 ? 255 : 0) << y;

    // A Shift drag along each ignoring drag clears the whole band.
    for (int row = 144; row <= 176; row += 4)
        drag(sPoint(0.1f, rowY(row)), sPoint(0.9f, rowY(row)), true);
    // Once every stroke is restored, the mask is all 255 again, and the pattern carries no mask.
    EXPECT_EQ(cv::countNonZero(painting.getMask() != 255), 0);
    EXPECT_EQ(painting.getPattern()->IgnoredData(), nullptr);
}

TEST_F(Painting, ThePatternIgnoresTheCellsWhoseTopLeftPixelIsPainted)
{
    cut();
    signals.clear();
    // Relative (0.3, 0.25) and (0.7, 0.3) map to pixels (24, 80) and (56, 96).
    painting.OnLDown(sPoint(0.3f, 0.25f), false, false);
    painting.OnMove(sPoint(0.7f, 0.3f), true);
    painting.OnMove(sPoint(0.9f, 0.9f), false);  // button up: no paint
    painting.OnLUp(sPoint(0.9f, 0.9f), false, false);
    // Only the press and the move with the button down signal. The move without the button and the
    // release add nothing.
    EXPECT_EQ(signals, (std::vector<std::string>{"image", "changed", "image", "changed"}));

    std::unique_ptr<cContinousPattern> pattern = painting.getPattern();
    auto* lizard = dynamic_cast<LZPattern*>(pattern.get());
    ASSERT_NE(lizard, nullptr);
    int ignored = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 80; ++y) {
            // A cell is ignored exactly when its top-left pixel (4x, 4y) is painted.
            const bool painted = painting.getMask().at<unsigned char>(4 * y, 4 * x) == 0;
            EXPECT_EQ(lizard->pointIsIgnored(sPoint(x, y)), painted) << x << " " << y;
            ignored += painted;
        }
    EXPECT_GT(ignored, 10);
    // Pixel (72, 288) is (0.9, 0.9), reached only with the button up, so it stays unpainted.
    EXPECT_EQ(alphaAt(72, 288), 255);
}

TEST_F(Painting, PaintStaysWhenTheOutlineIsMoved)
{
    cut();
    painting.OnLDown(sPoint(0.5f, 0.5f), false, false);
    const cImage before(*painting.getStomImage());

    // Move a point of the left contour: a new rendering of the belly.
    const sPoint rib = zoomed->getLeftConture()[7];
    zoomed->setCurrentAction(CurvedRegionZoomedWidgetAlgorithm::MovePoints);
    zoomed->OnLDown(rib, false, false);
    zoomed->OnMove(sPoint(rib.x - 0.08f, rib.y), true);
    zoomed->OnLUp(sPoint(rib.x - 0.08f, rib.y), false, false);

    const cImage& after = *painting.getStomImage();
    bool rgbChanged = false;
    for (int y = 0; y < 320 && !rgbChanged; ++y)
        for (int x = 0; x < 80 && !rgbChanged; ++x)
            rgbChanged = !(after.PixelAt(sPoint(x, y)) == before.PixelAt(sPoint(x, y)));
    // Moving the rib re-renders the colours at the same 80 x 320 size, so copyAlpha restores the
    // paint and the alpha plane must match pixel for pixel.
    EXPECT_TRUE(rgbChanged);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(after.AlphaAt(sPoint(x, y)), before.AlphaAt(sPoint(x, y))) << x << " " << y;
    // The click's spot is still rows 154 to 166 of column 40.
    EXPECT_EQ(ignoredRun(40), std::make_pair(154, 166));
}
