// Storing and deleting killed at chosen steps and at random moments: a child
// process works on the database and dies; the next opening must find a
// database that opens, loads every animal it lists, has lost nothing that
// was reported stored, and takes the next store under a name never used.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "DatabaseHost.h"
#include "PixelCore.h"
#include "StomachDB.h"
#include "db_test_support.h"
#include "tiny_plugin.h"

namespace fs = std::filesystem;
using dbtest::TempDir;

namespace {

// Exit code that the file-step hook uses to end the child on purpose. It lets the parent tell a
// planned death apart from a child that returned 0 because the operation finished before the
// chosen step.
const int kKilled = 77;

// Answers No to every question and records each warning as "caption: text", so a test can count
// how often the user was told something. AddToExternalDB fills lastError on every call, but only
// the return value says whether the external table took the pattern.
struct Host : IDatabaseHost {
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        Warnings.push_back(caption + ": " + text);
    }
    bool AddToExternalDB(const cStomachPattern&, std::string& lastError) override {
        lastError = "refused";
        return !Refuse;
    }
    bool Refuse = false;
    std::vector<std::string> Warnings;
};

using Contents = std::map<std::uint32_t, std::vector<std::string>>;  // ID -> pattern texts

class CrashTest : public ::testing::Test {
protected:
    std::string data(const std::string& name = std::string()) const { return dir.file("data/" + name); }

    // The photo file is written only once per text, so repeated attempts of the same case reuse
    // it. The image is owned by the images vector, so the raw pointer handed out in the pattern
    // stays valid for as long as the fixture lives.
    sAnimalData::Pattern pattern(const std::string& text) {
        const std::string photo = dir.file("photo-" + text + ".jpg");
        if (!fs::exists(photo))
            dbtest::writeBytes(photo, "photograph " + text);
        images.push_back(std::make_unique<cPixelCore>(sPoint(8, 6)));
        return {photo, std::make_shared<TinyPattern>(text), images.back().get()};
    }
    // The last two flags match the arguments that the file tests name as silent creation and
    // exclusive. Every open here therefore creates the file without asking and holds the folder
    // lock, and the lock is what lets the next open finish what a crash left behind.
    std::unique_ptr<cStomachDB> open(Host& host) {
        return std::make_unique<cStomachDB>(data("animals.db"), nullptr, false, true, true, &host, &plugin);
    }
    // Every listed animal loads; what its patterns say.
    static Contents contents(cStomachDB& db) {
        Contents out;
        std::vector<unsigned> ids;
        db.GetIDList(ids);
        for (unsigned id : ids) {
            const sAnimalData a = db.LoadAnimal(id);
            // A reference dynamic_cast throws if a loaded pattern is not a TinyPattern, which
            // fails the test instead of reading garbage. FreeAnimal afterwards releases what
            // LoadAnimal loaded.
            for (const auto& p : a.patterns)
                out[id].push_back(dynamic_cast<TinyPattern&>(*p.pattern).Text);
            db.FreeAnimal(id);
        }
        return out;
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        // Names starting with ".~" are temporary files, and names containing ".deleted" are
        // set-aside files. After any reopen under the lock, neither may remain in the data folder
        // or in its Found folder.
        for (const std::string& folder : {data(), data("Found")})
            for (const auto& name : dbtest::listDir(folder))
                if (name.rfind(".~", 0) == 0 || name.find(".deleted") != std::string::npos)
                    found.push_back(name);
        return found;
    }
    // Returns an empty list when the Recovered folder was never created, because listing a folder
    // that is not there cannot be relied on.
    std::vector<std::string> recovered() const {
        return fs::exists(data("Recovered")) ? dbtest::listDir(data("Recovered")) : std::vector<std::string>{};
    }

    TempDir dir;
    TinyPlugin plugin;
    std::vector<std::unique_ptr<cPixelCore>> images;
};

// Runs op in a child that ends at the n-th file step; kKilled when it did.
int killedAt(int n, const std::function<void()>& op) {
    // Inside the child, the hook counts each file step the database reports and calls _exit at
    // step n. _exit skips destructors and atexit handlers, as a real crash would. If op finishes
    // in fewer than n steps, the child returns 0, which the caller treats as a completed
    // operation.
    return dbtest::inChild([&] {
        int steps = 0;
        cStomachDB::SetFileStepHook([&] {
            if (++steps == n)
                _exit(kKilled);
        });
        op();
        return 0;
    });
}

}  // namespace

