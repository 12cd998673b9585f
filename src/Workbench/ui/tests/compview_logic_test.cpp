// What the compare view decides without a window: short file names, pattern,
// strip and frame geometry, the candidates' database loads and the new
// picture's state.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "CompViewLogic.h"
#include "CompareParameters.h"
#include "Image.h"
#include "StomachPattern.h"

namespace {

TEST(BaseName, CutsAtTheLastSeparatorOfEitherKind)
{
    // Either separator kind counts and the last one wins; a path ending in a separator gives an
    // empty name, and an empty path stays empty.
    const struct { const char* path; const char* base; } cases[] = {
        {"C:\\pics\\a.jpg", "a.jpg"}, {"pics/b.jpg", "b.jpg"},  {"/data/x/b.JPG", "b.JPG"},
        {"x.jpg", "x.jpg"},           {"d/", ""},               {"d\\", ""},
        {"a\\b/c.jpg", "c.jpg"},      {"a/b\\c.jpg", "c.jpg"},  {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseName(c.path), c.base) << c.path;
}

TEST(PatternTarget, CentredWithTheOddPixelRightAndBelow)
{
    // Worked case: a 20x40 pattern in a 31x45 window starts at (11/2, 5/2) = (5, 2) and ends at
    // (24, 41), leaving the odd pixel on the right and below; a smaller window gives negative
    // starts.
    const struct { int pw, ph, ww, wh; float x0, y0; } cases[] = {
        {20, 40, 20, 40, 0, 0},    // exactly the pattern's size
        {20, 40, 31, 45, 5, 2},    // odd remainders
        {20, 40, 10, 30, -5, -5},  // smaller than the pattern
    };
    for (const auto& c : cases) {
        const sRect r = PatternTarget(c.pw, c.ph, c.ww, c.wh);
        EXPECT_EQ(r.tl, sPoint(c.x0, c.y0)) << c.ww << "x" << c.wh;
        EXPECT_EQ(r.br, sPoint(c.x0 + c.pw - 1, c.y0 + c.ph - 1)) << c.ww << "x" << c.wh;
    }
}

TEST(StripScroll, OneUnitPerCellUntilTheLastCellReachesTheLeftEdge)
{
    EXPECT_EQ(StripScroll(100, 300, 3, 250), (sStripScroll{100, 300, 4, 1}));
    EXPECT_EQ(StripScroll(100, 300, 1, 50), (sStripScroll{100, 300, 0, 1}));
    // Nothing to scroll: no cells, or cells without width or height.
    EXPECT_EQ(StripScroll(100, 300, 0, 250), sStripScroll());
    EXPECT_EQ(StripScroll(0, 300, 3, 250), sStripScroll());
    EXPECT_EQ(StripScroll(100, 0, 3, 250), sStripScroll());
    // Even with a negative window width, two units remain: enough to bring the last of three cells
    // to the left edge.
    EXPECT_EQ(StripScroll(100, 300, 3, -5), (sStripScroll{100, 300, 2, 1}));
    // Wider cells after the first: the units that cover the extra width.
    EXPECT_EQ(StripScroll(100, 300, 3, 250, 300), (sStripScroll{100, 300, 4, 1}));
    // One pixel beyond 300 already costs a whole further unit, so extra width is rounded up to
    // cells.
    EXPECT_EQ(StripScroll(100, 300, 3, 250, 301), (sStripScroll{100, 300, 5, 1}));
    EXPECT_EQ(StripScroll(100, 300, 3, 250, 500), (sStripScroll{100, 300, 6, 1}));
}

TEST(Boxes, MarksAroundAndHitsWithBordersIncluded)
{
    // Around grows a box by the margin on every side: x and y drop by 5, width and height grow by
    // 10.
    EXPECT_EQ(Around(sBox{10, 20, 30, 40}, 5), (sBox{5, 15, 40, 50}));
    // BoxAt returns the first box in list order that contains the point; a box at x 0 with width
    // 10 covers x 0 to 9.
    const std::vector<sBox> boxes = {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 5, 30, 30}};
    EXPECT_EQ(BoxAt(boxes, sPoint(0, 0)), 0);
    EXPECT_EQ(BoxAt(boxes, sPoint(9, 9)), 0);     // the last pixel of the first box
    EXPECT_EQ(BoxAt(boxes, sPoint(10, 9)), 2);    // not the first any more
    // (29, 0) lies in the second box only, since the third starts at y 5.
    EXPECT_EQ(BoxAt(boxes, sPoint(29, 0)), 1);
    EXPECT_EQ(BoxAt(boxes, sPoint(30, 0)), -1);
    EXPECT_EQ(BoxAt({}, sPoint(0, 0)), -1);
}

TEST(FrameBoxes, SideBySideHalfTheMainWindowWideAndNeverEmpty)
{
    // Each frame is half the main window wide, integer-divided, so 1601 still gives 800.
    EXPECT_EQ(LeftFrameBox(100, 700, 1600), (sBox{10, 149, 800, 551}));
    EXPECT_EQ(CandidateFrameBox(300, 700, 1601), (sBox{800, 364, 800, 336}));
    // A pane lower than the point below its label, a main window without width.
    EXPECT_EQ(LeftFrameBox(900, 700, 0), (sBox{10, 949, 1, 1}));
    EXPECT_EQ(CandidateFrameBox(900, 700, 1), (sBox{0, 964, 1, 1}));
}

// Counts loads per animal as the pattern database does; some animals fail to
// load or to be freed.
class FakeDatabase : public IAnimalLoads {
public:
    // A missing animal throws before counting, so a failed load never shows up in Loads.
    sShownAnimal LoadAnimal(std::uint32_t id) override
    {
        if (Missing.count(id))
            throw std::runtime_error("StomachDB: Animal with Id " + std::to_string(id) + " does not exist!");
        ++Loads[id];
        sShownAnimal animal;
        animal.ID = id;
        animal.Name = "KM" + std::to_string(id);
        for (int k = 0; k < 2; ++k)
            animal.patterns.push_back({"/pics/" + std::to_string(id) + "_" + std::to_string(k) + ".jpg", nullptr, nullptr});
        return animal;
    }
    // A failing free throws before the count is lowered, and freeing below zero is reported as a
    // logic error.
    void FreeAnimal(std::uint32_t id) override
    {
        if (FailFree.count(id))
            throw std::runtime_error("free " + std::to_string(id));
        if (--Loads[id] < 0)
            throw std::logic_error("freed more often than loaded");
    }
    std::map<std::uint32_t, int> Loads;
    std::set<std::uint32_t> Missing;
    std::set<std::uint32_t> FailFree;
};

// Builds the result list from (animal id, pattern index) pairs.
std::vector<PatternID> results(std::initializer_list<std::pair<std::uint32_t, std::int32_t>> ids)
{
    std::vector<PatternID> list;
    for (const auto& id : ids)
        list.push_back(PatternID{id.first, id.second});
    return list;
}

struct CandidateLoads : ::testing::Test {
    // Each cell Fill produces is recorded as the animal's name, a space and the pattern's file
    // name.
    void fill(const std::vector<PatternID>& list)
    {
        loads.Fill(db, list, [this](const sShownPattern& p, const std::string& name) {
            cells.push_back(name + " " + p.Filename);
        });
    }
    FakeDatabase db;
    cCandidateLoads loads;
    std::vector<std::string> cells;
    std::vector<std::string> errors;
    // Collects every message Release reports instead of throwing.
    cCandidateLoads::ReportError report = [this](const std::string& e) { errors.push_back(e); };
};

TEST_F(CandidateLoads, EveryCellHoldsOneLoadAndReleaseGivesThemAllBack)
{
    db.Loads[3] = 1;  // someone else's load of animal 3
    // Two cells of animal 3 add two loads to the one held elsewhere: 1 + 2 = 3, and Release brings
    // it back to 1.
    fill(results({{3, 1}, {5, 0}, {3, 0}}));
    EXPECT_EQ(cells, (std::vector<std::string>{"KM3 /pics/3_1.jpg", "KM5 /pics/5_0.jpg", "KM3 /pics/3_0.jpg"}));
    EXPECT_EQ(db.Loads[3], 3);
    std::uint32_t id = 0;
    ASSERT_TRUE(loads.AnimalOfCell(2, id));
    EXPECT_EQ(id, 3u);
    // Three cells make indexes 0 to 2 valid; 3 and -1 both return false.
    EXPECT_FALSE(loads.AnimalOfCell(3, id));
    EXPECT_FALSE(loads.AnimalOfCell(-1, id));

    loads.Release(report);
    EXPECT_EQ(db.Loads[3], 1);
    EXPECT_EQ(db.Loads[5], 0);
    EXPECT_EQ(loads.Cells(), 0u);
    loads.Release(report);  // nothing held any more
    EXPECT_EQ(db.Loads[3], 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CandidateLoads, AFailingLoadEndsTheListAndFreesNothingItDidNotLoad)
{
    db.Loads[7] = 1;  // held elsewhere; must survive our release
    db.Missing = {7};
    // Loading stops at animal 7, so animal 4 is never asked for and gets no map entry at all.
    EXPECT_THROW(fill(results({{2, 0}, {7, 0}, {4, 0}})), std::runtime_error);
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_EQ(loads.Loads(), 1u);
    loads.Release(report);
    EXPECT_EQ(db.Loads[2], 0);
    EXPECT_EQ(db.Loads[7], 1);
    EXPECT_EQ(db.Loads.count(4), 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CandidateLoads, AMissingPatternIndexKeepsItsLoadForTheRelease)
{
    // The load of animal 6 succeeds before index 2 turns out missing, and Release still frees that
    // load.
    EXPECT_THROW(fill(results({{2, 0}, {6, 2}})), std::runtime_error);  // animal 6 has two patterns
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_EQ(db.Loads[6], 1);
    loads.Release(report);
    EXPECT_EQ(db.Loads[2], 0);
    EXPECT_EQ(db.Loads[6], 0);
}

TEST_F(CandidateLoads, AFreeThatFailsIsReportedAndTheOthersStillGo)
{
    fill(results({{1, 0}, {2, 0}, {3, 0}}));
    db.FailFree = {2};
    loads.Release(report);
    // The failed free is reported while the other frees go ahead, and the failed one is not held
    // on to: Loads() ends at zero.
    EXPECT_EQ(errors, (std::vector<std::string>{"free 2"}));
    EXPECT_EQ(db.Loads[1], 0);
    EXPECT_EQ(db.Loads[3], 0);
    EXPECT_EQ(loads.Loads(), 0u);
}

// The smallest concrete pattern, enough for the state to hold and hand back.
class Plain : public cContinousPattern {
public:
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

TEST(CompViewState, DropGivesThePatternBackAndKeepsFileAndResults)
{
    cCompViewState state;
    EXPECT_TRUE(state.ShowOriginal());
    std::vector<std::shared_ptr<cStomachPattern>> given;
    auto collect = [&](std::shared_ptr<cStomachPattern> p) { given.push_back(std::move(p)); };

    // Drop always calls the collector once, here with an empty pointer.
    state.Drop(collect);  // an empty state hands over an empty pattern
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], nullptr);

    auto pattern = std::make_shared<Plain>();
    std::weak_ptr<cStomachPattern> watch = pattern;
    state.SetPicture(pattern, std::make_unique<cImage>(sPoint(4, 4)), std::make_unique<cImage>(sPoint(2, 2)),
                     "/pics/a.jpg");
    // From here on the state holds the only share of the pattern.
    pattern.reset();
    state.Results = results({{1, 0}});
    EXPECT_NE(state.Pattern(), nullptr);
    EXPECT_NE(state.StomImage(), nullptr);
    EXPECT_NE(state.SecondImage(), nullptr);

    state.Drop(collect);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[1].get(), watch.lock().get());
    // Once the collected copy is cleared the weak pointer expires, which proves Drop handed over
    // the state's share.
    given.clear();
    EXPECT_TRUE(watch.expired()) << "the view keeps no share";
    EXPECT_EQ(state.Pattern(), nullptr);
    EXPECT_EQ(state.StomImage(), nullptr);
    EXPECT_EQ(state.SecondImage(), nullptr);
    // Drop clears pattern and images but keeps the picture's file name and the results.
    EXPECT_EQ(state.PictureFile(), "/pics/a.jpg");
    EXPECT_EQ(state.Results.size(), 1u);

    // SetShowOriginal reports whether the value changed: it starts true, so setting true again
    // returns false.
    EXPECT_FALSE(state.SetShowOriginal(true));
    EXPECT_TRUE(state.SetShowOriginal(false));
    EXPECT_FALSE(state.ShowOriginal());
}

}  // namespace
