// The compare view's main road without a window: questions, journal lines and
// their order, markers, the candidate count and every error path, against
// fakes of the plugin, the connector, the prompts and the view, and a real
// pattern database in a scratch folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CompViewLogic.h"
#include "CompViewRoad.h"
#include "DatabaseHost.h"
#include "Image.h"
#include "StomachDB.h"
#include "db_test_support.h"
#include "host_fakes.h"
#include "tiny_plugin.h"

namespace fs = std::filesystem;

namespace {

// The user: answers questions in turn (No once they run out), chooses the
// given picture, and keeps all patterns in the choose-pattern dialog.
class FakePrompts : public ICompViewPrompts {
public:
    bool AskYesNo(const std::string& text, const std::string& caption, bool noIsDefault) override
    {
        // The suffix records which button was preselected, so tests can check it: with noIsDefault
        // true the entry ends in " [No]", and with false it ends in " [Yes]".
        Asked.push_back(caption + ": " + text + (noIsDefault ? " [No]" : " [Yes]"));
        // The answer is read before the queue is shortened. An empty queue answers No. Example:
        // with Answers {true}, the first question gets Yes and every later one gets No.
        const bool yes = !Answers.empty() && Answers.front();
        if (!Answers.empty())
            Answers.erase(Answers.begin());
        return yes;
    }
    void ShowInfo(const std::string& text, const std::string& caption, bool overView) override
    {
        // A journal line "(info box)" is written through Log, so tests can see where the box falls
        // among the road's journal lines. Log must therefore be set before any info box is shown;
        // RoadTest::SetUp sets it.
        Infos.push_back(caption + ": " + text + (overView ? " [view]" : " [no parent]"));
        Log->Journal("(info box)");
    }
    std::string ChoosePicture(const std::string& message, const std::string& folder) override
    {
        // Returns Picture for every call. The tests clear Picture when they want the chooser to
        // count as cancelled.
        Chooser.push_back(message + " in '" + folder + "'");
        return Picture;
    }
    void ChoosePattern(std::uint32_t animalID) override
    {
        // The id is recorded before the hook runs and before DialogError is thrown. So a failing
        // dialog still appears in Chosen, and the WhileChoosing check still runs.
        Chosen.push_back(animalID);
        if (WhileChoosing)
            WhileChoosing();
        if (!DialogError.empty())
            throw std::runtime_error(DialogError);
    }
    ILog* Log = nullptr;
    std::vector<bool> Answers;
    std::string Picture;
    std::string DialogError;
    std::function<void()> WhileChoosing;
    std::vector<std::string> Asked, Infos, Chooser;
    std::vector<std::uint32_t> Chosen;
};

// The view: releasing drops the state, as the real one does.
class FakeWindow : public ICompViewWindow {
public:
    // Holds a reference to the fixture's State, so the state must outlive the window. RoadTest
    // declares State before Window, so State is built first.
    explicit FakeWindow(cCompViewState& state) : State(state) {}
    void Release() override
    {
        ++Releases;
        // Every pattern that the state hands back while dropping bumps Freed.
        State.Drop([this](std::shared_ptr<cStomachPattern>) { ++Freed; });
    }
    void UpdateContent() override
    {
        ++Updates;
        // The result count is taken before the optional throw. A failing refill therefore still
        // records how many candidates it would have shown.
        ShownResults = State.Results.size();
        if (RefillError)
            throw std::runtime_error("refill failed");
    }
    void ReleaseCandidates() override { ++CandidateReleases; }
    void Repaint() override {}
    void NotifyPictureSaved(const std::string& file, const std::string& animal) override
    {
        Saved.push_back(file + " -> " + animal);
        if (Subscriber)
            Subscriber(file, animal);
    }
    cCompViewState& State;
    int Releases = 0, Freed = 0, Updates = 0, CandidateReleases = 0;
    std::size_t ShownResults = 0;
    bool RefillError = false;
    std::vector<std::string> Saved;
    std::function<void(const std::string&, const std::string&)> Subscriber;
};

// The pattern plugin: a tiny pattern of the file name, or cancel, or fail.
class FakeMaker : public IPatternMaker {
public:
    bool CreatePatternFromImage(const std::string& file, std::unique_ptr<cStomachPattern>& pattern,
                                std::unique_ptr<cImage>& stomImage, std::unique_ptr<cImage>& secondImage) override
    {
        // The pattern is filled before the error and cancel checks. Failing and cancelled runs
        // still hand back a pattern, and the tests expect the road to discard it (State.Pattern()
        // stays null).
        pattern = std::make_unique<TinyPattern>(file);
        if (!Error.empty())
            throw std::runtime_error(Error);
        if (Cancel)
            return false;
        // Only a successful run fills both images.
        stomImage = std::make_unique<cImage>(sPoint(8, 6));
        secondImage = std::make_unique<cImage>(sPoint(2, 2));
        return true;
    }
    bool Cancel = false;
    std::string Error;
};

struct FakeGate : IPictureGate {
    // Gives the same verdict for any file. The tests use 0 and 7 (no question) and 1 and 2 (a
    // question with markers F58 and F59).
    int CanBeAnalyzed(const std::string&) override { return Verdict; }
    int Verdict = 0;
};

// The connector behind the pattern database, and the user's answer to "Add
// nethertheless?".
struct FakeHost : IDatabaseHost {
    // Answers No to every question and records only the caption. The tests expect "Add
    // nethertheless?" after a refusal.
    bool AskYesNo(const std::string& caption, const std::string&) override
    {
        Asked.push_back(caption);
        return false;
    }
    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        Warnings.push_back(caption + ": " + text);
    }
    bool AddToExternalDB(const cStomachPattern&, std::string& lastError) override
    {
        // A refusal sets lastError and returns false. Acceptance returns true and leaves lastError
        // as it was.
        if (Refuse)
            lastError = "connector refused";
        return !Refuse;
    }
    bool Refuse = false;
    std::vector<std::string> Asked, Warnings;
};