TEST_F(CrashTest, EveryStepOfStoringAndDeletingCanBeKilled) {
    // Animal 1 with a0 a1 a2, animal 2 with b0.
    const Contents before{{1, {"a0", "a1", "a2"}}, {2, {"b0"}}};
    {
        // Seeds IDs 1 and 2, so a new animal would get 3. The copy below lets every attempt start
        // from byte-identical files.
        Host host;
        auto db = open(host);
        db->AddNewAnimal(pattern("a0"));
        db->AddPatternToAnimal(1, pattern("a1"));
        db->AddPatternToAnimal(1, pattern("a2"));
        db->AddNewAnimal(pattern("b0"));
    }
    fs::copy(data(), dir.file("seed"), fs::copy_options::recursive);

    const Contents withNew{{1, {"a0", "a1", "a2"}}, {2, {"b0"}}, {3, {"n0"}}};
    const Contents withA3{{1, {"a0", "a1", "a2", "a3"}}, {2, {"b0"}}};
    // Each case lists three acceptable outcomes: the state before, the state after completion, and
    // the state that a kill between storing and taking back can leave. For deletions, that third
    // state is simply the untouched state. nextID is a lower bound for the next store after
    // reopening, so an ID used by files is never handed out again.
    const struct {
        const char* name;
        bool refuse;  // the external table refuses and the user says No
        std::function<void(cStomachDB&)> op;
        Contents after;     // when the operation ran to its end
        Contents between;   // killed between storing and taking back
        std::uint32_t nextID;  // at least
    } cases[] = {
        {"store", false, [&](cStomachDB& db) { db.AddNewAnimal(pattern("n0")); }, withNew, withNew, 4},
        {"store refused", true, [&](cStomachDB& db) { EXPECT_ANY_THROW(db.AddNewAnimal(pattern("n0"))); },
         before, withNew, 3},
        {"associate", false, [&](cStomachDB& db) { db.AddPatternToAnimal(1, pattern("a3")); }, withA3, withA3, 3},
        {"associate refused", true,
         [&](cStomachDB& db) { EXPECT_ANY_THROW(db.AddPatternToAnimal(1, pattern("a3"))); }, before, withA3, 3},
        {"delete pattern", false, [&](cStomachDB& db) { db.DeletePatternFromAnimal(1, 0); },
         {{1, {"a1", "a2"}}, {2, {"b0"}}}, before, 3},
        {"delete last pattern", false, [&](cStomachDB& db) { db.DeletePatternFromAnimal(1, 2); },
         {{1, {"a0", "a1"}}, {2, {"b0"}}}, before, 3},
        {"delete animal", false, [&](cStomachDB& db) { db.DeleteAnimal(1); }, {{2, {"b0"}}}, before, 3},
        // Its name stays with it in the external table: never given again.
        {"delete highest animal", false, [&](cStomachDB& db) { db.DeleteAnimal(2); }, {{1, {"a0", "a1", "a2"}}},
         before, 3},
    };
    // The kill point walks from step 1 upward until the child finishes on its own (code 0). That
    // way every file step of the operation is interrupted once, and the final attempt checks the
    // completed result.
    for (const auto& c : cases) {
        int n = 1;
        for (; n < 40; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", killed after file step " + std::to_string(n));
            // The data folder is restored from the seed before each attempt, so earlier kills and
            // recoveries cannot leak into the next one.
            fs::remove_all(data());
            fs::copy(dir.file("seed"), data(), fs::copy_options::recursive);
            const int code = killedAt(n, [&] {
                Host host;
                host.Refuse = c.refuse;
                auto db = open(host);
                c.op(*db);
                db.release();  // a crash saves nothing on the way out
            });
            // Any other code means the child died in some other way, such as an escaped exception,
            // rather than at the planned step.
            ASSERT_TRUE(code == kKilled || code == 0) << code;

            Host host;
            std::unique_ptr<cStomachDB> db;
            // Reopening in the parent, under the lock, is what must finish or undo the interrupted
            // work.
            ASSERT_NO_THROW(db = open(host));
            const Contents now = contents(*db);
            EXPECT_TRUE(now == before || now == c.after || now == c.between);
            if (code == 0) {
                EXPECT_EQ(now, c.after);
            }
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            // Files that no record lists are kept aside, and the user hears
            // of them once.
            const auto kept = recovered();
            // Exactly one warning is expected when something was set aside in Recovered, and none
            // when nothing was.
            EXPECT_EQ(host.Warnings.size(), kept.empty() ? 0u : 1u);
            // In the store case, if the database file never got ID 3, its pattern file must have
            // been set aside as 3_0.pat. This is why 3 still counts as used and nextID is 4.
            if (c.nextID == 4 && now == before) {
                EXPECT_NE(std::find(kept.begin(), kept.end(), "3_0.pat"), kept.end());
            }
            const std::string name = db->AddNewAnimal(pattern("next"));
            // For example, after "store" killed before the record was written, ID 3 is burnt by
            // its file, so this store must get at least 4. After "delete highest animal", ID 2
            // must not return, so the bound is 3.
            EXPECT_GE(db->GetAnimalID(name), c.nextID) << name;
            if (code == 0)
                break;
        }
        EXPECT_LT(n, 40) << c.name << " never finished";
    }
}

