// The database view's and the single view's decisions without a window:
// stepping through patterns, the texts shown, the delete flows with their
// questions and save points, the outline in the metadata and the single
// view's rows, over a real pattern database in a scratch folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "DBViewLogic.h"
#include "dbview_fakes.h"
#include "db_test_support.h"

namespace fs = std::filesystem;

namespace {

// Answers the questions in order (missing answers: No) and records them.
struct ScriptedPrompts : IDeletePrompts {
    explicit ScriptedPrompts(std::vector<bool> answers = {}) : Answers(std::move(answers)) {}
    bool Ask(eQuestion question) override
    {
        Asked.push_back(question);
        // Answers are used in asking order and any question past the list gets No: with {true},
        // the first Ask is Yes and the second No.
        return Asked.size() <= Answers.size() && Answers[Asked.size() - 1];
    }
    void ShowOnlyPattern() override { ++OnlyPattern; }
    void ShowFailure(const std::string& text) override { Failures.push_back(text); }
    std::vector<bool> Answers;
    std::vector<eQuestion> Asked;
    int OnlyPattern = 0;
    std::vector<std::string> Failures;
};

class BrowserTest : public ::testing::Test {
protected:
    ScratchDatabase Scratch;
    // Valid because Scratch is declared above and so is built first.
    cStomachDB& Db = *Scratch.Db;
    cDBBrowser Browser;
    FakeConnector Connector;
    dbtest::RecordingLog Log;
    int Cleared = 0;
    // Counts how often a delete flow calls back to clear the display.
    std::function<void()> Clear = [this] { ++Cleared; };
};

}  // namespace

TEST_F(BrowserTest, ArrowsWrapAroundAndTheCounterFollows)
{
    const std::uint32_t three = Scratch.AddAnimal({"{}", "{}", "{}"});
    const std::uint32_t one = Scratch.AddAnimal({"{}"});

    // Starts on the third pattern; the counter is one-based, so index 2 shows as "3 / 3".
    Browser.Show(Db, three, 2);
    EXPECT_EQ(Browser.CounterText(), "3 / 3");
    // Next from the last pattern wraps to the first, and Prev from the first wraps to the last.
    Browser.Next();
    EXPECT_EQ(Browser.CounterText(), "1 / 3");
    Browser.Prev();
    EXPECT_EQ(Browser.CounterText(), "3 / 3");
    Browser.Prev();
    EXPECT_EQ(Browser.CounterText(), "2 / 3");

    const cDBBrowser::sInformation info = Browser.Information();
    // The first animal added gets ID 1 and the name TST00001, and pattern index 1 shows as "2".
    EXPECT_EQ(info.ID, "1");
    EXPECT_EQ(info.Pattern, "2");
    EXPECT_EQ(info.Name, "TST00001");
    EXPECT_EQ(info.File, Browser.GetAnimal().patterns[1].Filename);

    Browser.Show(Db, one, 0);
    for (int step = 0; step < 2; ++step) {
        EXPECT_EQ(Browser.CounterText(), "1 / 1");
        // With a single pattern, Next (step 0) and Prev (step 1) both stay on "1 / 1".
        step ? Browser.Prev() : Browser.Next();
    }
    // One load at a time: the first animal's was given back.
    EXPECT_EQ(Db.GetAnimal(three).patternLoads, 0);
    EXPECT_EQ(Db.GetAnimal(one).patternLoads, 1);
}

TEST_F(BrowserTest, WithNothingShownEveryActionIsHarmless)
{
    // The scratch database starts with no animals.
    EXPECT_TRUE(cDBBrowser::ListAnimals(Db).empty());
    Browser.Next();
    Browser.Prev();
    EXPECT_FALSE(Browser.HasPattern());
    EXPECT_EQ(Browser.CounterText(), "");
    const cDBBrowser::sInformation info = Browser.Information();
    EXPECT_EQ(info.ID + info.Pattern + info.Name + info.File, "");
    ScriptedPrompts prompts({true, true});
    // With no animal shown, neither delete asks anything, calls back or reports the only-pattern
    // case.
    EXPECT_FALSE(Browser.DeleteAnimal(Db, &Connector, prompts, &Log, Clear));
    EXPECT_FALSE(Browser.DeletePattern(Db, &Connector, prompts, &Log, Clear));
    EXPECT_TRUE(prompts.Asked.empty());
    EXPECT_EQ(prompts.OnlyPattern, 0);
    Browser.Release(Db);
}