// The module data over a real pattern database; the search hands out the
// first count of Stored candidates.
class DbStore : public IPatternStore {
public:
    // The database is opened on the given file with the fake host and the plugin. The flags match
    // those the reread at the end of the SaveAsNew test passes.
    DbStore(const std::string& file, IDatabaseHost& host, cPatPlugin& plugin)
        : Db(file, nullptr, false, true, false, &host, &plugin)
    {
    }
    void ExecuteAnalyzePlugins(cStomachPattern&, const cImage&, const std::string&) override { ++Analyses; }
    std::vector<PatternID> GetMostSimiliar(const cStomachPattern* pattern, unsigned count) override
    {
        // A null pattern throws logic_error, so any road that searches before it has a pattern
        // fails loudly instead of returning candidates.
        if (!pattern)
            throw std::logic_error("searched without a pattern");
        if (!SearchError.empty())
            throw std::runtime_error(SearchError);
        std::vector<PatternID> ids;
        // Hands out ids 1 to min(count, Stored), each with second member 0. Example: count 30 and
        // Stored 100 give 30 ids; count 5 and Stored 3 give 3 ids; Stored 0 gives none.
        for (unsigned i = 0; i < std::min(count, Stored); ++i)
            ids.push_back(PatternID{i + 1, 0});
        return ids;
    }
    std::string AddNewAnimal(const sAnimalData::Pattern& record) override
    {
        // The record goes into the real database first. A set LaterFailure then throws with the
        // real new name, so the animal stays stored while the road sees an error.
        const std::string name = Db.AddNewAnimal(record);
        if (!LaterFailure.empty())
            throw bp::stored_but_failed(name, LaterFailure);
        return name;
    }
    void AddPatternToAnimal(std::uint32_t id, const sAnimalData::Pattern& record) override
    {
        Db.AddPatternToAnimal(id, record);
        // As for a new animal: the pattern is already in the database, and the name in the
        // exception is read back from it by id.
        if (!LaterFailure.empty())
            throw bp::stored_but_failed(Db.GetAnimalName(id), LaterFailure);
    }
    std::string GetAnimalName(std::uint32_t id) override { return Db.GetAnimalName(id); }

