/*
 * Exercises the curved-region marking algorithm through press, move and release calls. The fixture
 * pairs the algorithm with a species hook whose outline and failure switches tests can set, and
 * with a log of its signals. It also feeds each actionChanged back into setCurrentAction, so a cut
 * that switches the action is in force for the next gesture. Helpers drain the log between steps,
 * so each assertion sees only the signals of the step under test. The cases cover cutting, moving
 * rib ends, head and tail cuts, adding ribs, Make Orthogonal, Undo, Reload, failures, photo
 * loading and drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "interaction_fakes.h"

namespace {

// Signal words in emission order, as SignalLog records them.
typedef std::vector<std::string> Events;

// Metadata text of a crop rectangle that spans the whole photo, compact and with the keys sorted.
const char* const WholePhoto = R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})";

struct CurvedRegionFixture : ::testing::Test {
    // Shared with the algorithm, so a test can change the outline or a failure switch between
    // gestures and the next cut sees the change.
    std::shared_ptr<FixedOutlineSpecies> species = std::make_shared<FixedOutlineSpecies>();
    // Declared after species, so its initialiser receives a pointer that already exists.
    CurvedRegionZoomedWidgetAlgorithm alg{species};
    SignalLog log;

    void SetUp() override
    {
        // Set before any cut, since each cut in these tests takes the outline from the species.
        species->outline = straightBody();
        // Like the marking dialog: the algorithm's own switches come back.
        alg.actionChanged.connect([this](int a) { alg.setCurrentAction(a); });
        // Loaded before the log is attached, so this 200 x 400 photo's image signal never shows up
        // in a test's events.
        alg.setInitialImage(cImage(sPoint(200, 400)));
        log.attach(alg);
    }

    // One gesture with a single move; its signals stay in the log for the caller to take or
    // discard.
    void drag(sPoint from, sPoint to, bool shift = false, bool ctrl = false)
    {
        alg.OnLDown(from, shift, ctrl);
        alg.OnMove(to, true);
        alg.OnLUp(to, shift, ctrl);
    }
    // Press and move first, so only the release's signals are returned.
    Events release(sPoint from, sPoint to, bool shift = false)
    {
        alg.OnLDown(from, shift, false);
        alg.OnMove(to, true);
        // Drops the press and motion signals, so the result holds the release's signals alone.
        log.take();
        alg.OnLUp(to, shift, false);
        return log.take();
    }
    // Cuts the whole photo, so crop and photo coordinates coincide and the outline is
    // straightBody: ribs at y 0.125, 0.375, 0.625 and 0.875, left x 0.25, right x 0.75. The cut
    // also switches to action 1.
    void cutWhole()
    {
        drag(sPoint(0, 0), sPoint(1, 1));
        // Empties the log so the test starts from no events.
        log.take();
    }
    sRect crop() const { return alg.getCurrentCropRect(); }
};

// Uses a 1e-5 tolerance because crop composition and point moves are done in float arithmetic.
void expectPoint(const sPoint& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

}  // namespace

// With no cut yet, every editing action only reports its drag's motion. Undo and MakeOrthogonal
// emit nothing and create no belly image.
TEST_F(CurvedRegionFixture, BeforeTheFirstCutThereIsNothingToEdit)
{
    EXPECT_EQ(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getImage(), nullptr);
    EXPECT_EQ(alg.getPatternMeta().at("contour"), "[]");
    // Actions 1 to 4 are the editing actions, and none of them may act before action 0 has cut.
    for (int action = 1; action <= 4; ++action) {
        alg.setCurrentAction(action);
        drag(sPoint(0.1f, 0.1f), sPoint(0.9f, 0.9f));
        EXPECT_EQ(log.take(), (Events{"changed"})) << "only the drag's motion, action " << action;
    }
    alg.Undo();
    alg.MakeOrthogonal();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getStomImage(), nullptr);
}

// A release that cuts nothing emits no signal at all.
TEST_F(CurvedRegionFixture, ShortDragCutsNothing)
{
    // Distance about 0.042, below the 0.05 of a cut.
    EXPECT_TRUE(release(sPoint(0.1f, 0.1f), sPoint(0.13f, 0.13f)).empty());
    EXPECT_EQ(alg.getImage(), nullptr);
    EXPECT_EQ(alg.getCurrentAction(), 0);
}

TEST_F(CurvedRegionFixture, ReversedDragCutsTheOrderedRectangle)
{
    // The corners are put in order before the cut: tl takes the smaller x and y. The release emits
    // the image, then the switch to action 1, then changed.
    EXPECT_EQ(release(sPoint(0.8f, 0.9f), sPoint(0.2f, 0.1f)), (Events{"image", "action 1", "changed"}));
    expectPoint(crop().tl, 0.2f, 0.1f);
    expectPoint(crop().br, 0.8f, 0.9f);
    EXPECT_EQ(alg.getCurrentAction(), 1);
    ASSERT_NE(alg.getStomImage(), nullptr);
    // The belly image takes the species' pattern size, 80 x 320, not the crop's pixel size.
    EXPECT_EQ(alg.getStomImage()->GetSize(), sPoint(80, 320));
    ASSERT_NE(alg.getImage(), nullptr);
    // The left side is kept exactly as the species returned it for the cropped image.
    EXPECT_EQ(alg.getLeftConture(), straightBody().first);
}

TEST_F(CurvedRegionFixture, DragsBesideThePictureAreCutAtItsBorder)
{
    // The press at (-0.5, -0.25) is clamped to the border at (0, 0).
    drag(sPoint(-0.5f, -0.25f), sPoint(0.5f, 0.5f));
    expectPoint(crop().tl, 0.0f, 0.0f);
    expectPoint(crop().br, 0.5f, 0.5f);

    // Returns to cutting with an empty log, so the next release's events stand alone.
    alg.setCurrentAction(0);
    log.take();
    EXPECT_TRUE(release(sPoint(1.2f, 0.2f), sPoint(1.5f, 0.8f)).empty()) << "wholly outside";
    // A drag wholly outside the picture leaves the earlier crop untouched.
    expectPoint(crop().br, 0.5f, 0.5f);
}

TEST_F(CurvedRegionFixture, SecondCutComposesTheCropRectangle)
{
    drag(sPoint(0.25f, 0.125f), sPoint(0.75f, 0.875f));
    // Drops the last rib on both sides, so the second cut reads a three-rib outline.
    species->outline.first.pop_back();
    species->outline.second.pop_back();
    alg.setCurrentAction(0);
    // The drag is relative to the first crop (0.25, 0.125)-(0.75, 0.875). tl becomes 0.25 +
    // 0.5*0.5 = 0.5 and 0.125 + 0.5*0.75 = 0.5; br becomes 0.25 + 1*0.5 = 0.75 and 0.125 + 1*0.75
    // = 0.875.
    drag(sPoint(0.5f, 0.5f), sPoint(1.0f, 1.0f));

    const auto meta = alg.getPatternMeta();
    // The metadata holds just two keys, cropRect and contour. The contour is the species' three
    // ribs as given, not mapped into photo coordinates.
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_EQ(meta.at("cropRect"), R"({"br":{"x":0.75,"y":0.875},"tl":{"x":0.5,"y":0.5}})");
    EXPECT_EQ(meta.at("contour"), R"([{"left":{"x":0.25,"y":0.125},"right":{"x":0.75,"y":0.125}},)"
                                  R"({"left":{"x":0.25,"y":0.375},"right":{"x":0.75,"y":0.375}},)"
                                  R"({"left":{"x":0.25,"y":0.625},"right":{"x":0.75,"y":0.625}}])");
}

TEST_F(CurvedRegionFixture, ReloadStartsAgainFromThePhoto)
{
    drag(sPoint(0.2f, 0.1f), sPoint(0.6f, 0.9f));
    drag(sPoint(0.2f, 0.1f), sPoint(0.6f, 0.9f));
    log.take();
    // Forgets the sizes of the two cut images, so only Reload's image is checked.
    log.imageSizes.clear();

    // Reload switches to action 0, shows the full 200 x 400 photo again, clears the region and
    // resets the crop to the whole photo.
    alg.Reload();
    EXPECT_EQ(log.take(), (Events{"action 0", "image", "changed"}));
    EXPECT_EQ(log.imageSizes, std::vector<sPoint>{sPoint(200, 400)});
    EXPECT_EQ(alg.getCurrentAction(), 0);
    EXPECT_EQ(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getImage(), nullptr);
    const auto meta = alg.getPatternMeta();
    EXPECT_EQ(meta.at("cropRect"), WholePhoto);
    EXPECT_EQ(meta.at("contour"), "[]");
}

TEST_F(CurvedRegionFixture, MovePointsPicksTheNearOrTheOtherSide)
{
    cutWhole();
    // Nearest rib is rib 1 (y 0.375); without Shift its nearer (left) end.
    EXPECT_EQ(release(sPoint(0.3f, 0.4f), sPoint(0.2f, 0.4f)), (Events{"changed"}));
    expectPoint(alg.getLeftConture()[1], 0.2f, 0.4f);
    expectPoint(alg.getRightConture()[1], 0.75f, 0.375f);

    // With Shift the point on the other side of the spine moves.
    release(sPoint(0.3f, 0.625f), sPoint(0.8f, 0.6f), true);
    // The press x of 0.3 is nearer the left end at 0.25, so without Shift the left end would have
    // moved. With Shift the right end moved instead.
    expectPoint(alg.getRightConture()[2], 0.8f, 0.6f);
    expectPoint(alg.getLeftConture()[2], 0.25f, 0.625f);
    // Moving points keeps the action at 1.
    EXPECT_EQ(alg.getCurrentAction(), 1);

    // Undo takes back only the last move: the right end of rib 2 returns to (0.75, 0.625), while
    // the first move, to (0.2, 0.4), stays.
    alg.Undo();
    EXPECT_EQ(log.take(), (Events{"changed"}));
    expectPoint(alg.getRightConture()[2], 0.75f, 0.625f);
    expectPoint(alg.getLeftConture()[1], 0.2f, 0.4f);
}

TEST_F(CurvedRegionFixture, CutHeadThenTailThenAddRib)
{
    cutWhole();
    alg.setCurrentAction(2);
    // The head cut along y 0.5 drops the ribs at 0.125 and 0.375 and starts the outline with a rib
    // where the line meets the sides. That leaves ribs at 0.5, 0.625 and 0.875, and the action
    // moves on to Cut tail.
    EXPECT_EQ(release(sPoint(0.0f, 0.5f), sPoint(1.0f, 0.5f)), (Events{"action 3", "changed"}));
    ASSERT_EQ(alg.getLeftConture().size(), 3u);
    expectPoint(alg.getLeftConture()[0], 0.25f, 0.5f);
    expectPoint(alg.getRightConture()[0], 0.75f, 0.5f);

    // The tail cut at 0.75 drops the rib at 0.875 and ends the outline with a rib at 0.75, leaving
    // 0.5, 0.625 and 0.75. The action returns to Move points.
    EXPECT_EQ(release(sPoint(0.0f, 0.75f), sPoint(1.0f, 0.75f)), (Events{"action 1", "changed"}));
    ASSERT_EQ(alg.getLeftConture().size(), 3u);
    expectPoint(alg.getLeftConture()[2], 0.25f, 0.75f);

    alg.setCurrentAction(4);
    // The rib goes in at the release's y of 0.7, between 0.625 and 0.75. It becomes index 2, the
    // count rises to 4, and the action returns to 1.
    EXPECT_EQ(release(sPoint(0.5f, 0.69f), sPoint(0.5f, 0.7f)), (Events{"action 1", "changed"}));
    ASSERT_EQ(alg.getLeftConture().size(), 4u);
    expectPoint(alg.getLeftConture()[2], 0.25f, 0.7f);
    expectPoint(alg.getRightConture()[2], 0.75f, 0.7f);
}

TEST_F(CurvedRegionFixture, CtrlClickAddsARibAtThePressOnly)
{
    cutWhole();
    alg.setCurrentAction(2);
    // Ctrl on the press adds a rib at y 0.25 even while the action is Cut head. It lands between
    // 0.125 and 0.375, so it becomes index 1 of five, and the only signal is changed.
    alg.OnLDown(sPoint(0.5f, 0.25f), false, true);
    EXPECT_EQ(log.take(), (Events{"changed"}));
    ASSERT_EQ(alg.getLeftConture().size(), 5u);
    expectPoint(alg.getLeftConture()[1], 0.25f, 0.25f);

    // The Ctrl release neither cuts, nor adds a rib, nor switches the action.
    alg.OnLUp(sPoint(0.9f, 0.9f), false, true);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getLeftConture().size(), 5u);
    EXPECT_EQ(alg.getCurrentAction(), 2);
}

TEST_F(CurvedRegionFixture, MakeOrthogonalSquaresSlantedRibs)
{
    cutWhole();
    release(sPoint(0.25f, 0.375f), sPoint(0.25f, 0.45f));  // slant rib 1
    const auto before = alg.getLeftConture();

    // Runs the function through the map from getExtraFunctions, looked up by its label.
    alg.getExtraFunctions().at("Make Orthogonal")();
    EXPECT_EQ(log.take(), (Events{"changed"}));
    const auto left = alg.getLeftConture();
    const auto right = alg.getRightConture();
    ASSERT_EQ(left.size(), 4u);
    // Rib 1's two ends are brought to one height, within 1e-4. The first and last ribs keep their
    // points.
    EXPECT_NEAR(left[1].y, right[1].y, 1e-4);
    EXPECT_EQ(left.front(), before.front());
    EXPECT_EQ(left.back(), before.back());

    // A single Undo brings back the slanted outline.
    alg.Undo();
    EXPECT_EQ(alg.getLeftConture(), before);
}

// Returns the message of a std::runtime_error thrown by f, or "<no error>" if f returns. Any other
// exception type passes through to the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// An automatic outline that finds no body (or a single rib) encloses nothing:
// its belly image would be plain black. The user is told, stays in "Cut
// animal", and there is no belly image to accept.
TEST_F(CurvedRegionFixture, AnOutlineWithoutRibsGivesNoBellyImage)
{
    // An empty outline and this one-rib outline are both tried, and neither encloses an area.
    ContourPair oneRib;
    oneRib.first.push_back(sPoint(0.25f, 0.5f));
    oneRib.second.push_back(sPoint(0.75f, 0.5f));
    for (const ContourPair& outline : {ContourPair(), oneRib}) {
        SCOPED_TRACE(outline.first.size());
        // Reload first, so each outline's case starts from the photo rather than from the previous
        // case's cut.
        alg.Reload();
        species->outline = outline;
        alg.OnLDown(sPoint(0, 0), false, false);
        log.take();
        // The release throws NoOutlineText after emitting image and changed. The cropped photo is
        // kept and the action stays 0.
        EXPECT_EQ(errorOf([&] { alg.OnLUp(sPoint(1, 1), false, false); }),
                  CurvedRegionZoomedWidgetAlgorithm::NoOutlineText);
        EXPECT_EQ(log.take(), (Events{"image", "changed"}));
        EXPECT_EQ(alg.getCurrentAction(), 0);
        EXPECT_NE(alg.getImage(), nullptr);
        EXPECT_EQ(alg.getStomImage(), nullptr);

        // Moving the points there are, or undoing, makes no area either.
        alg.setCurrentAction(1);
        release(sPoint(0.5f, 0.5f), sPoint(0.6f, 0.6f));
        EXPECT_EQ(alg.getStomImage(), nullptr);
        alg.Undo();
        EXPECT_EQ(alg.getStomImage(), nullptr);

        // Cutting again, this time around a body, gives the belly image.
        alg.setCurrentAction(0);
        species->outline = straightBody();
        drag(sPoint(0.1f, 0.1f), sPoint(0.9f, 0.9f));
        // The good cut switches to action 1 through the fixture's connection.
        EXPECT_EQ(alg.getCurrentAction(), 1);
        EXPECT_NE(alg.getStomImage(), nullptr);
    }
    // Undo down to the empty first outline takes the belly image away again.
    alg.Undo();
    EXPECT_EQ(alg.getStomImage(), nullptr);
}

// A head or tail cut that the region model refuses is reported and changes
// neither the outline nor the action.
TEST_F(CurvedRegionFixture, CutsThatMissTheOutlineAreReportedAndTheActionStays)
{
    cutWhole();
    const auto left = alg.getLeftConture();
    const struct {
        const char* what;
        sPoint from, to;
    } misses[] = {
        {"along the body", sPoint(0.5f, 0.0f), sPoint(0.5f, 1.0f)},
        {"the two sides in different gaps", sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f)},
    };
    // Each miss is tried in Cut head (2) and Cut tail (3). The diagonal meets the left side at y
    // 0.25, between ribs 0.125 and 0.375, and the right side at y 0.75, between ribs 0.625 and
    // 0.875.
    for (int action : {2, 3}) {
        for (const auto& miss : misses) {
            SCOPED_TRACE(miss.what);
            alg.setCurrentAction(action);
            alg.OnLDown(miss.from, false, false);
            log.take();
            // Each miss throws MissedCutText, still emits changed, and leaves both the action and
            // the outline unchanged.
            EXPECT_EQ(errorOf([&] { alg.OnLUp(miss.to, false, false); }),
                      CurvedRegionZoomedWidgetAlgorithm::MissedCutText);
            EXPECT_EQ(log.take(), (Events{"changed"}));
            EXPECT_EQ(alg.getCurrentAction(), action);
            EXPECT_EQ(alg.getLeftConture(), left);
        }
    }
    // The next line that crosses both sides cuts as usual.
    alg.setCurrentAction(2);
    // A horizontal line at y 0.5 meets both sides between the same two ribs, so it cuts.
    EXPECT_EQ(release(sPoint(0.0f, 0.5f), sPoint(1.0f, 0.5f)), (Events{"action 3", "changed"}));
    alg.Undo();
    EXPECT_EQ(alg.getLeftConture(), left);  // the misses left no undo entries
}

TEST_F(CurvedRegionFixture, FailedCutKeepsThePreviousState)
{
    species->failScaling = true;
    alg.OnLDown(sPoint(0.2f, 0.2f), false, false);
    log.take();
    // A cut whose scaling throws emits nothing, leaves no image and keeps the whole-photo crop.
    EXPECT_THROW(alg.OnLUp(sPoint(0.8f, 0.8f), false, false), std::runtime_error);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getImage(), nullptr);
    EXPECT_EQ(alg.getPatternMeta().at("cropRect"), WholePhoto);

    species->failScaling = false;
    // With the switch cleared, the same cut succeeds.
    drag(sPoint(0.2f, 0.2f), sPoint(0.8f, 0.8f));
    expectPoint(crop().tl, 0.2f, 0.2f);
}

// A step of the cut-out that leaves a too small part to the image library's
// own check: the user gets the program's answer, not the library's wording,
// stays in "Cut animal", and after Reload a cut works as before.
TEST_F(CurvedRegionFixture, ALibraryPreconditionInACutGivesTheTooSmallAnswer)
{
    // The fake's estimateContour now fails vigra_precondition. The test expects the release to
    // surface this as a std::runtime_error carrying SpeciesAlgorithm::TooSmallText.
    species->failEstimateInLibrary = true;
    alg.OnLDown(sPoint(0.2f, 0.2f), false, false);
    try {
        alg.OnLUp(sPoint(0.8f, 0.8f), false, false);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), SpeciesAlgorithm::TooSmallText);
    }
    EXPECT_EQ(alg.getCurrentAction(), 0);

    species->failEstimateInLibrary = false;
    // Reload, then cut the whole photo; the retry succeeds and reaches action 1 with a belly
    // image.
    alg.Reload();
    cutWhole();
    EXPECT_EQ(alg.getCurrentAction(), 1);
    EXPECT_NE(alg.getStomImage(), nullptr);
}

TEST_F(CurvedRegionFixture, LoadingAPhotoKeepsTheMarking)
{
    drag(sPoint(0.2f, 0.1f), sPoint(0.6f, 0.9f));
    // Action 3 is set so the test can show a new photo setting it back to 0.
    alg.setCurrentAction(3);
    log.take();
    const std::string meta = alg.getPatternMeta().at("cropRect");

    // An unreadable file changes nothing.
    EXPECT_ANY_THROW(alg.setInitialImage(std::string("/nonexistent/newt.jpg")));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(alg.getCurrentAction(), 3);

    // A new photograph is shown and the action starts over, silently; the
    // region and the crop rectangle stay.
    log.imageSizes.clear();
    alg.setInitialImage(cImage(sPoint(30, 60)));
    // Only the image signal appears, even though the action goes from 3 to 0.
    EXPECT_EQ(log.take(), (Events{"image"}));
    EXPECT_EQ(log.imageSizes, std::vector<sPoint>{sPoint(30, 60)});
    EXPECT_EQ(alg.getCurrentAction(), 0);
    EXPECT_NE(alg.getStomImage(), nullptr);
    EXPECT_EQ(alg.getPatternMeta().at("cropRect"), meta);

    alg.Reload();
    // From now on, Reload returns to the new 30 x 60 photo rather than the first one.
    EXPECT_EQ(log.imageSizes.back(), sPoint(30, 60));
}

TEST_F(CurvedRegionFixture, DrawsOutlineAndTheDragOfTheAction)
{
    RecordingPainter painter;
    alg.OnLDown(sPoint(0.1f, 0.1f), false, false);
    alg.OnMove(sPoint(0.5f, 0.6f), true);
    // Before any cut, a held drag is drawn as a single white rectangle from the press to the
    // current point.
    alg.Draw(painter);
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_EQ(painter.calls[0].op, "rect");
    EXPECT_EQ(painter.calls[0].color, IZoomedPainter::White);
    EXPECT_EQ(painter.calls[0].points, (std::vector<sPoint>{sPoint(0.1f, 0.1f), sPoint(0.5f, 0.6f)}));
    // The release makes the cut, so the four ribs of straightBody are there to draw.
    alg.OnLUp(sPoint(0.5f, 0.6f), false, false);

    const struct {
        int action;
        const char* drag;  // nullptr: no drag mark
    } cases[] = {{1, "line"}, {2, "line"}, {3, "line"}, {4, nullptr}};
    for (const auto& c : cases) {
        alg.setCurrentAction(c.action);
        alg.OnLDown(sPoint(0.5f, 0.5f), false, false);
        painter.calls.clear();
        alg.Draw(painter);
        // Contour, spine and four ribs first.
        ASSERT_GE(painter.calls.size(), 8u);
        EXPECT_EQ(painter.calls[0].color, IZoomedPainter::Cyan);
        EXPECT_EQ(painter.calls[1].color, IZoomedPainter::Blue);
        if (c.drag) {
            // While the button is held, the drag mark is the ninth and last call, a white line.
            ASSERT_EQ(painter.calls.size(), 9u) << c.action;
            EXPECT_EQ(painter.calls.back().op, c.drag);
            EXPECT_EQ(painter.calls.back().color, IZoomedPainter::White);
        } else {
            EXPECT_EQ(painter.calls.size(), 8u) << c.action;
        }
        alg.OnLUp(sPoint(0.5f, 0.5f), false, true);  // Ctrl: a release that changes nothing
    }
    painter.calls.clear();
    alg.Draw(painter);
    EXPECT_EQ(painter.calls.size(), 8u) << "no drag mark after the release";
}

// The labels are indexed by action number 0 to 4, and Make Orthogonal is the only extra function.
TEST_F(CurvedRegionFixture, NamesAndHelpText)
{
    EXPECT_EQ(alg.getActions(),
              (std::vector<std::string>{"Cut animal", "Move points", "Cut head", "Cut tail", "Add rib"}));
    EXPECT_EQ(alg.getExtraText(),
              "Shift+Click: Move Contour point on other side of spine\nCtrl+Click: Add a rib at mouse position.");
    const auto extras = alg.getExtraFunctions();
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(extras.begin()->first, "Make Orthogonal");
}