TEST_F(BrowserTest, AFreshCopyAfterChangesElsewhere)
{
    const std::uint32_t id = Scratch.AddAnimal({"{}", "{}"});
    Browser.Show(Db, id, 0);
    Db.AddPatternToAnimal(id, Scratch.Record("{}"));  // associated in the compare view
    // Showing the same animal again keeps the copy already held, so the added third pattern is not
    // seen.
    Browser.Show(Db, id, 0);
    EXPECT_EQ(Browser.CounterText(), "1 / 2");  // the held copy is stale...
    Browser.Release(Db);
    Browser.Show(Db, id, 0);
    EXPECT_EQ(Browser.CounterText(), "1 / 3");  // ...until the view becomes current again
    // Release gave back the earlier load, so exactly one is held.
    EXPECT_EQ(Db.GetAnimal(id).patternLoads, 1);

    // Deleted elsewhere: the release finds no load and forgets the copy.
    Db.DeleteAnimal(id);
    Browser.Release(Db);
    EXPECT_FALSE(Browser.HasAnimal());
}

TEST_F(BrowserTest, DeleteAnimalYesThenNoSavesAndLeavesTheTableAlone)
{
    const std::uint32_t first = Scratch.AddAnimal({"{}", "{}"});
    const std::uint32_t second = Scratch.AddAnimal({"{}"});
    Browser.Show(Db, first, 1);
    // A byte snapshot taken to prove that the database file is rewritten later.
    const std::string before = dbtest::readBytes(Scratch.Data("animals.db"));

    ScriptedPrompts no({false});
    // A No to the first question changes nothing: same pattern shown, no callback.
    EXPECT_FALSE(Browser.DeleteAnimal(Db, &Connector, no, &Log, Clear));
    EXPECT_EQ(Browser.CounterText(), "2 / 2");
    EXPECT_EQ(Cleared, 0);

    ScriptedPrompts prompts({true, false});
    EXPECT_TRUE(Browser.DeleteAnimal(Db, &Connector, prompts, &Log, Clear));
    // The table is asked about only after the animal is confirmed; the No to it leaves
    // Connector.Deleted empty.
    EXPECT_EQ(prompts.Asked, (std::vector<IDeletePrompts::eQuestion>{IDeletePrompts::CONFIRM_ANIMAL,
                                                                      IDeletePrompts::EXTERNAL_ANIMAL}));
    EXPECT_EQ(Cleared, 1);
    EXPECT_FALSE(Browser.HasAnimal());
    EXPECT_TRUE(Connector.Deleted.empty());
    // The animal's pattern files are removed and the saved file no longer names it.
    EXPECT_FALSE(fs::exists(Scratch.Data("1_0.pat")));
    EXPECT_FALSE(fs::exists(Scratch.Data("1_1.pat")));
    const std::string after = dbtest::readBytes(Scratch.Data("animals.db"));
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("TST00001"), std::string::npos);
    const auto left = cDBBrowser::ListAnimals(Db);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ID, second);
}

TEST_F(BrowserTest, DeleteAnimalReportsEveryPictureTheTableDoesNotKnow)
{
    const std::uint32_t id = Scratch.AddAnimal({"{}", "{}", "{}"});
    Browser.Show(Db, id, 0);
    const sAnimalData copy = Browser.GetAnimal();
    // The table knows only the second picture, so the first and third are reported as missing.
    Connector.Known[copy.patterns[1].Filename] = "TST00001";

    ScriptedPrompts prompts({true, true});
    EXPECT_TRUE(Browser.DeleteAnimal(Db, &Connector, prompts, &Log, Clear));
    // Each of the three pictures is tried even after a failure.
    EXPECT_EQ(Connector.Deleted.size(), 3u);
    ASSERT_EQ(prompts.Failures.size(), 2u);
    for (int k : {0, 1}) {
        // k = 0 maps to pattern 0 and k = 1 to pattern 2: failures come in picture order, skipping
        // the one the table knew.
        const std::string& picture = copy.patterns[k == 0 ? 0 : 2].Filename;
        const std::string text =
            "Entry for individual " + picture + " with name TST00001 not found in external database!";
        EXPECT_EQ(prompts.Failures[k], text);
        EXPECT_TRUE(Log.has("E : " + text));
    }
    EXPECT_TRUE(Log.has("M : F45"));

    // A connector that fails is reported with its own text, and the loop goes on.
    const std::uint32_t other = Scratch.AddAnimal({"{}", "{}"});
    Browser.Show(Db, other, 0);
    // Every table delete now throws, yet both pictures are still tried.
    Connector.Throw = true;
    ScriptedPrompts again({true, true});
    EXPECT_TRUE(Browser.DeleteAnimal(Db, &Connector, again, &Log, Clear));
    EXPECT_EQ(again.Failures, (std::vector<std::string>{"table locked", "table locked"}));
}