    cStomachDB Db;
    unsigned Stored = 0;
    int Analyses = 0;
    std::string SearchError;
    std::string LaterFailure;  // stored, then this step failed
};

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompts.Log = &Log;
        Photo = Dir.file("pics/p.jpg");
        fs::create_directories(Dir.file("pics"));
        dbtest::writeBytes(Photo, "photograph p");
        Prompts.Picture = Photo;
    }
    // Builds a fresh road on every call over the same fixture parts. Anything that lasts between
    // calls lives in State, Log, Settings or the fakes, not in the road. The "KM" here is also the
    // section the tests write NumPats and DefPicPath under.
    cCompViewRoad Road()
    {
        return cCompViewRoad(sCompViewRoadParts{State, Log, &Settings, "KM", &Maker, &Store, &Gate, Prompts, Window});
    }
    // A loaded picture, as after a successful LoadPicture.
    void Load(const std::string& file)
    {
        // ASSERT_NE inside a helper returns only from the helper. Clearing the log afterwards
        // leaves Journal() and Errors() showing just the steps after the load.
        Road().LoadPicture(file);
        ASSERT_NE(State.Pattern(), nullptr);
        Log.Lines.clear();
    }
    std::vector<std::string> Journal() const
    {
        std::vector<std::string> lines;
        // rfind(prefix, 0) == 0 tests that the line starts with "J ". The two marker characters
        // are stripped from the kept lines.
        for (const std::string& line : Log.Lines)
            if (line.rfind("J ", 0) == 0)
                lines.push_back(line.substr(2));
        return lines;
    }
    bool Logged(const std::string& line) const
    {
        // Matches whole lines only, so "M [] F58" must appear exactly as written.
        return std::find(Log.Lines.begin(), Log.Lines.end(), line) != Log.Lines.end();
    }
    std::string Data(const std::string& name) const { return Dir.file("db/" + name); }

    // Members are built in declaration order. Dir exists before Store opens its database file
    // inside it, and Host and Plugin are built before Store takes their addresses.
    dbtest::TempDir Dir;
    RecordingLog Log;
    MapSettings Settings;
    cCompViewState State;
    FakePrompts Prompts;
    FakeWindow Window{State};
    FakeMaker Maker;
    FakeGate Gate;
    FakeHost Host;
    TinyPlugin Plugin;
    DbStore Store{Dir.file("db/animals.db"), Host, Plugin};
    std::string Photo;
};

