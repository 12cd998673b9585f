// The ranking on worker threads and the database self check, against a plain
// single-threaded reference, on a pattern database of tiny text patterns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <random>

#include "PixelCore.h"
#include "Ranking.h"
#include "SelfCheck.h"
#include "StomachDB.h"
#include "db_test_support.h"
#include "tiny_plugin.h"

using dbtest::TempDir;

namespace {

// Workers log from their threads.
struct SafeLog : dbtest::RecordingLog {
    // Each override takes M before forwarding, so entries from concurrent workers go into the
    // shared Lines vector one at a time.
    void Journal(const std::string& t) override { std::lock_guard<std::mutex> g(M); RecordingLog::Journal(t); }
    void Message(const std::string& t, const std::string& c) override {
        std::lock_guard<std::mutex> g(M);
        RecordingLog::Message(t, c);
    }
    void Error(const std::string& t, const std::string& c) override {
        std::lock_guard<std::mutex> g(M);
        RecordingLog::Error(t, c);
    }
    void Warning(const std::string& t, const std::string& c) override {
        std::lock_guard<std::mutex> g(M);
        RecordingLog::Warning(t, c);
    }
    // A single mutex for all four kinds of entry, so their relative order in Lines is one
    // sequence.
    std::mutex M;
};

// "nan" compares as no number, "boom" throws; everything else as the tiny
// plugin does.
struct NanPlugin : TinyPlugin {
    // Only the second argument, the stored pattern, is inspected; a "nan" or "boom" probe compares
    // normally, and a non-TinyPattern makes the reference dynamic_cast throw std::bad_cast.
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override {
        if (dynamic_cast<const TinyPattern&>(b).Text == "boom")
            throw std::runtime_error("boom");
        if (dynamic_cast<const TinyPattern&>(b).Text == "nan")
            return std::numeric_limits<float>::quiet_NaN();
        return TinyPlugin::ComparePatterns(a, b);
    }
};

// Gives every test a fresh temporary folder and a cStomachDB at data/animals.db built on NanPlugin
// and the locking log; db is declared last, so it is destroyed before the log, plugin and image it
// refers to.
class RankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<cStomachDB>(dir.file("data/animals.db"), &log, false, true, false, nullptr, &plugin);
    }
    // Rewrites the same photo.jpg with fixed bytes each time and pairs it with a new TinyPattern
    // of the text and the fixture's shared image.
    sAnimalData::Pattern pattern(const std::string& text) {
        const std::string photo = dir.file("photo.jpg");
        dbtest::writeBytes(photo, "photograph");
        return {photo, std::make_shared<TinyPattern>(text), &image};
    }
    // The first text creates the animal, whose ID is looked up by the returned name; the remaining
    // texts are added to it in order, so their pattern indexes follow the vector.
    std::uint32_t addAnimal(const std::vector<std::string>& texts) {
        const std::string name = db->AddNewAnimal(pattern(texts.at(0)));
        const std::uint32_t id = db->GetAnimalID(name);
        for (std::size_t k = 1; k < texts.size(); ++k)
            db->AddPatternToAnimal(id, pattern(texts[k]));
        return id;
    }
    // The ranking as plainly defined: every stored pattern, sorted by score,
    // then ID, then index, all descending.
    std::vector<PatternID> reference(const TinyPattern& probe) {
        struct Entry {
            float score;
            std::uint32_t id;
            int index;
        };
        std::vector<Entry> all;
        for (const auto& [id, animal] : db->GetAnimals())
            for (std::size_t k = 0; k < animal.data.patterns.size(); ++k) {
                auto stored = plugin.GetPattern(dir.file("data/" + std::to_string(id) + "_" + std::to_string(k) + ".pat"));
                all.push_back({plugin.ComparePatterns(probe, *stored), id, static_cast<int>(k)});
            }
        std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
            if (a.score != b.score)
                return a.score > b.score;
            if (a.id != b.id)
                return a.id > b.id;
            return a.index > b.index;
        });
        std::vector<PatternID> ids;
        for (const auto& e : all)
            ids.push_back({e.id, e.index});
        return ids;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so only lines beginning with prefix are
    // counted.
    int lines(const std::string& prefix) const {
        return static_cast<int>(std::count_if(log.Lines.begin(), log.Lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    TempDir dir;
    SafeLog log;
    NanPlugin plugin;
    cPixelCore image{sPoint(8, 6)};
    std::unique_ptr<cStomachDB> db;
};

// Length 1 to 12 from the letters a to e only, so a random text can never be "nan" or "boom" and
// NanPlugin behaves as TinyPlugin for it.
std::string randomText(std::mt19937& rng) {
    std::string text(1 + rng() % 12, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + rng() % 5);
    return text;
}

}  // namespace

TEST(RankingOrder, ScoreThenIdThenIndexDescendingWithNanLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ResultPair> pairs = {{0.5f, {2, 0}}, {nan, {9, 0}}, {0.9f, {1, 0}}, {0.5f, {3, 0}},
                                     {0.5f, {3, 1}}, {nan, {1, 1}}, {-1.0f, {7, 0}}};
    // Traced: 0.9 comes first, then the three 0.5 entries by ID descending with {3,1} before {3,0}
    // by index, then -1.0, and last the two NaN scores, {9,0} before {1,1} by ID.
    SortRanking(pairs);
    const std::vector<PatternID> expected = {{1, 0}, {3, 1}, {3, 0}, {2, 0}, {7, 0}, {9, 0}, {1, 1}};
    ASSERT_EQ(pairs.size(), expected.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        EXPECT_TRUE(pairs[k].id == expected[k]) << k;
}

TEST(RankingProgress, TotalFourReadsFiftySeventyFiveHundredHundred) {
    dbtest::RecordingLog log;
    // The expected lines show that the reported percentage is not done / total: 1 of 4 reads 50
    // and the last two both read 100.
    LogProgress(&log, 1, 4, 4);
    const std::vector<std::string> expected = {
        "M : F17", "M Comparison: Done:      1 of      4 (50 Percent)",
        "M : F17", "M Comparison: Done:      2 of      4 (75 Percent)",
        "M : F17", "M Comparison: Done:      3 of      4 (100 Percent)",
        "M : F17", "M Comparison: Done:      4 of      4 (100 Percent)"};
    EXPECT_EQ(log.Lines, expected);
}

TEST(RankingWorkers, SettingsBelowOneMeanOnePerProcessorAndNeverMoreThanAnimals) {
    struct Case {
        int setting, processors;
        std::size_t animals;
        int expected;
        bool warned;
    };
    // Traced: -1 silently takes the processor count (8), other settings below one take it with a
    // warning, 7 is capped at 3 animals, an unknown processor count of -1 gives 1, and zero
    // animals still give one worker.
    for (const Case& c : std::vector<Case>{{-1, 8, 100, 8, false},
                                           {3, 8, 10, 3, false},
                                           {0, 4, 100, 4, true},
                                           {-5, 4, 100, 4, true},
                                           {7, 2, 3, 3, false},
                                           {-1, -1, 100, 1, false},
                                           {-1, 8, 0, 1, false}}) {
        dbtest::RecordingLog log;
        EXPECT_EQ(ResolveWorkerCount(c.setting, c.processors, c.animals, &log), c.expected) << c.setting;
        EXPECT_EQ(log.has("W "), c.warned) << c.setting;
    }
}

// Thirty IDs on three workers; the callback holds m throughout, and wait_for releases it while the
// worker for ID 1 waits, so the others can keep taking animals.
TEST(RankingWorkers, EveryAnimalRunsOnceAndASlowWorkerLeavesTheRestToTheOthers) {
    std::vector<unsigned> ids(30);
    for (unsigned k = 0; k < 30; ++k)
        ids[k] = k + 1;
    std::mutex m;
    std::condition_variable othersDone;
    std::vector<int> runs(31, 0);
    int finished = 0;
    bool slowSawAllOthers = false;
    const WorkSummary s = RunOnWorkers(
        ids, 3,
        [&](std::uint32_t id, int) {
            std::unique_lock<std::mutex> g(m);
            ++runs[id];
            if (id == 1) {
                // Held up until the other workers have done every other
                // animal (a fixed share of a third would never get there).
                slowSawAllOthers = othersDone.wait_for(g, std::chrono::seconds(20), [&] { return finished == 29; });
            } else if (++finished == 29) {
                othersDone.notify_all();
            }
            return true;
        },
        nullptr, nullptr);
    // Every callback returned true, so all 30 animals count as done; runs then shows none was
    // handed out twice.
    EXPECT_EQ(s.done, 30);
    EXPECT_TRUE(slowSawAllOthers);
    for (unsigned id = 1; id <= 30; ++id)
        EXPECT_EQ(runs[id], 1) << id;
}

TEST_F(RankingTest, EmptyDatabaseGivesNothingAndStillCounts) {
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("abc");
    EXPECT_TRUE(ranking.GetMostSimiliar(probe, 30, -1, 4).empty());
    EXPECT_TRUE(ranking.GetLastResult().empty());
    // The search on an empty database is still counted as one comparison.
    EXPECT_EQ(ranking.GetNumComparisons(), 1);
}

TEST_F(RankingTest, EqualsTheReferenceAtAnyThreadCountAndFollowsChanges) {
    // A fixed seed keeps the 60 animals, each with one to three patterns, the same on every run.
    std::mt19937 rng(7);
    std::vector<std::uint32_t> ids;
    for (int a = 0; a < 60; ++a) {
        std::vector<std::string> texts;
        for (unsigned k = 0, n = 1 + rng() % 3; k < n; ++k)
            texts.push_back(randomText(rng));
        ids.push_back(addAnimal(texts));
    }
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("abcab");
    // Round 0 checks and then changes the database; round 1 checks the same cRanking again and
    // stops before changing anything.
    for (int round = 0; round < 2; ++round) {
        const std::vector<PatternID> expected = reference(probe);
        for (int threads : {1, 2, 7}) {
            const auto best = ranking.GetMostSimiliar(probe, 30, threads, 4);
            ASSERT_EQ(ranking.GetLastResult(), expected) << threads;
            // The reference holds at least 60 entries, one per animal at minimum, so the first 30
            // always exist.
            EXPECT_EQ(best, std::vector<PatternID>(expected.begin(), expected.begin() + 30));
        }
        if (round == 1)
            break;
        // The cache follows additions and deletions.
        db->DeleteAnimal(ids[3]);
        db->AddPatternToAnimal(ids[10], pattern("abc"));
        db->DeletePatternFromAnimal(ids[10], 0);
        db->AddPatternToAnimal(ids[20], pattern("abcab"));
        addAnimal({"abcab", "b"});
    }
    // Two rounds of three thread counts make six searches.
    EXPECT_EQ(ranking.GetNumComparisons(), 6);
    EXPECT_EQ(ranking.GetLastResult(), reference(probe));
    // After the searches nothing remains loaded for the animal that gained a pattern.
    EXPECT_EQ(db->GetAnimal(ids[20]).patternLoads, 0);
}

TEST_F(RankingTest, MaxCountZeroReturnsNothingButKeepsTheWholeRanking) {
    for (const char* t : {"a", "bb", "ccc", "dddd"})
        addAnimal({t});
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("bb");
    // A maximum count of zero returns nothing, yet the full ranking of all four patterns is still
    // kept for GetLastResult.
    EXPECT_TRUE(ranking.GetMostSimiliar(probe, 0, -1, 3).empty());
    EXPECT_EQ(ranking.GetLastResult().size(), 4u);
    EXPECT_EQ(ranking.GetMostSimiliar(probe, 100, -1, 3).size(), 4u);
    // Two searches over four animals, four progress lines each.
    EXPECT_EQ(lines("M Comparison: Done:"), 8);
    EXPECT_TRUE(log.has("M Comparison: Done:      4 of      4 (100 Percent)"));
}

TEST_F(RankingTest, BadAnimalsAreSkippedCountedAndReleased) {
    // A corrupt pattern file, a comparison that throws after the load and a
    // NaN score, with counted loads, so that the counts show the release.
    const std::uint32_t corrupt = addAnimal({"x", "y"});
    addAnimal({"nan"});
    addAnimal({"boom"});
    for (const char* t : {"a", "bb", "ccc"})
        addAnimal({t});
    dbtest::writeBytes(dir.file("data/" + std::to_string(corrupt) + "_1.pat"), "garbage");
    for (int setting : {0, -5, 2}) {
        // Reopened from the same file for every setting, so pattern files are read from disk
        // again, including the garbage one.
        cStomachDB fresh(dir.file("data/animals.db"), &log, false, true, false, nullptr, &plugin);
        LoadingPatternSource loads(fresh, plugin, false);
        cRanking ranking(fresh, plugin, &log);
        TinyPattern probe("bb");
        // Cleared after opening, so each setting is judged only on lines its own search logged.
        log.Lines.clear();
        const auto best = ranking.GetMostSimiliar(probe, 30, setting, 3, nullptr, &loads);
        // The corrupt and the throwing animals are skipped (two), leaving the NaN animal and the
        // three plain ones.
        EXPECT_EQ(best.size(), 4u) << setting;
        EXPECT_EQ(ranking.GetLastSkipped(), 2);
        EXPECT_TRUE(log.has("E : Error in CompareThread: ")) << setting;
        // The animal added right after the corrupt one holds the "nan" text; its NaN score must
        // sort after every real score.
        EXPECT_TRUE(best.back() == (PatternID{corrupt + 1, 0}));  // the NaN one, last
        EXPECT_TRUE(log.has("W "));
        // Every load count returns to zero, skipped animals included.
        for (const auto& [id, animal] : fresh.GetAnimals())
            EXPECT_EQ(animal.patternLoads, 0) << id;
    }
}

TEST_F(RankingTest, ProgressIsAskedWhileWorkersRunAndCancelStopsThem) {
    for (int a = 0; a < 20; ++a)
        addAnimal({std::string(1 + a % 5, 'q')});
    struct Progress : IRankingProgress {
        void Waiting(int done) override { Seen.push_back(done); }
        bool Cancelled() override { return Cancel; }
        std::vector<int> Seen;
        bool Cancel = false;
    } progress;
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("qq");
    ranking.GetMostSimiliar(probe, 5, 3, 3, &progress);
    ASSERT_FALSE(progress.Seen.empty());
    // The last reported count equals the number of animals, so progress ran until every one was
    // done.
    EXPECT_EQ(progress.Seen.back(), 20);
    progress.Cancel = true;
    // With Cancelled returning true, the search returns an empty result.
    EXPECT_TRUE(ranking.GetMostSimiliar(probe, 5, 3, 3, &progress).empty());
}

TEST_F(RankingTest, AReleaseThatThrowsIsLoggedAndTheSearchGoesOn) {
    for (const char* t : {"a", "bb", "ccc"})
        addAnimal({t});
    struct FailingRelease : IPatternSource {
        explicit FailingRelease(cStomachDB& db) : Cache(db) {}
        PreparedPatterns Acquire(std::uint32_t id) override { return Cache.Acquire(id); }
        // Every release throws; the search must log it and carry on.
        void Release(std::uint32_t) override { throw std::runtime_error("release failed"); }
        CachedPatternSource Cache;
    } source(*db);
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("bb");
    EXPECT_EQ(ranking.GetMostSimiliar(probe, 30, 2, 2, nullptr, &source).size(), 3u);
    // One logged error per animal, three in all, and all three results still returned.
    EXPECT_EQ(lines("E : release failed"), 3);
}

// The cache keeps what the comparison reads until its budget is reached;
// beyond it animals are read again at every search, with the same ranking.
TEST_F(RankingTest, TheComparisonCacheKeepsToItsBudget) {
    for (int a = 0; a < 12; ++a)
        addAnimal({std::string(1 + a % 4, 'r'), "s"});
    cRanking ranking(*db, plugin, &log);
    TinyPattern probe("rr");
    const std::vector<PatternID> expected = reference(probe);
    struct Case {
        std::size_t budget;
        bool rereads;
    };
    // The first budget is large enough that nothing is read twice; with 0 and, for these twelve
    // animals, with 100000 bytes, the second search reads files again.
    for (const Case& c : {Case{std::size_t(1) << 30, false}, Case{0, true}, Case{100000, true}}) {
        db->SetComparisonCacheBudget(c.budget);
        ranking.GetMostSimiliar(probe, 30, 3, 3);
        // Taken after the first search, so only the second search's reads count.
        const int before = plugin.FilesRead;
        ranking.GetMostSimiliar(probe, 30, 3, 3);
        EXPECT_EQ(plugin.FilesRead > before, c.rereads) << c.budget;
        EXPECT_EQ(ranking.GetLastResult(), expected) << c.budget;
        // The cache never goes past its budget; with a budget of 0 it holds nothing.
        EXPECT_LE(db->GetComparisonCacheBytes(), c.budget);
        if (c.budget > 100000) {
            EXPECT_GT(db->GetComparisonCacheBytes(), 0u);
        }
    }
    // Two warnings over the four searches run under the two small budgets.
    EXPECT_EQ(lines("W StomachDB: The comparison cache has reached its budget"), 2);
    for (const auto& [id, animal] : db->GetAnimals())
        EXPECT_EQ(animal.patternLoads, 0) << id;
}

// ---- the self check

TEST(SelfCheckAnswers, OnlyWholeNumbersAreAccepted) {
    EXPECT_EQ(ParseWholeNumber("-1"), -1);
    EXPECT_EQ(ParseWholeNumber("10"), 10);
    // A leading space, trailing letters, an empty string and a value beyond int all fail with
    // std::invalid_argument, including the out-of-range one.
    for (const char* bad : {"abc", "", "12abc", " 3", "99999999999"})
        EXPECT_THROW(ParseWholeNumber(bad), std::invalid_argument) << bad;
    EXPECT_EQ(SelfCheckErrorText("boom"), "Error in self check:\nboom");
}

TEST_F(RankingTest, SelfCheckExportsWhereEachAnimalsOwnPatternsLand) {
    // Two identical patterns, so each one's best matches include its twin.
    const std::uint32_t twin = addAnimal({"same", "same"});
    addAnimal({"a"});
    addAnimal({"bb", "zzzzzzzzzzzz"});
    cSelfCheck check(*db, plugin, &log);
    const std::string out = dir.file("check.txt");
    const std::string name = db->GetAnimalName(twin);
    check.Run(-1, -1, out, 3);
    const std::string text = dbtest::readBytes(out);
    // rfind at position 0 checks that the file starts with this header.
    EXPECT_EQ(text.rfind("MaxID:\t4294967295\nParams:\ttiny\n\nName\tPattern\tPositions\n", 0), 0u) << text;
    EXPECT_NE(text.find(name + "\t1\t1\t2\t\n"), std::string::npos) << text;
    EXPECT_NE(text.find(name + "\t2\t1\t2\t\n"), std::string::npos) << text;
    for (const auto& [id, animal] : db->GetAnimals())
        EXPECT_EQ(animal.patternLoads, 0) << id;

    struct Case {
        int first, second;
        int lines;
    };
    // Four newlines are the header alone, as in the empty-database test; six means two result
    // lines were written.
    for (const Case& c : std::vector<Case>{{0, -1, 4}, {-7, -1, 4}, {-1, 0, 4}, {1, -1, 6}, {-1, 2, 6}}) {
        check.Run(c.first, c.second, out, 2);
        const std::string t = dbtest::readBytes(out);
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), c.lines) << c.first << " " << c.second << "\n" << t;
    }
}