TEST_F(BrowserTest, DeletePatternKeepsTheLastOneAndRenumbersTheRest)
{
    const std::uint32_t single = Scratch.AddAnimal({"{}"});
    Browser.Show(Db, single, 0);
    ScriptedPrompts prompts({true, true});
    // An animal with one pattern refuses the delete, reports it through ShowOnlyPattern and asks
    // nothing; its file stays.
    EXPECT_FALSE(Browser.DeletePattern(Db, &Connector, prompts, &Log, Clear));
    EXPECT_EQ(prompts.OnlyPattern, 1);
    EXPECT_TRUE(prompts.Asked.empty());
    EXPECT_TRUE(fs::exists(Scratch.Data("1_0.pat")));

    // The second animal added gets ID 2, name TST00002, and files 2_0 to 2_2.
    const std::uint32_t id = Scratch.AddAnimal({"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"});
    Browser.Show(Db, id, 1);
    const std::string removed = Browser.GetAnimal().patterns[1].Filename;
    Connector.Known[removed] = "TST00002";
    ScriptedPrompts yes({true, true});
    EXPECT_TRUE(Browser.DeletePattern(Db, &Connector, yes, &Log, Clear));
    EXPECT_EQ(Cleared, 1);
    EXPECT_TRUE(yes.Failures.empty());
    EXPECT_EQ(Connector.Deleted, (std::vector<std::string>{removed + "|TST00002"}));
    // After the delete the first of the two remaining patterns is shown.
    EXPECT_EQ(Browser.CounterText(), "1 / 2");
    // The later patterns move down one: the former third pattern is saved as 2_1.pat, and 2_2.pat
    // is gone.
    EXPECT_EQ(dbtest::readBytes(Scratch.Data("2_1.pat")), "TINY {\"n\":3}");
    EXPECT_FALSE(fs::exists(Scratch.Data("2_2.pat")));
    EXPECT_EQ(Db.GetAnimal(id).patternLoads, 1);  // still exactly the view's one load
    // Saved before anything is shown again.
    cStomachDB reread(Scratch.Data("animals.db"), nullptr, false, true, false);
    // Read back from disk by a second database to show that the save came first.
    EXPECT_EQ(reread.GetAnimal(id).data.patterns.size(), 2u);

    // No: the pattern goes, the table is not asked.
    Browser.Show(Db, id, 1);
    ScriptedPrompts keepTable({true, false});
    EXPECT_TRUE(Browser.DeletePattern(Db, &Connector, keepTable, &Log, Clear));
    // Still only the earlier entry: the No kept the table out of it.
    EXPECT_EQ(Connector.Deleted.size(), 1u);
    EXPECT_EQ(Browser.CounterText(), "1 / 1");
}