TEST_F(RoadTest, NewPictureAsksContinueOnlyOverAPatternAndEndsEmptyOnCancel)
{
    // No pattern is loaded, so no "Continue?" is asked. The chooser's folder comes from
    // DefPicPath, and the journal line is written even though nothing is chosen.
    Prompts.Picture.clear();  // the chooser is cancelled
    Settings.SetOption("KM", "DefPicPath", "/field/pics");
    Road().NewPicture();
    EXPECT_TRUE(Prompts.Asked.empty());
    EXPECT_EQ(Prompts.Chooser, (std::vector<std::string>{"Choose new picture in '/field/pics'"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Showing 'New Animal' dialog"}));

    // Over a loaded pattern: "Continue?" (Yes preselected); Yes drops it first.
    Load(Photo);
    // Yes to "Continue?" drops the loaded pattern before the chooser runs. The chooser returns
    // Photo here, but the gate's verdict 0 keeps it from asking anything further.
    Prompts.Answers = {true};
    Road().NewPicture();
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0], "Continue?: The current pattern has not been associated. Loading a new picture delete "
                                "the current one. Do you wish to continue? [Yes]");
    EXPECT_EQ(State.Pattern(), nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Showing 'New Animal' dialog"}));

    // No keeps everything.
    Load(Photo);
    // The answer queue is empty again, so the question is answered No. The pattern stays and
    // nothing is journaled.
    Road().NewPicture();
    EXPECT_NE(State.Pattern(), nullptr);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(RoadTest, TheConnectorsVerdictAsksWithTheFullPathAndNoPreselected)
{
    const struct {
        int verdict;
        const char* marker;  // empty: no question
        const char* question;
    } cases[] = {
        {0, "", ""},
        {1, "F58", "The filename %s is already in the external database. Should the picture be processed anyway?"},
        {2, "F59", "The filename %s is not present in the external database. Should the picture be processed anyway?"},
        {7, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        // Release empties the state, so each case starts without a pattern and no "Continue?" is
        // asked before the gate's question.
        Window.Release();
        Log.Lines.clear();
        Prompts.Asked.clear();
        Gate.Verdict = c.verdict;
        // Answers is empty, so every gate question is answered No and the road stops after the
        // journal's dialog line.
        Road().NewPicture();  // No to every question
        if (*c.marker) {
            std::string question = c.question;
            // The question text holds a %s that the road fills with the full path. Here the same
            // replacement builds the expected text.
            question.replace(question.find("%s"), 2, Photo);
            EXPECT_EQ(Prompts.Asked, (std::vector<std::string>{"Continue?: " + question + " [No]"}));
            EXPECT_TRUE(Logged(std::string("M [] ") + c.marker));
            EXPECT_EQ(State.Pattern(), nullptr);
            EXPECT_EQ(Journal(), (std::vector<std::string>{"Showing 'New Animal' dialog"}));
        } else {
            EXPECT_TRUE(Prompts.Asked.empty());
            EXPECT_NE(State.Pattern(), nullptr);
            EXPECT_EQ(Journal(), (std::vector<std::string>{"Showing 'New Animal' dialog",
                                                           "Going to analyze image " + Photo,
                                                           "Processing picture " + Photo, "Comparing picture " + Photo}));
        }
    }
    // Yes goes on to the picture.
    Window.Release();
    // Verdict 2 with a Yes answer goes on: the pattern is made and the picture file is recorded.
    Gate.Verdict = 2;
    Prompts.Answers = {true};
    Road().NewPicture();
    EXPECT_NE(State.Pattern(), nullptr);
    EXPECT_EQ(State.PictureFile(), Photo);
}

TEST_F(RoadTest, ACancelledPluginLeavesNoPatternAndNoComparison)
{
    // A cancelled plugin is not an error. There is no error line, no analysis and no window
    // update, only marker F62 and the debug line. The path need not exist because FakeMaker
    // ignores the file.
    Maker.Cancel = true;
    Road().LoadPicture("/pics/p.jpg");
    EXPECT_EQ(State.Pattern(), nullptr);
    EXPECT_EQ(State.PictureFile(), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Processing picture /pics/p.jpg"}));
    EXPECT_TRUE(Logged("M [] F62"));
    EXPECT_TRUE(Logged("M [Debug] Loading picture /pics/p.jpg"));
    EXPECT_EQ(Store.Analyses, 0);
    EXPECT_EQ(Window.Updates, 0);
    EXPECT_TRUE(Log.Errors().empty());
}

TEST_F(RoadTest, NumPatsLimitsTheCandidates)
{
    // Each case gives the NumPats text (null means absent), the candidates the store holds, and
    // the count that must be shown. "-1" shows all 100, because the count becomes a very large
    // unsigned value before the minimum with Stored is taken (compare the -3 check below).
    const struct {
        const char* numPats;  // null: missing
        unsigned stored;
        std::size_t shown;
    } cases[] = {
        {"5", 100, 5}, {"5", 3, 3}, {"0", 100, 0}, {"-1", 100, 100}, {nullptr, 100, 30}, {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numPats ? c.numPats : "missing");
        // Clearing every setting makes the null case truly absent, which gives the default of 30
        // candidates.
        Settings.Values.clear();
        if (c.numPats)
            Settings.SetOption("KM", "NumPats", c.numPats);
        Store.Stored = c.stored;
        // Release before each load empties the state, so LoadPicture never meets an earlier
        // pattern or earlier results.
        Window.Release();
        Road().LoadPicture(Photo);
        EXPECT_EQ(State.Results.size(), c.shown);
        EXPECT_EQ(Window.ShownResults, c.shown);
    }
    Settings.SetOption("KM", "NumPats", "-3");
    // A negative setting is kept as its unsigned wraparound, not clamped. Without settings the
    // default is 30.
    EXPECT_EQ(CandidateCount(&Settings, "KM"), static_cast<unsigned>(-3));
    EXPECT_EQ(CandidateCount(nullptr, "KM"), 30u);
}

TEST_F(RoadTest, ErrorsWhileLoadingAreShownAndAMarkedPatternCanStillBeSaved)
{
    // The plugin fails: nothing is kept.
    Maker.Error = "marking failed";
    // The plugin throws after assigning a pattern, yet nothing is kept and exactly one error line
    // names the plugin's text.
    Road().LoadPicture(Photo);
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] marking failed"}));
    EXPECT_EQ(State.Pattern(), nullptr);
    Maker.Error.clear();

    // The comparison fails: the pattern stays, shown without candidates.
    Store.Stored = 4;
    // With four stored candidates the first load succeeds and shows all four, so the later empty
    // results are clearly the comparison's doing.
    Road().LoadPicture(Photo);
    ASSERT_EQ(State.Results.size(), 4u);
    Log.Lines.clear();
    // Release drops the earlier pattern, so the next load is not preceded by a question.
    Window.Release();
    Store.SearchError = "comparison failed";
    Road().LoadPicture(Photo);
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] comparison failed"}));
    EXPECT_NE(State.Pattern(), nullptr);
    EXPECT_TRUE(State.Results.empty());
    EXPECT_EQ(Window.ShownResults, 0u);

    // The refill fails as well: both are shown, the pattern stays.
    Window.RefillError = true;
    Log.Lines.clear();
    // SearchError is still set, so the search and then the refill both fail, in that order. Both
    // are reported, and the pattern survives for the save below.
    Road().SearchMostSimiliar();
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] comparison failed", "E [] refill failed"}));
    EXPECT_NE(State.Pattern(), nullptr);
    Window.RefillError = false;

    // Saving works despite the failed comparison. The first animal in an empty database is named
    // KM00001.
    Road().SaveAsNew();
    EXPECT_EQ(Store.Db.GetNumAnimals(), 1u);
    EXPECT_EQ(Window.Saved, (std::vector<std::string>{Photo + " -> KM00001"}));
}

TEST_F(RoadTest, SaveAsNewStoresConfirmsNotifiesThenJournalsAndEmptiesTheView)
{
    Load(Photo);
    // The application object's subscriber in batch mode writes its own line.
    Window.Subscriber = [this](const std::string& picture, const std::string& animal) {
        Log.Journal("Exiting automatically after image " + picture + " was loaded and saved as " + animal);
    };
    Road().SaveAsNew();
    EXPECT_TRUE(Log.Errors().empty());
    EXPECT_EQ(Prompts.Infos, (std::vector<std::string>{"Success!: New image with picture file " + Photo +
                                                       " was succesfully saved with name KM00001! [view]"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "(info box)",
                             "Exiting automatically after image " + Photo + " was loaded and saved as KM00001",
                             "Stored current image " + Photo + " as new animal KM00001"}));
    EXPECT_TRUE(Logged("M [] F60"));
    EXPECT_EQ(Window.Saved.size(), 1u);

    // The database writes its files into the db folder. Reopening them with a fresh cStomachDB and
    // no host shows that name and picture path reached the disk.
    EXPECT_TRUE(fs::exists(Data("animals.db")));
    EXPECT_TRUE(fs::exists(Data("1_0.pat")));
    EXPECT_TRUE(fs::exists(Data("1_0_st.jpg")));
    EXPECT_TRUE(fs::exists(Data("Found/1_0_st.jpg")));
    cStomachDB reread(Data("animals.db"), nullptr, false, true, false, nullptr, &Plugin);
    EXPECT_EQ(reread.GetAnimalName(1), "KM00001");
    EXPECT_EQ(reread.GetAnimal(1).data.patterns.at(0).Filename, Photo);

    // Empty afterwards, the file name kept; the next picture asks nothing.
    EXPECT_EQ(State.Pattern(), nullptr);
    EXPECT_EQ(State.StomImage(), nullptr);
    EXPECT_EQ(State.PictureFile(), Photo);
    // After the save the state keeps only the file name. With no pattern, NewPicture asks nothing
    // even though PictureFile is still set.
    Prompts.Picture.clear();
    Road().NewPicture();
    EXPECT_TRUE(Prompts.Asked.empty());
}

TEST_F(RoadTest, SaveAsNewWithNothingLoadedStoresNothing)
{
    // Without a pattern nothing is stored, confirmed, notified or journaled. The window is still
    // released once.
    Road().SaveAsNew();
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] There was no picture loaded!"}));
    EXPECT_EQ(Store.Db.GetNumAnimals(), 0u);
    EXPECT_TRUE(Prompts.Infos.empty());
    EXPECT_TRUE(Window.Saved.empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Window.Releases, 1);
}

TEST_F(RoadTest, AssociateKeepingAllAddsOnePatternThenJournalsAndNotifies)
{
    Load(Photo);
    Road().SaveAsNew();
    const std::string second = Dir.file("pics/q.jpg");
    dbtest::writeBytes(second, "photograph q");
    Load(second);
    Prompts.Infos.clear();
    Window.Saved.clear();
    Window.Subscriber = [this](const std::string&, const std::string&) { Log.Journal("(subscriber)"); };
    // The dialog may delete a pattern whose image a candidate cell borrows.
    Prompts.WhileChoosing = [this] { EXPECT_EQ(Window.CandidateReleases, 1); };

    // Animal 1 exists from the SaveAsNew above.
    Road().AssociateCurrent(1);
    EXPECT_TRUE(Log.Errors().empty());
    EXPECT_EQ(Prompts.Chosen, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Prompts.Infos, (std::vector<std::string>{"Success: Picture " + second +
                                                       " was successfully associated with animal KM00001! [no parent]"}));
    // Association journals before it notifies, the reverse of SaveAsNew, whose subscriber line
    // comes before the store line.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"(info box)", "Associate current image " + second +
                                                                     " with animal KM00001",
                                                   "(subscriber)"}));
    EXPECT_TRUE(Logged("M [] F61"));
    EXPECT_EQ(Store.Db.GetAnimal(1).data.patterns.size(), 2u);
    EXPECT_EQ(State.Pattern(), nullptr);
}