TEST_F(RankingTest, SelfCheckFailuresLeaveNoFileAndNoLoads) {
    addAnimal({"x", "y"});
    cSelfCheck check(*db, plugin, &log);
    // An unwritable export is an error.
    EXPECT_THROW(check.Run(-1, -1, dir.file("missing/folder/check.txt"), 2), std::exception);
    // A pattern that cannot be read while the animals are selected.
    dbtest::writeBytes(dir.file("data/1_1.pat"), "garbage");
    cStomachDB fresh(dir.file("data/animals.db"), &log, false, true, false, nullptr, &plugin);
    cSelfCheck again(fresh, plugin, &log);
    EXPECT_THROW(again.Run(-1, -1, dir.file("check.txt"), 2), std::exception);
    // The failed run leaves no export file behind, and animal 1 is no longer held.
    EXPECT_FALSE(std::filesystem::exists(dir.file("check.txt")));
    EXPECT_EQ(fresh.GetAnimal(1).patternLoads, 0);
}

// The selection is loaded once, reporting each animal; the check is served
// from it, and it is given back also when a load fails halfway.
TEST_F(RankingTest, SelfCheckSelectionLoadsOnceAndIsGivenBackOnEveryPath) {
    addAnimal({"x", "y"});
    addAnimal({"z"});
    const std::uint32_t third = addAnimal({"p", "q"});
    {
        cSelfCheck check(*db, plugin, &log);
        struct Loading : IRankingProgress {
            void Waiting(int k) override { Seen.push_back(k); }
            std::vector<int> Seen;
        } loading;
        const std::vector<unsigned> toCheck = check.GetAnimalsToCheck(check.ListAnimals(-1), &loading);
        // Animal 2, with its single pattern, is not selected; the two animals with two patterns
        // are.
        EXPECT_EQ(toCheck, (std::vector<unsigned>{1, third}));
        // Progress is reported three times, from 0 to 2, for the three animals.
        EXPECT_EQ(loading.Seen, (std::vector<int>{0, 1, 2}));
        const int read = plugin.FilesRead;
        check.CheckSelected(toCheck, -1, -1, dir.file("check.txt"), 2);
        // The check reads no pattern files; everything comes from the selection loaded above.
        EXPECT_EQ(plugin.FilesRead, read);
        // Animal 1 stays loaded once, held by the selection until ReleaseSelection.
        EXPECT_EQ(db->GetAnimal(1).patternLoads, 1);
        check.ReleaseSelection();
        for (const auto& [id, animal] : db->GetAnimals())
            EXPECT_EQ(animal.patternLoads, 0) << id;
    }
    dbtest::writeBytes(dir.file("data/" + std::to_string(third) + "_1.pat"), "garbage");
    cStomachDB fresh(dir.file("data/animals.db"), &log, false, true, false, nullptr, &plugin);
    {
        cSelfCheck check(fresh, plugin, &log);
        EXPECT_THROW(check.GetAnimalsToCheck(-1), std::exception);
        // The third animal's second pattern fails to load, yet animal 1, already loaded, stays
        // held until check is destroyed at the end of this block.
        EXPECT_EQ(fresh.GetAnimal(1).patternLoads, 1);  // held by the selection until it goes
    }
    for (const auto& [id, animal] : fresh.GetAnimals())
        EXPECT_EQ(animal.patternLoads, 0) << id;
}

TEST(SelfCheckEmpty, AnEmptyDatabaseChecksNothing) {
    TempDir dir;
    TinyPlugin plugin;
    // No log at all: the database and the check take nullptr.
    cStomachDB db(dir.file("data/animals.db"), nullptr, false, true, false, nullptr, &plugin);
    cSelfCheck check(db, plugin, nullptr);
    EXPECT_EQ(check.MaxAnimalID(-1), 0u);
    check.Run(-1, -1, dir.file("check.txt"), 4);
    // With no animals the export is exactly the header.
    EXPECT_EQ(dbtest::readBytes(dir.file("check.txt")),
              "MaxID:\t4294967295\nParams:\ttiny\n\nName\tPattern\tPositions\n");
}
