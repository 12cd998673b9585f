// The rectangle marking: cutting the animal out, setting the turned
// rectangle, the belly image it renders, Undo, Reload and the metadata.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RectRegionExtractor.h"
#include "RectRegionZoomedWidgetAlgorithm.h"
#include "interaction_fakes.h"

namespace {

typedef std::vector<std::string> Events;

// Pattern size 200 x 140, which every belly image in these tests takes.
class ToadSizedSpecies : public FixedOutlineSpecies {
public:
    sPoint getPatternSize() const override { return sPoint(200, 140); }
};

const sColor Red(255, 0, 0), Blue(0, 0, 255);

// Interpolation may take a step off the pure colours.
bool looksLike(const sColor& c, const sColor& expected)
{
    // Each channel may differ by up to 2.
    return std::abs(int(c.r) - expected.r) <= 2 && std::abs(int(c.g) - expected.g) <= 2 &&
           std::abs(int(c.b) - expected.b) <= 2;
}

void expectPoint(const sPoint& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

void expectJsonPoint(const nlohmann::json& j, float x, float y)
{
    expectPoint(sPoint(j.at("x").get<float>(), j.at("y").get<float>()), x, y);
}

// Red above the middle, blue below: shows which way a belly image runs.
cImage twoHalves(int width, int height)
{
    // Rows below height / 2 are red; for a height of 400, rows 0 to 199.
    cImage image(sPoint(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(sPoint(x, y), y < height / 2 ? Red : Blue);
    return image;
}

struct RectRegionFixture : ::testing::Test {
    std::shared_ptr<ToadSizedSpecies> species = std::make_shared<ToadSizedSpecies>();
    RectRegionZoomedWidgetAlgorithm alg{species};
    SignalLog log;

    // No photo is loaded here; each test loads its own, so that load's signals can be checked.
    void SetUp() override
    {
        // Like the marking dialog: the algorithm's own switches come back.
        alg.actionChanged.connect([this](int a) { alg.setCurrentAction(a); });
        log.attach(alg);
    }

    void drag(sPoint from, sPoint to)
    {
        alg.OnLDown(from, false, false);
        // Moves to the midpoint first, so each drag makes two motions.
        alg.OnMove((from + to) / 2.0f, true);
        alg.OnMove(to, true);
        alg.OnLUp(to, false, false);
    }
    Events release(sPoint from, sPoint to)
    {
        alg.OnLDown(from, false, false);
        alg.OnMove(to, true);
        log.take();
        alg.OnLUp(to, false, false);
        return log.take();
    }
    std::string meta(const char* key) { return alg.getPatternMeta().at(key); }
};

// Contour metadata before any rectangle is set: two ribs whose points are all zero.
const char* const NoContour =
    R"([{"left":{"x":0.0,"y":0.0},"right":{"x":0.0,"y":0.0}},{"left":{"x":0.0,"y":0.0},"right":{"x":0.0,"y":0.0}}])";

}  // namespace

TEST_F(RectRegionFixture, StartShowsTheWholePhotographWithoutRectangle)
{
    EXPECT_EQ(alg.getImage(), nullptr);
    EXPECT_EQ(alg.getStomImage(), nullptr);
    alg.setInitialImage(cImage(sPoint(300, 200)));
    // Loading emits image and changed, and a belly image of the pattern size exists straight away.
    EXPECT_EQ(log.take(), (Events{"image", "changed"}));
    ASSERT_NE(alg.getImage(), nullptr);
    EXPECT_EQ(alg.getImage()->GetSize(), sPoint(300, 200));
    ASSERT_NE(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getStomImage()->GetSize(), sPoint(200, 140));
    EXPECT_EQ(alg.getCurrentAction(), 0);
    EXPECT_EQ(alg.getActions(), (std::vector<std::string>{"Cut animal", "Set rect"}));
    EXPECT_TRUE(alg.getExtraFunctions().empty());
    EXPECT_EQ(alg.getExtraText(), "");
    EXPECT_EQ(meta("contour"), NoContour);
    EXPECT_EQ(meta("cropRect"), R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})");
}

TEST_F(RectRegionFixture, CutsComposeTheCropRectangle)
{
    alg.setInitialImage(cImage(sPoint(1000, 1000)));
    log.take();
    // A cut from (0.1, 0.2) to (0.5, 0.6) of the 1000 x 1000 photo is 400 pixels each way, plus a
    // margin of 2, so 402 x 402.
    EXPECT_EQ(release(sPoint(0.1f, 0.2f), sPoint(0.5f, 0.6f)), (Events{"image", "action 1", "changed"}));
    EXPECT_EQ(log.imageSizes.back(), sPoint(402, 402));
    EXPECT_EQ(alg.getImage()->GetSize(), sPoint(402, 402));
    EXPECT_EQ(alg.getCurrentAction(), 1);
    expectPoint(alg.getCurrentCropRect().tl, 0.1f, 0.2f);
    expectPoint(alg.getCurrentCropRect().br, 0.5f, 0.6f);

    alg.setCurrentAction(0);
    // The reversed drag is relative to the first crop. tl becomes 0.1 + 0.5*0.4 = 0.3 and 0.2 +
    // 0.5*0.4 = 0.4; br becomes 0.1 + 1*0.4 = 0.5 and 0.2 + 1*0.4 = 0.6.
    drag(sPoint(1.0f, 1.0f), sPoint(0.5f, 0.5f));
    expectPoint(alg.getCurrentCropRect().tl, 0.3f, 0.4f);
    expectPoint(alg.getCurrentCropRect().br, 0.5f, 0.6f);
}

TEST_F(RectRegionFixture, ClicksAndDragsBesideThePictureCutWithinIt)
{
    alg.setInitialImage(cImage(sPoint(1000, 1000)));
    // A click spans no pixels, yet the margin still makes a 2 x 2 cut.
    drag(sPoint(0.4f, 0.4f), sPoint(0.4f, 0.4f));
    EXPECT_EQ(alg.getImage()->GetSize(), sPoint(2, 2)) << "a click cuts 2 x 2 pixels";

    alg.Reload();
    // The corners clamp to x 0 to 0.5 and y 0.5 to 1.
    drag(sPoint(-0.5f, 0.5f), sPoint(0.5f, 1.5f));
    EXPECT_EQ(meta("cropRect"), R"({"br":{"x":0.5,"y":1.0},"tl":{"x":0.0,"y":0.5}})");
}

TEST(RectRegion, SetRectRendersTheBellyFromTheTopEdgeDown)
{
    struct Case {
        const char* what;
        sPoint from, to;
        float rotation;
        sColor top, bottom;
        // The two ribs: top-left, top-right, bottom-left, bottom-right.
        std::vector<sPoint> ribs;
    };
    // Dragging upward gives a rotation near pi, so the belly image is turned and the blue lower
    // half ends up at its top.
    const Case cases[] = {
        {"downwards",
         {0.25f, 0.25f},
         {0.75f, 0.75f},
         0.0f,
         Red,
         Blue,
         {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {"upwards",
         {0.75f, 0.75f},
         {0.25f, 0.25f},
         3.1415925f,
         Blue,
         Red,
         {{0.75f, 0.75f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectRegionZoomedWidgetAlgorithm alg(std::make_shared<ToadSizedSpecies>());
        alg.setInitialImage(twoHalves(400, 400));
        // Set rect is chosen directly, with no cut first.
        alg.setCurrentAction(1);
        alg.OnLDown(c.from, false, false);
        alg.OnLUp(c.to, false, false);
        EXPECT_EQ(alg.getRect().GetRotation(), c.rotation);
        ASSERT_EQ(alg.getStomImage()->GetSize(), sPoint(200, 140));
        // Rows 20 and 120 lie near the top and the bottom of the 140-row belly image.
        EXPECT_TRUE(looksLike(alg.getStomImage()->PixelAt(sPoint(100, 20)), c.top));
        EXPECT_TRUE(looksLike(alg.getStomImage()->PixelAt(sPoint(100, 120)), c.bottom));

        // The contour holds two ribs, top then bottom, each with a left and a right end.
        const nlohmann::json ribs = nlohmann::json::parse(alg.getPatternMeta().at("contour"));
        ASSERT_EQ(ribs.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(ribs[i].size(), 2u);
            expectJsonPoint(ribs[i].at("left"), c.ribs[2 * i].x, c.ribs[2 * i].y);
            expectJsonPoint(ribs[i].at("right"), c.ribs[2 * i + 1].x, c.ribs[2 * i + 1].y);
        }
    }
}

TEST_F(RectRegionFixture, MovesRedrawOnlyAndTheOverlayFollowsTheAction)
{
    alg.setInitialImage(cImage(sPoint(400, 400)));
    log.take();
    alg.OnLDown(sPoint(0.2f, 0.2f), false, false);
    alg.OnMove(sPoint(0.6f, 0.7f), true);
    // While cutting, a held move only requests a redraw; it does not report changed.
    EXPECT_EQ(log.take(), (Events{"redraw"}));

    RecordingPainter rubberBand;
    alg.Draw(rubberBand);
    ASSERT_EQ(rubberBand.calls.size(), 1u);
    EXPECT_EQ(rubberBand.calls[0].op, "rect");
    EXPECT_EQ(rubberBand.calls[0].color, IZoomedPainter::White);
    EXPECT_EQ(rubberBand.calls[0].points, (std::vector<sPoint>{sPoint(0.2f, 0.2f), sPoint(0.6f, 0.7f)}));

    // Switches to Set rect while the button is held, so the next move spans the live rectangle,
    // drawn first as a red polyline.
    alg.setCurrentAction(1);
    alg.OnMove(sPoint(0.6f, 0.7f), true);  // spans the live rectangle
    RecordingPainter rect;
    alg.Draw(rect);
    ASSERT_FALSE(rect.calls.empty());
    EXPECT_EQ(rect.calls[0].op, "polyline");
    EXPECT_EQ(rect.calls[0].color, IZoomedPainter::Red);
}

TEST_F(RectRegionFixture, UndoRestoresTheRectanglesOfEarlierPressesInReverse)
{
    alg.setInitialImage(twoHalves(400, 400));
    alg.setCurrentAction(1);
    const std::vector<std::pair<sPoint, sPoint>> drags = {
        {{0.1f, 0.1f}, {0.5f, 0.5f}}, {{0.9f, 0.9f}, {0.6f, 0.4f}}, {{0.05f, 0.6f}, {0.3f, 0.95f}}};
    // centres[0] is the rectangle as it stood before any Set rect drag.
    std::vector<sPoint> centres = {alg.getRect().GetPos()};
    std::vector<sColor> topColours;
    for (const auto& d : drags) {
        // Taken before each drag, so topColours[i] belongs with centres[i].
        topColours.push_back(alg.getStomImage()->PixelAt(sPoint(100, 20)));
        drag(d.first, d.second);
        centres.push_back(alg.getRect().GetPos());
    }
    // Each Set rect drag leaves one undo entry.
    EXPECT_EQ(alg.getUndoDepth(), 3u);
    log.take();

    // Each Undo steps back one rectangle, renders the belly again and emits changed.
    for (int i = 2; i >= 0; --i) {
        alg.Undo();
        EXPECT_EQ(log.take(), (Events{"changed"}));
        EXPECT_EQ(alg.getRect().GetPos(), centres[i]) << "undo to rectangle " << i;
        EXPECT_EQ(alg.getStomImage()->PixelAt(sPoint(100, 20)), topColours[i]) << "belly rendered again, " << i;
    }
    // With no entries left, Undo emits nothing and the first rectangle stays.
    alg.Undo();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getRect().GetPos(), centres[0]);
}

TEST_F(RectRegionFixture, AfterReloadUndoAndSetRectRenderNothing)
{
    alg.setInitialImage(cImage(sPoint(400, 400)));
    drag(sPoint(0.1f, 0.1f), sPoint(0.9f, 0.9f));
    drag(sPoint(0.2f, 0.2f), sPoint(0.8f, 0.8f));
    log.take();

    alg.Reload();
    EXPECT_EQ(log.take(), (Events{"action 0", "image", "changed"}));
    EXPECT_EQ(log.imageSizes.back(), sPoint(400, 400));
    EXPECT_EQ(alg.getCurrentAction(), 0);
    EXPECT_EQ(meta("cropRect"), R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})");

    // After Reload, Undo and a Set rect drag emit nothing, and there is neither a belly image nor
    // a cropped image.
    alg.Undo();
    alg.setCurrentAction(1);
    release(sPoint(0.1f, 0.1f), sPoint(0.5f, 0.5f));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getImage(), nullptr);
}

TEST_F(RectRegionFixture, RectangleKeepsItsPixelsAcrossACutAndAnUndo)
{
    alg.setInitialImage(cImage(sPoint(400, 400)));
    alg.setCurrentAction(1);
    drag(sPoint(0.25f, 0.25f), sPoint(0.5f, 0.5f));  // (100, 100)-(200, 200)
    alg.setCurrentAction(0);
    drag(sPoint(0.0f, 0.0f), sPoint(0.5f, 0.5f));  // 200 pixels and the margin of 2
    alg.Undo();                                    // the rectangle of the cut's press
    // The rectangle keeps its pixel centre of (150, 150) but now sits in the 202 x 202 cut image.
    // Its first corner, at 100 px, therefore lies at 100/202.
    EXPECT_EQ(alg.getRect().GetPos(), sPoint(150, 150));
    EXPECT_EQ(alg.getRect().GetImgSize(), sPoint(202, 202));
    expectPoint(alg.getRect().getConturePoints()[0], 100.0f / 202, 100.0f / 202);
}

TEST(RectRegionExtractor, FourRibsFromTheTopEdgeToTheBottomEdge)
{
    RectRegionExtractor region(cImage(sPoint(100, 100)));
    // Corners go clockwise from the top left: the left side is at x 0.2, the right at x 0.8, and
    // both run from y 0.1 to 0.7.
    region.SetConturePoints({sPoint(0.2f, 0.1f), sPoint(0.8f, 0.1f), sPoint(0.8f, 0.7f), sPoint(0.2f, 0.7f)});
    // Four points per side in steps of 0.2: 0.1, 0.3, 0.5 and 0.7.
    ASSERT_EQ(region.getLTPoints().size(), 4u);
    EXPECT_EQ(region.getLTPoints().back(), sPoint(0.2f, 0.7f)) << "the last step reaches the bottom exactly";
    EXPECT_EQ(region.getRTPoints().front(), sPoint(0.8f, 0.1f));
    EXPECT_NEAR(region.getLTPoints()[1].y, 0.3f, 1e-6f);
    EXPECT_NEAR(region.getRTPoints()[2].y, 0.5f, 1e-6f);
    // A single point is rejected with std::invalid_argument.
    EXPECT_THROW(region.SetConturePoints({sPoint(0, 0)}), std::invalid_argument);
}

TEST_F(RectRegionFixture, ClickInSetRectSpansAnEmptyRectangleAndRendersAnEmptyBelly)
{
    alg.setInitialImage(twoHalves(100, 100));
    alg.setCurrentAction(1);
    drag(sPoint(0.3f, 0.3f), sPoint(0.3f, 0.3f));
    // A click spans a rectangle of zero size. The belly image still has the pattern size and is
    // black at its centre.
    EXPECT_EQ(alg.getRect().GetSize(), sPoint(0, 0));
    ASSERT_NE(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getStomImage()->GetSize(), sPoint(200, 140));
    EXPECT_EQ(alg.getStomImage()->PixelAt(sPoint(100, 70)), sColor(0, 0, 0));
}