TEST_F(BrowserTest, EachDeletionSavesOnceAndAFailedOneKeepsTheShownImages)
{
    const std::uint32_t id = Scratch.AddAnimal({"{}", "{}", "{}"});
    // The database's own log is needed to count its save lines.
    Db.setLog(&Log);
    auto saves = [&] {
        return std::count(Log.Lines.begin(), Log.Lines.end(), "M StomachDB: Speichern...");
    };
    for (const bool animal : {false, true}) {
        SCOPED_TRACE(animal ? "animal" : "pattern");
        Browser.Show(Db, id, 1);
        const cPixelCore* image = Browser.ShownPattern()->image;
        const auto before = saves();
        {
            // Inside this block the save fails (see the log check below), so the deletion reports
            // false.
            dbtest::WriteLimit limit(4);
            ScriptedPrompts prompts({true, true});
            EXPECT_FALSE(animal ? Browser.DeleteAnimal(Db, &Connector, prompts, &Log, Clear)
                                : Browser.DeletePattern(Db, &Connector, prompts, &Log, Clear));
            EXPECT_EQ(prompts.Asked.size(), 1u);  // nothing deleted: no question about the table
        }
        EXPECT_TRUE(Log.has("E : Cannot write file"));
        // A failed deletion still tries to save exactly once.
        EXPECT_EQ(saves(), before + 1);
        // The database view shows the same pattern again: its image is alive.
        ASSERT_TRUE(Browser.HasPattern());
        // The same image object is shown again and is still readable at its 8-pixel width; no
        // second image load was made.
        EXPECT_EQ(Browser.ShownPattern()->image, image);
        EXPECT_EQ(image->GetSize().x, 8.0f);
        EXPECT_EQ(Db.GetAnimal(id).imageLoads, 1);
    }
    // With writes allowed, the pattern delete runs first so the animal still exists for the animal
    // delete; each saves once.
    for (const bool animal : {false, true}) {
        const auto before = saves();
        ScriptedPrompts prompts({true, false});
        EXPECT_TRUE(animal ? Browser.DeleteAnimal(Db, &Connector, prompts, &Log, Clear)
                           : Browser.DeletePattern(Db, &Connector, prompts, &Log, Clear));
        EXPECT_EQ(saves(), before + 1) << (animal ? "animal" : "pattern");
    }
    EXPECT_EQ(Db.GetNumAnimals(), 0u);
}

namespace {

std::optional<sOutline> Outline(const std::string& meta) { return ReadOutline(MetaPattern(meta)); }

// Gives the text of a std::runtime_error, or "no error"; exceptions of other kinds are not caught
// and fail the test.
std::string ErrorOf(const std::string& meta)
{
    try {
        Outline(meta);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(OutlineTest, ReadsRectangleAndBothEdges)
{
    const std::string meta = R"({"cropRect": {"tl": {"x": 0.1, "y": 0.2}, "br": {"x": 0.9, "y": 1}},
        "contour": [{"left": {"x": 0, "y": 0}, "right": {"x": 1, "y": 0}, "more": 3},
                    {"left": {"x": 0.25, "y": 1}, "right": {"x": 0.75, "y": 1}}]})";
    const std::optional<sOutline> outline = Outline(meta);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->Rect.tl, sPoint(0.1f, 0.2f));
    EXPECT_EQ(outline->Rect.br, sPoint(0.9f, 1.0f));
    // Each contour entry adds its left point to Left and its right point to Right in order; extra
    // keys such as "more" are ignored.
    EXPECT_EQ(outline->Left, (std::vector<sPoint>{sPoint(0, 0), sPoint(0.25f, 1)}));
    EXPECT_EQ(outline->Right, (std::vector<sPoint>{sPoint(1, 0), sPoint(0.75f, 1)}));
    EXPECT_TRUE(HasCropRect(MetaPattern(meta)));

    // The entries may also be stored as JSON text.
    const auto text = Outline(R"({"cropRect": "{\"tl\":{\"x\":0,\"y\":0},\"br\":{\"x\":1,\"y\":1}}",
                                  "contour": "[]"})");
    ASSERT_TRUE(text);
    // An empty contour still gives an outline, with both edges empty.
    EXPECT_TRUE(text->Left.empty() && text->Right.empty());
}