TEST_F(RoadTest, ARefusedAssociationAnsweredNoStoresAndShowsNothingElse)
{
    Load(Photo);
    Road().SaveAsNew();
    Load(Photo);
    Prompts.Infos.clear();
    Window.Saved.clear();
    // The connector refuses and FakeHost answers No to going on. The road stops before the
    // choose-pattern dialog and before any info box, journal line or notification.
    Host.Refuse = true;

    Road().AssociateCurrent(1);
    EXPECT_EQ(Host.Asked, (std::vector<std::string>{"Add nethertheless?"}));
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] Animal was not added!"}));
    EXPECT_TRUE(Prompts.Chosen.empty());
    EXPECT_TRUE(Prompts.Infos.empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Window.Saved.empty());
    EXPECT_EQ(Store.Db.GetAnimal(1).data.patterns.size(), 1u);
    EXPECT_EQ(State.Pattern(), nullptr);

    // An unknown animal: the database's text, nothing stored.
    Host.Refuse = false;
    Load(Photo);
    // Id 9 is not in the database. The error text is the database's own, and no animal is added.
    Road().AssociateCurrent(9);
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] StomachDB: Animal with ID 9 does not exist!"}));
    EXPECT_EQ(Store.Db.GetNumAnimals(), 1u);
}

