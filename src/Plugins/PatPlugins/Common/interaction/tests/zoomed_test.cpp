/*
 * Checks the behaviour that ZoomedWidgetAlgorithm itself provides, through BareZoomed, a subclass
 * whose overrides all do nothing: its default pattern metadata and extras, storing the current
 * action, composing successive cuts into one crop rectangle, and the JSON text of rectangles.
 */
#include <gtest/gtest.h>

#include "ZoomedWidgetAlgorithm.h"
#include "json_geometry.h"

namespace {

// Only the base's own behaviour is under test.
class BareZoomed : public ZoomedWidgetAlgorithm {
public:
    void OnLDown(const sPoint&, bool, bool) override {}
    void OnMove(const sPoint&, bool) override {}
    void OnLUp(const sPoint&, bool, bool) override {}
    void Draw(IZoomedPainter&) override {}
    void setInitialImage(const std::string&) override {}
    void setInitialImage(const cImage&) override {}
    void Reload() override {}
    void Undo() override {}
    const cImage* getStomImage() override { return nullptr; }
    const cImage* getImage() override { return nullptr; }
    std::vector<std::string> getActions() const override { return {}; }
};

// The whole-photo crop as JSON, with the key "br" written before "tl".
const char* const WholePhoto = R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})";

void expectRect(const sRect& r, float l, float t, float rr, float b)
{
    EXPECT_FLOAT_EQ(r.tl.x, l);
    EXPECT_FLOAT_EQ(r.tl.y, t);
    EXPECT_FLOAT_EQ(r.br.x, rr);
    EXPECT_FLOAT_EQ(r.br.y, b);
}

}  // namespace

TEST(ZoomedWidgetAlgorithm, NewAlgorithmHasTheWholePhotoAndNoExtras)
{
    BareZoomed alg;
    const auto meta = alg.getPatternMeta();
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_EQ(meta.at("cropRect"), WholePhoto);
    EXPECT_TRUE(alg.getExtraFunctions().empty());
    EXPECT_EQ(alg.getExtraText(), "");
    EXPECT_EQ(alg.getCurrentAction(), 0);
}

TEST(ZoomedWidgetAlgorithm, SetCurrentActionStoresWithoutSignalling)
{
    BareZoomed alg;
    int emitted = 0;
    alg.actionChanged.connect([&](int) { ++emitted; });
    // Storing the action must not emit actionChanged.
    alg.setCurrentAction(3);
    EXPECT_EQ(alg.getCurrentAction(), 3);
    EXPECT_EQ(emitted, 0);
}

TEST(ZoomedWidgetAlgorithm, CutsComposeIntoTheCropRectangle)
{
    BareZoomed alg;
    alg.updateCropRect(sRect(sPoint(0.2f, 0.1f), sPoint(0.6f, 0.9f)));
    expectRect(alg.getCurrentCropRect(), 0.2f, 0.1f, 0.6f, 0.9f);
    // A cut is taken relative to the current crop: with (0.2, 0.1)-(0.6, 0.9), which is 0.4 wide
    // and 0.8 high, the cut (0.5, 0.5)-(1, 1) becomes x 0.2 + 0.5 * 0.4 = 0.4 and y 0.1 + 0.5 *
    // 0.8 = 0.5, with the far corner unchanged at (0.6, 0.9).
    alg.updateCropRect(sRect(sPoint(0.5f, 0.5f), sPoint(1.0f, 1.0f)));
    expectRect(alg.getCurrentCropRect(), 0.4f, 0.5f, 0.6f, 0.9f);
    alg.updateCropRect(sRect(sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f)));  // the whole image: no change
    expectRect(alg.getCurrentCropRect(), 0.4f, 0.5f, 0.6f, 0.9f);
    // Resetting brings back the whole-photo text exactly.
    alg.resetCropRect();
    EXPECT_EQ(alg.getPatternMeta().at("cropRect"), WholePhoto);
}

TEST(ZoomedWidgetAlgorithm, JsonFormsOfPointsAndRectangles)
{
    // Whole numbers are written with ".0", float values appear widened to double (0.3f is written
    // as 0.300000011920929), and values below 0 or above 1 are written unchanged.
    const struct {
        sRect rect;
        const char* text;
    } cases[] = {
        {sRect(sPoint(0.25f, 0.5f), sPoint(1.0f, 0.75f)), R"({"br":{"x":1.0,"y":0.75},"tl":{"x":0.25,"y":0.5}})"},
        {sRect(sPoint(0.1f, -2.0f), sPoint(123.5f, 0.3f)),
         R"({"br":{"x":123.5,"y":0.300000011920929},"tl":{"x":0.100000001490116,"y":-2.0}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nlohmann::toJsonString(c.rect), c.text);
}