TEST_F(CrashTest, RandomKillsDuringMixedWork) {
    {
        // Creates the empty database once, so each child opens an existing file.
        Host host;
        open(host);
    }
    // stored collects the names reported as stored across all rounds. deleteBegun collects the
    // names whose deletion a child announced; those animals may legitimately be gone.
    std::set<std::string> stored, deleteBegun;
    // The fixed seed makes the kill timings and each child's seed repeat from run to run.
    std::mt19937 random(20261214);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const unsigned seed = random();
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            auto say = [&](const std::string& line) {
                const std::string text = line + "\n";
                // If a report cannot be written, the child exits with 3. That normal exit then
                // fails the parent's WIFSIGNALED check.
                if (write(report[1], text.data(), text.size()) < 0)
                    _exit(3);
            };
            try {
                Host host;
                auto db = open(host);
                std::mt19937 r(seed);
                // The loop never ends by itself. Only SIGKILL, an exception (leading to _exit(5))
                // or a failed report stops it.
                for (int k = 0;; ++k) {
                    std::vector<unsigned> ids;
                    db->GetIDList(ids);
                    const unsigned what = r() % 10;
                    const unsigned id = ids.empty() ? 0 : ids[r() % ids.size()];
                    // what runs from 0 to 9. With fewer than 3 animals the child always stores;
                    // otherwise it stores for 0 to 3, adds a pattern for 4 and 5, deletes a
                    // pattern for 6 and 7, and deletes an animal for 8 and 9.
                    if (ids.size() < 3 || what < 4) {
                        // The name is reported only after AddNewAnimal returned, so only stores
                        // that finished count as stored.
                        say("S " + db->AddNewAnimal(pattern("p" + std::to_string(seed % 97) + "_" + std::to_string(k))));
                    } else if (what < 6) {
                        db->AddPatternToAnimal(id, pattern("q" + std::to_string(k)));
                    } else if (what < 8) {
                        // A pattern is deleted only when the animal has at least two, so index 0
                        // or 1 is always in range.
                        if (db->GetAnimal(id).data.patterns.size() > 1)
                            db->DeletePatternFromAnimal(id, static_cast<int>(r() % 2));
                    } else {
                        // The deletion is announced before it starts, so a kill in the middle of
                        // it still excuses the missing name.
                        say("D " + db->GetAnimalName(id));
                        db->DeleteAnimal(id);
                    }
                }
            } catch (...) {
            }
            _exit(5);
        }
        // The parent closes its copy of the write end, so the read loop below sees end of file
        // once the child is dead.
        close(report[1]);
        // Waits 5 to 64 ms: random() % 60 gives 0 to 59, plus 5.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        std::string lines;
        char buf[4096];
        for (ssize_t got; (got = read(report[0], buf, sizeof buf)) > 0;)
            lines.append(buf, static_cast<std::size_t>(got));
        close(report[0]);

        std::istringstream in(lines);
        // Each report is a kind followed by a name: "S" for a finished store, anything else for a
        // begun deletion.
        for (std::string kind, name; in >> kind >> name;) {
            if (kind == "S") {
                // A name reported twice means an ID was handed out again after a crash.
                EXPECT_FALSE(stored.count(name)) << name << " handed out twice";
                stored.insert(name);
            } else {
                deleteBegun.insert(name);
            }
        }

        Host host;
        std::unique_ptr<cStomachDB> db;
        ASSERT_NO_THROW(db = open(host));
        ASSERT_NO_THROW(contents(*db));
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        for (const auto& name : stored) {
            if (!deleteBegun.count(name)) {
                // GetAnimalID throws for a name it does not know, so a lost animal fails here.
                EXPECT_NO_THROW(db->GetAnimalID(name)) << name << " was stored and is lost";
            }
        }
        std::string name;
        ASSERT_NO_THROW(name = db->AddNewAnimal(pattern("after" + std::to_string(round))));
        EXPECT_FALSE(stored.count(name)) << name << " handed out twice";
        // The parent's own store joins stored, so later rounds also check that its name is never
        // handed out again.
        stored.insert(name);
    }
}
