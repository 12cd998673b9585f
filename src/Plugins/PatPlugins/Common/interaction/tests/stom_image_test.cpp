/*
 * Checks that DefaultStomImageAlgorithm follows a CurvedRegionZoomedWidgetAlgorithm: it exposes
 * the editor's belly image after a cut, builds a fresh pattern from it on each request, and drops
 * it when the editor reloads or fails. The fixture wires a FixedOutlineSpecies into the editor and
 * the follower into the editor, and records the size of each image the follower announces through
 * imageChanged in shown. cut() performs one complete drag on action 0, which is the step every
 * test needs before a belly image exists. Other tests cover mouse input to the follower, factory
 * errors, the order in which the parts are destroyed, and null links in the chain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/function/function_base.hpp>

#include "CompareParameters.h"
#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "StomImageAlgorithm.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithmRecorder.h"
#include "interaction_fakes.h"

namespace {

// A pattern sized like the image it is built from; Source keeps that size.
class TestPattern : public cContinousPattern {
public:
    explicit TestPattern(const cImage& image) : Source(image.GetSize())
    {
        SetSize(Source);
        ResetMembers();
    }
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
    sPoint Source;
};

// Accepts only 80 x 320 images, so any pattern obtained proves that the factory received a belly
// image of that size rather than the 120 x 240 photograph.
std::unique_ptr<cContinousPattern> makePattern(const cImage& image)
{
    if (image.GetSize() != sPoint(80, 320))
        throw std::runtime_error("Wrong image size!");
    return std::make_unique<TestPattern>(image);
}

// Members are initialised in declaration order, so species must come before zoomed and zoomed
// before stom, because each one is built from the previous one.
struct StomImageFixture : ::testing::Test {
    std::shared_ptr<FixedOutlineSpecies> species = std::make_shared<FixedOutlineSpecies>();
    std::shared_ptr<CurvedRegionZoomedWidgetAlgorithm> zoomed =
        std::make_shared<CurvedRegionZoomedWidgetAlgorithm>(species);
    DefaultStomImageAlgorithm stom{zoomed, makePattern};
    std::vector<sPoint> shown;

    void SetUp() override
    {
        species->outline = straightBody();
        zoomed->setInitialImage(cImage(sPoint(120, 240)));
        // Connected after setInitialImage, so only images announced after the photograph is set
        // end up in shown.
        stom.imageChanged.connect([this](const cImage& image) { shown.push_back(image.GetSize()); });
    }
    // Selects action 0 and drags in relative coordinates from (0.1, 0.1) to (0.9, 0.9).
    void cut()
    {
        zoomed->setCurrentAction(0);
        zoomed->OnLDown(sPoint(0.1f, 0.1f), false, false);
        zoomed->OnLUp(sPoint(0.9f, 0.9f), false, false);
    }
};

}  // namespace

TEST_F(StomImageFixture, NothingBeforeTheFirstCut)
{
    zoomed->changed();
    EXPECT_EQ(stom.getStomImage(), nullptr);
    EXPECT_EQ(stom.getPattern(), nullptr);
    EXPECT_TRUE(shown.empty());
}

TEST_F(StomImageFixture, FollowsTheCutAndCopiesTheMetadataInKeyOrder)
{
    cut();
    ASSERT_NE(stom.getStomImage(), nullptr);
    EXPECT_EQ(stom.getStomImage(), zoomed->getStomImage());
    EXPECT_EQ(shown, std::vector<sPoint>{sPoint(80, 320)});

    // Two requests must return two distinct objects that carry equal metadata text.
    const auto first = stom.getPattern();
    const auto second = stom.getPattern();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetMetaText(), second->GetMetaText());

    const auto meta = zoomed->getPatternMeta();
    EXPECT_EQ(first->GetMetaString("contour"), meta.at("contour"));
    EXPECT_EQ(first->GetMetaString("cropRect"), meta.at("cropRect"));
    const std::string text = first->GetMetaText();
    // The JSON text must list "contour" before "cropRect".
    EXPECT_LT(text.find("\"contour\""), text.find("\"cropRect\""));
}

TEST_F(StomImageFixture, ReloadDropsTheImageButTheWidgetKeepsTheLastOne)
{
    cut();
    zoomed->Reload();
    EXPECT_EQ(stom.getStomImage(), nullptr);
    EXPECT_EQ(stom.getPattern(), nullptr);
    // Reload sends no second imageChanged, so a listener keeps showing the last image.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(StomImageFixture, MouseInputChangesNothing)
{
    cut();
    const cImage* before = stom.getStomImage();
    RecordingPainter painter;
    // Press, move and release with modifiers set must leave the follower unchanged, produce no
    // drawing and send no announcement.
    stom.OnLDown(sPoint(0.5f, 0.5f), true, true);
    stom.OnMove(sPoint(0.6f, 0.6f), true);
    stom.OnLUp(sPoint(0.6f, 0.6f), false, false);
    stom.Draw(painter);
    EXPECT_EQ(stom.getStomImage(), before);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(StomImageFixture, FactoryFailuresReachTheCaller)
{
    // An empty factory function throws boost::bad_function_call on the first getPattern; the
    // wrongSize factory always throws, because the belly image is 80 x 320.
    DefaultStomImageAlgorithm noFactory(zoomed, DefaultStomImageAlgorithm::PatternFactoryFunction());
    DefaultStomImageAlgorithm wrongSize(zoomed, [](const cImage& image) -> std::unique_ptr<cContinousPattern> {
        if (image.GetSize() != sPoint(10, 10))
            throw std::runtime_error("Wrong image size!");
        return nullptr;
    });
    cut();
    EXPECT_THROW(noFactory.getPattern(), boost::bad_function_call);
    try {
        wrongSize.getPattern();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Wrong image size!");
    }
}

TEST_F(StomImageFixture, FailureAfterANewCutLeavesNoStaleBellyImage)
{
    // Fails either the automatic outline or the receiver of the action switch,
    // both after the old region is gone.
    bool failSwitch = false;
    // Connected once for both iterations; failSwitch decides whether this receiver throws.
    zoomed->actionChanged.connect([&failSwitch](int) {
        if (failSwitch)
            throw std::runtime_error("dialog refused");
    });
    // The first pass makes the species' outline estimate fail; the second makes the action-switch
    // receiver throw. Each pass first performs a successful cut, so a stale image would remain if
    // the follower kept it.
    for (const bool estimate : {true, false}) {
        species->failEstimate = false;
        failSwitch = false;
        cut();
        ASSERT_NE(stom.getStomImage(), nullptr);
        species->failEstimate = estimate;
        failSwitch = !estimate;
        zoomed->setCurrentAction(0);
        zoomed->OnLDown(sPoint(0.1f, 0.1f), false, false);
        EXPECT_THROW(zoomed->OnLUp(sPoint(0.9f, 0.9f), false, false), std::runtime_error);
        // The region the old image belonged to is gone; nothing may point into it.
        EXPECT_EQ(stom.getStomImage(), zoomed->getStomImage()) << estimate;
        EXPECT_NE(zoomed->getImage(), nullptr);
        // A pattern is expected to be absent only when the estimate failed.
        if (estimate) {
            EXPECT_EQ(stom.getPattern(), nullptr);
        }
    }
}

TEST_F(StomImageFixture, FollowerMayGoBeforeTheFollowedAlgorithm)
{
    {
        // Destroyed at once, so the following cut tests whether the editor still refers to it.
        DefaultStomImageAlgorithm shortLived(zoomed, makePattern);
    }
    cut();  // would call into the destroyed follower if it were still connected
    EXPECT_NE(stom.getStomImage(), nullptr);
}

TEST(InteractionChain, RefusesAMissingLink)
{
    // The stream only gives the recorder a target; each constructor must reject a null link with
    // std::invalid_argument.
    std::ostringstream record;
    EXPECT_THROW(CurvedRegionZoomedWidgetAlgorithm(nullptr), std::invalid_argument);
    EXPECT_THROW(DefaultStomImageAlgorithm(nullptr, makePattern), std::invalid_argument);
    EXPECT_THROW(ZoomedWidgetAlgorithmRecorder(record, nullptr), std::invalid_argument);
}