TEST(OutlineTest, MissingKeysDropTheOutlineSilentlyWrongKindsAreErrors)
{
    const std::string rect = R"("cropRect": {"tl": {"x": 0, "y": 0}, "br": {"x": 1, "y": 1}})";
    // No keys, a rectangle without contour, a corner without y, and an entry without right each
    // give no outline and no error.
    for (const std::string& meta : {std::string("{}"), "{" + rect + "}",
                                    std::string(R"({"cropRect": {"tl": {"x": 0}, "br": {"x": 1, "y": 1}}, "contour": []})"),
                                    "{" + rect + R"(, "contour": [{"left": {"x": 0, "y": 0}}]})"}) {
        EXPECT_FALSE(Outline(meta)) << meta;
    }
    EXPECT_FALSE(HasCropRect(MetaPattern("{}")));

    // Present keys of the wrong kind are errors: an object for contour, an array for an entry,
    // text for a coordinate, an array or broken text for the rectangle.
    EXPECT_EQ(ErrorOf("{" + rect + R"(, "contour": {"left": 1}})"), "Not an array");
    EXPECT_EQ(ErrorOf("{" + rect + R"(, "contour": [[1, 2]]})"), "Not an object");
    EXPECT_NE(ErrorOf("{" + rect + R"(, "contour": [{"left": {"x": "a", "y": 0}, "right": {"x": 0, "y": 0}}]})"),
              "no error");
    EXPECT_NE(ErrorOf(R"({"cropRect": [1, 2], "contour": []})"), "no error");
    EXPECT_NE(ErrorOf(R"({"cropRect": "{broken", "contour": []})"), "no error");
    EXPECT_THROW(HasCropRect(MetaPattern(R"({"cropRect": "{broken"})")), std::runtime_error);
    // Not an object at the top level, so MetaPattern throws before any key is looked at.
    EXPECT_THROW(HasCropRect(MetaPattern("[1]")), bp::metadata_error);

    // Deep nesting is refused before it costs the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The deep text is a JSON string inside contour, so only the inner read meets the nesting.
    nlohmann::json meta = {{"cropRect", nlohmann::json::parse(R"({"tl": {"x": 0, "y": 0}, "br": {"x": 1, "y": 1}})")},
                           {"contour", deep}};
    EXPECT_NE(ErrorOf(meta.dump()), "no error");
}

TEST(PictureFileTest, OnlyRegularFilesAreOpened)
{
    testsupport::TempFolder folder("bp-pictures");
    const std::string fifo = (folder / "fifo.png").string();
    // A FIFO, which an open for reading would wait on until a writer appears, so it has to be
    // refused without being opened.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = (folder / "plain.png").string();
    dbtest::writeBytes(plain, "x");
    // A FIFO and a folder are "not a regular file"; a missing file and a path below a regular file
    // are "not found".
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "not a regular file"},
        {(folder / "missing.png").string(), "not found"},
        {(folder / "plain.png" / "x.png").string(), "not found"},
        {folder.path().string(), "not a regular file"},
    };
    for (const auto& [path, cause] : cases) {
        try {
            CheckPictureFile(path);
            // Reached only when no exception is thrown.
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load image " + path + ": " + cause);
        }
    }
    EXPECT_NO_THROW(CheckPictureFile(plain));
}

TEST_F(BrowserTest, SingleRowsInIDOrderWithTheTableCount)
{
    Scratch.AddAnimal({"{}"});
    Scratch.AddAnimal({"{}"});
    Scratch.AddAnimal({"{}"});
    // Only the first animal has table records, two of them; the others count 0.
    Connector.Records["TST00001"] = {{"a.jpg", "a_st.jpg"}, {"b.jpg", "b_st.jpg"}};
    std::vector<sSingleRow> rows;
    std::vector<std::size_t> steps;
    // The progress callback runs after each row, with done going 1, 2, 3 out of 3.
    FillSingleRows(Db, Connector, rows, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 3u);
        steps.push_back(done);
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Text, "TST00001    [2]");
    EXPECT_EQ(rows[1].Text, "TST00002    [0]");
    EXPECT_EQ(rows[2].ID, 3u);
    EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3}));
    // The table is asked once per animal.
    EXPECT_EQ(Connector.CountCalls, 3);
    EXPECT_EQ(PicturesOfAnimal(Db, Connector, 1).size(), 2u);

    // A failing connector ends the list; the rows made before stay.
    rows.clear();
    // Fails on the third animal, after two rows have been made; a null progress callback is
    // accepted.
    Connector.FailOn = "TST00003";
    EXPECT_THROW(FillSingleRows(Db, Connector, rows, nullptr), std::runtime_error);
    EXPECT_EQ(rows.size(), 2u);
}