TEST_F(RoadTest, AFailureAfterTheStoreIsReportedAsSuchAndTheStoreStands)
{
    // A subscriber that throws: the journal still records the store.
    Load(Photo);
    // The notification throws after the store. The report names the stored animal, and the journal
    // line is still written last.
    Window.Subscriber = [](const std::string&, const std::string&) { throw std::runtime_error("subscriber failed"); };
    Road().SaveAsNew();
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] The picture " + Photo +
                                                      " was stored with animal KM00001, but a later step failed: "
                                                      "subscriber failed"}));
    EXPECT_EQ(Store.Db.GetNumAnimals(), 1u);
    EXPECT_EQ(Journal().back(), "Stored current image " + Photo + " as new animal KM00001");
    EXPECT_EQ(Window.Saved.size(), 1u);
    EXPECT_EQ(State.Pattern(), nullptr);

    // The choose-pattern dialog fails: reported, then journal and notification.
    Load(Photo);
    Window.Subscriber = nullptr;
    Window.Saved.clear();
    Prompts.DialogError = "dialog failed";
    // A failing dialog after the association is reported with the id, not the name. The journal
    // line and the notification also use "1".
    Road().AssociateCurrent(1);
    EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] The picture " + Photo +
                                                      " was stored with animal 1, but a later step failed: "
                                                      "dialog failed"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Associate current image " + Photo + " with animal 1"}));
    EXPECT_EQ(Window.Saved, (std::vector<std::string>{Photo + " -> 1"}));
    EXPECT_EQ(Store.Db.GetAnimal(1).data.patterns.size(), 2u);

    // The database reports a store it could not take back: no success box,
    // no dialog, but the report, the journal line and the notification.
    Prompts.DialogError.clear();
    Store.LaterFailure = "cannot take it back";
    // Runs SaveAsNew first, then AssociateCurrent. The new animal gets KM00002 because KM00001
    // already exists, and the association reports KM00001 from the name in the thrown exception.
    for (const bool associate : {false, true}) {
        Load(Photo);
        Window.Saved.clear();
        Prompts.Infos.clear();
        // Snapshot of the dialog calls, used to show that a store the database could not take back
        // never opens the choose-pattern dialog.
        const std::size_t chosen = Prompts.Chosen.size();
        associate ? Road().AssociateCurrent(1) : Road().SaveAsNew();
        const std::string name = associate ? "KM00001" : "KM00002";
        EXPECT_EQ(Log.Errors(), (std::vector<std::string>{"E [] The picture " + Photo + " was stored with animal " +
                                                          name + ", but a later step failed: cannot take it back"}));
        EXPECT_EQ(Journal().back(), associate ? "Associate current image " + Photo + " with animal " + name
                                              : "Stored current image " + Photo + " as new animal " + name);
        EXPECT_EQ(Window.Saved, (std::vector<std::string>{Photo + " -> " + name}));
        EXPECT_TRUE(Prompts.Infos.empty());
        EXPECT_EQ(Prompts.Chosen.size(), chosen);
        EXPECT_EQ(State.Pattern(), nullptr);
    }
}

TEST_F(RoadTest, ABatchPictureIsLoadedWithoutQuestionsAndSavedOnce)
{
    // LoadPicture skips the gate, the chooser and the "Going to analyze" line that NewPicture
    // writes. Verdict 1 would otherwise ask.
    Gate.Verdict = 1;  // never asked: the command line's picture goes straight in
    Road().LoadPicture(Photo);
    EXPECT_TRUE(Prompts.Asked.empty());
    EXPECT_TRUE(Prompts.Chooser.empty());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Processing picture " + Photo, "Comparing picture " + Photo}));
    Window.Subscriber = [this](const std::string& picture, const std::string& animal) {
        Log.Journal("Exiting automatically after image " + picture + " was loaded and saved as " + animal);
    };
    Road().SaveAsNew();
    EXPECT_EQ(Window.Saved.size(), 1u);
    const std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    // The subscriber's line is second to last and the road's store line last, so the batch exit
    // line precedes the journaled store.
    EXPECT_EQ(journal[journal.size() - 2],
              "Exiting automatically after image " + Photo + " was loaded and saved as KM00001");
    EXPECT_EQ(journal.back(), "Stored current image " + Photo + " as new animal KM00001");
}

}  // namespace
