/*
 * Tests how cStomachDB stores animals: the names it gives out, the files it writes per pattern,
 * renumbering on delete, its calls to an external connector, counted loads and releases, rollback
 * after failed writes, and loads from many threads at once. The AnimalsTest fixture builds a
 * database in a temporary directory, wired to a recording log, a StubHost and a TinyPlugin.
 * newPattern supplies each input as a photograph file, a TinyPattern and an image. Tests often
 * open a second cStomachDB on the same file to check what was actually persisted.
 * dbtest::WriteLimit and cStomachDB::SetFileStepHook make chosen writes fail.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "DatabaseHost.h"
#include "Image.h"
#include "PixelCore.h"
#include "StomachDB.h"
#include "db_test_support.h"
#include "tiny_plugin.h"

namespace fs = std::filesystem;
using dbtest::readBytes;
using dbtest::TempDir;
using dbtest::writeBytes;

namespace {

// The connector with a failure switch, and the user's answer to "Add
// nethertheless?".
struct StubHost : IDatabaseHost {
    // Records only the caption and returns the preset Answer, so a test can check both how often
    // it asked and which choice the code then took.
    bool AskYesNo(const std::string& caption, const std::string&) override {
        Asked.push_back(caption);
        return Answer;
    }
    // Joins caption and text as "caption: text", so tests compare whole strings such as "Error:
    // connector refused".
    void ShowWarning(const std::string& caption, const std::string& text) override {
        Warnings.push_back(caption + ": " + text);
    }
    // Both hooks run before the refusal is decided, so OnPattern and OnAdd also see patterns that
    // are about to be refused; on refusal lastError is filled in and false is returned.
    bool AddToExternalDB(const cStomachPattern& p, std::string& lastError) override {
        ++Calls;
        if (OnPattern)
            OnPattern(p);
        if (OnAdd)
            OnAdd();
        if (Refuse)
            lastError = "connector refused";
        return !Refuse;
    }
    // When true, every connector call fails.
    bool Refuse = false;
    // Returned by AskYesNo, standing in for the user's choice.
    bool Answer = false;
    int Calls = 0;
    // Called on each connector call, after OnPattern; used to inspect the database file at the
    // moment the connector is called.
    std::function<void()> OnAdd;
    std::function<void(const cStomachPattern&)> OnPattern;
    std::vector<std::string> Asked, Warnings;
};

// Runs the system md5sum tool through a pipe closed by pclose and takes the first 32 characters of
// its output, the hex digest; returns an empty string if the pipe could not be opened or fewer
// than 32 bytes came back.
std::string md5sum(const std::string& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("md5sum '" + file + "'").c_str(), "r"), pclose);
    std::array<char, 33> digest{};
    return p && fread(digest.data(), 1, 32, p.get()) == 32 ? std::string(digest.data(), 32) : std::string();
}

class AnimalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database lives in a "data" subdirectory, and the tests expect a "Found" folder to
        // appear next to it.
        db = std::make_unique<cStomachDB>(dir.file("data/animals.db"), &log, false, true, false, &host, &plugin);
    }

    // A photograph, and the pattern and belly image made from it.
    sAnimalData::Pattern newPattern(const std::string& text) {
        // The photograph's bytes depend on text, so every photograph has its own MD5.
        const std::string photo = dir.file("photo-" + text + ".jpg");
        writeBytes(photo, "photograph " + text);
        // All belly images are 8 wide by 6 high; later checks of GetSize().x against 8.0f rely on
        // this.
        cPixelCore image(sPoint(8, 6));
        // The green channel is text.size() * 20, so "a22" gives 60; any text longer than 12
        // characters would wrap the unsigned char.
        image.SetColor(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor{40, static_cast<unsigned char>(text.size() * 20), 90});
        // The image is kept in the fixture so the raw pointer handed to the pattern stays valid
        // for the whole test.
        images.push_back(std::make_unique<cPixelCore>(image));
        return {photo, std::make_shared<TinyPattern>(text), images.back().get()};
    }
    std::string data(const std::string& name) const { return dir.file("data/" + name); }
    std::string patternText(const std::string& file) const { return readBytes(data(file)); }

    TempDir dir;
    dbtest::RecordingLog log;
    StubHost host;
    TinyPlugin plugin;
    std::vector<std::unique_ptr<cPixelCore>> images;
    std::unique_ptr<cStomachDB> db;
};

}  // namespace

TEST_F(AnimalsTest, FirstAddNamesTheAnimalAndItsFiles) {
    auto p = newPattern("alpha");
    // The first animal gets the prefix "KM" and a five-digit counter of 1.
    EXPECT_EQ(db->AddNewAnimal(p), "KM00001");
    EXPECT_EQ(db->GetAnimalID("KM00001"), 1u);
    // Name lookup is case-sensitive, and an unknown name throws rather than returning a default.
    EXPECT_THROW(db->GetAnimalID("km00001"), std::runtime_error);
    // Pattern files are named "<animal id>_<pattern index>.pat", and belly images
    // "<id>_<index>_st.jpg", with a second copy in Found.
    EXPECT_EQ(patternText("1_0.pat"), "TINY alpha");
    EXPECT_TRUE(fs::exists(data("1_0_st.jpg")));
    EXPECT_TRUE(fs::exists(data("Found/1_0_st.jpg")));

    const auto& props = p.pattern->GetProperties();
    // The pattern's property points at the copy in Found, not at the one next to the .pat file.
    EXPECT_EQ(props.Get("PatImageFileName").ToString(), data("Found/1_0_st.jpg"));
    EXPECT_TRUE(fs::path(props.Get("PatImageFileName").ToString()).is_absolute());
    EXPECT_EQ(props.Get("OrigImageFileName").ToString(), p.Filename);
    EXPECT_EQ(props.Get("AnimalName").ToString(), "KM00001");

    const auto meta = db->GetAnimal(1).data.patterns.at(0).meta;
    // The stored MD5 must equal the system tool's digest of the original photograph.
    EXPECT_EQ(meta.at("MD5"), md5sum(p.Filename));
    // The date has a four-digit year, a three-letter month with a capital first letter, a
    // two-digit day, then hours:minutes:seconds.
    EXPECT_TRUE(std::regex_match(meta.at("date_added").get<std::string>(),
                                 std::regex(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2})")));
    // Saved at once, and the record holds no objects until it is loaded.
    EXPECT_EQ(db->GetAnimal(1).data.patterns[0].pattern, nullptr);
    // The second reader gets no log and no host, so it only reads the file.
    cStomachDB reread(data("animals.db"), nullptr, false, true, false, nullptr, &plugin);
    EXPECT_EQ(reread.GetAnimalName(1), "KM00001");
    EXPECT_EQ(reread.GetAnimal(1).data.patterns.at(0).meta, meta);

    // A missing photograph fails before anything is stored.
    auto lost = newPattern("lost");
    fs::remove(lost.Filename);
    EXPECT_THROW(db->AddNewAnimal(lost), file_not_found);
    EXPECT_EQ(db->GetNumAnimals(), 1u);
    EXPECT_FALSE(fs::exists(data("2_0.pat")));
}

// Names are the plugin's prefix followed by five digits; a ten-letter prefix gives a 15-character
// name that is accepted, and an eleven-letter prefix gives 16 characters, which is refused.
TEST(AnimalNames, PrefixLength) {
    const struct {
        std::string prefix;
        std::string name;  // empty: refused
    } cases[] = {
        {"", "00001"},
        {"ABCDEFGHIJ", "ABCDEFGHIJ00001"},
        {"ABCDEFGHIJK", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TinyPlugin plugin(c.prefix);
        // Each case gets its own directory and database, so the expected name is always the first
        // one, ending in 00001.
        cStomachDB db(dir.file("a.db"), nullptr, false, true, false, nullptr, &plugin);
        writeBytes(dir.file("photo.jpg"), "photo");
        cPixelCore image(sPoint(4, 4));
        sAnimalData::Pattern p{dir.file("photo.jpg"), std::make_shared<TinyPattern>("x"), &image};
        if (!c.name.empty()) {
            EXPECT_EQ(db.AddNewAnimal(p), c.name);
        } else {
            try {
                db.AddNewAnimal(p);
                ADD_FAILURE() << "accepted " << c.prefix;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "The animal name ABCDEFGHIJK00001 is too long (maximum 16 digits). You might short your "
                          "animal prefix");
            }
            EXPECT_EQ(db.GetNumAnimals(), 0u);
            // After a refusal the database file exists but is empty, only an empty Found folder is
            // created, and no pattern or image file is left.
            EXPECT_EQ(readBytes(dir.file("a.db")), "");
            EXPECT_EQ(dbtest::listDir(dir.path()), (std::vector<std::string>{"Found", "a.db", "photo.jpg"}));
            EXPECT_TRUE(dbtest::listDir(dir.file("Found")).empty());
        }
    }
}

TEST_F(AnimalsTest, DeletingMovesFilesDownAndSaves) {
    db->AddNewAnimal(newPattern("a0"));
    db->AddPatternToAnimal(1, newPattern("a1"));
    db->AddPatternToAnimal(1, newPattern("a22"));
    const std::string photo2 = db->GetAnimal(1).data.patterns[2].Filename;

    // Valid pattern indexes here are 0 to 2; a bad index throws out_of_range, and an unknown
    // animal throws runtime_error instead.
    EXPECT_THROW(db->DeletePatternFromAnimal(1, 3), std::out_of_range);
    EXPECT_THROW(db->DeletePatternFromAnimal(1, -1), std::out_of_range);
    EXPECT_THROW(db->DeletePatternFromAnimal(9, 0), std::runtime_error);

    // A deletion the file cannot take is taken back whole, and what a view
    // shows of the animal stays valid.
    const sAnimalData shown = db->LoadAnimal(1);
    {
        dbtest::WriteLimit limit(4);
        // Both deletions fail while the write limit is in force, and the in-memory record has to
        // be restored as well as the files.
        EXPECT_ANY_THROW(db->DeletePatternFromAnimal(1, 1));
        EXPECT_ANY_THROW(db->DeleteAnimal(1));
    }
    EXPECT_EQ(shown.patterns[2].image->GetSize().x, 8.0f);
    EXPECT_EQ(db->GetAnimal(1).data.patterns[2].image.get(), shown.patterns[2].image);
    // The single load above is the only one counted, so the failed deletions added no image load.
    EXPECT_EQ(db->GetAnimal(1).imageLoads, 1);
    db->FreeAnimal(1);
    EXPECT_EQ(db->GetAnimal(1).data.patterns.size(), 3u);
    EXPECT_EQ(patternText("1_1.pat"), "TINY a1");
    EXPECT_EQ(patternText("1_2.pat"), "TINY a22");
    // The eight entries are three .pat files, three belly images, Found and animals.db.
    EXPECT_EQ(dbtest::listDir(data("")).size(), 8u);  // 3 patterns, 3 images, Found, the db: no leftovers

    // Removing index 1 renames the index 2 files down to index 1; the Found copies are never
    // renamed or removed, so 1_2_st.jpg stays there.
    db->DeletePatternFromAnimal(1, 1);
    EXPECT_EQ(patternText("1_0.pat"), "TINY a0");
    EXPECT_EQ(patternText("1_1.pat"), "TINY a22");
    EXPECT_FALSE(fs::exists(data("1_2.pat")));
    EXPECT_FALSE(fs::exists(data("1_2_st.jpg")));
    EXPECT_EQ(dbtest::listDir(data("Found")),
              (std::vector<std::string>{"1_0_st.jpg", "1_1_st.jpg", "1_2_st.jpg"}));
    {
        // The file already says so.
        cStomachDB reread(data("animals.db"), nullptr, false, true, false, nullptr, &plugin);
        const auto a = reread.GetAnimal(1).data;
        ASSERT_EQ(a.patterns.size(), 2u);
        // The photograph of the old index 2 now belongs to index 1.
        EXPECT_EQ(a.patterns[1].Filename, photo2);
    }
    auto loaded = db->LoadAnimal(1);
    // After the renaming, loading index 1 reads the a22 pattern from the renamed file.
    EXPECT_EQ(dynamic_cast<TinyPattern&>(*loaded.patterns[1].pattern).Text, "a22");
    db->FreeAnimal(1);

    // Deleting the highest animal removes its files; its "Found" copies stay.
    db->AddNewAnimal(newPattern("b0"));
    db->DeleteAnimal(2);
    EXPECT_FALSE(fs::exists(data("2_0.pat")));
    EXPECT_FALSE(fs::exists(data("2_0_st.jpg")));
    // The ID of the deleted highest animal is not reused, so the next name is KM00003.
    EXPECT_EQ(db->AddNewAnimal(newPattern("c0")), "KM00003");

    db->DeleteAnimal(1);
    for (const char* gone : {"1_0.pat", "1_1.pat", "1_0_st.jpg", "1_1_st.jpg"})
        EXPECT_FALSE(fs::exists(data(gone))) << gone;
    EXPECT_EQ(dbtest::listDir(data("Found")),
              (std::vector<std::string>{"1_0_st.jpg", "1_1_st.jpg", "1_2_st.jpg", "2_0_st.jpg", "3_0_st.jpg"}));
    cStomachDB reread(data("animals.db"), nullptr, false, true, false, nullptr, &plugin);
    std::vector<unsigned> ids;
    reread.GetIDList(ids);
    // Animal 3 is the only one left in the saved file.
    EXPECT_EQ(ids, std::vector<unsigned>{3});
}

TEST_F(AnimalsTest, ANameIsNeverGivenTwice) {
    // The external table as a connector keeps it: name and photograph per
    // record. Deleting an animal leaves its records there (the user said No).
    std::map<std::string, std::set<std::string>> table;
    // Collects, per name, every photograph the connector was told about; if a name were ever given
    // out twice, it would collect two photographs.
    host.OnPattern = [&](const cStomachPattern& p) {
        const auto& props = p.GetProperties();
        table[props.Get("AnimalName").ToString()].insert(props.Get("OrigImageFileName").ToString());
    };
    auto add = [&](const std::string& text) { return db->AddNewAnimal(newPattern(text)); };
    EXPECT_EQ(add("a"), "KM00001");
    EXPECT_EQ(add("b"), "KM00002");
    db->DeleteAnimal(2);
    EXPECT_EQ(add("c"), "KM00003");
    db->DeleteAnimal(3);
    db->DeleteAnimal(1);
    // The mark is in the file, after the keys every reader knows.
    const auto root = nlohmann::ordered_json::parse(readBytes(data("animals.db")));
    std::vector<std::string> keys;
    for (const auto& item : root.items())
        keys.push_back(item.key());
    // With no animals left, lastAnimalID is written after version and individuals, and it holds
    // the highest ID given out, 3 here.
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "individuals", "lastAnimalID"}));
    EXPECT_EQ(root.at("lastAnimalID"), 3);

    // A fresh database reading only that mark has to continue from 3, so "d" gets KM00004.
    db = std::make_unique<cStomachDB>(data("animals.db"), &log, false, true, false, &host, &plugin);
    EXPECT_EQ(db->GetNumAnimals(), 0u);
    EXPECT_EQ(add("d"), "KM00004");
    for (const auto& [name, photos] : table)
        EXPECT_EQ(photos.size(), 1u) << name << " stands for more than one individual";
    EXPECT_EQ(table.size(), 4u);
    // An animal in the file keeps the mark to itself.
    EXPECT_EQ(readBytes(data("animals.db")).find("lastAnimalID"), std::string::npos);
}

TEST_F(AnimalsTest, ConnectorRefusalAndTheUsersAnswer) {
    db->AddNewAnimal(newPattern("a0"));
    const std::string saved = readBytes(data("animals.db"));
    // Every connector call now fails and the user answers No, so the database has to take each
    // store back.
    host.Refuse = true;
    host.Answer = false;
    auto refusedNew = newPattern("n0");
    EXPECT_EQ([&]() -> std::string {
                  try {
                      db->AddNewAnimal(refusedNew);
                  } catch (const std::runtime_error& e) {
                      return e.what();
                  }
                  return "stored";
              }(),
              "Animal was not added!");
    EXPECT_THROW(db->AddPatternToAnimal(1, newPattern("p1")), std::runtime_error);
    // Each of the two refusals shows one warning carrying the connector's lastError and asks one
    // question.
    EXPECT_EQ(host.Warnings, (std::vector<std::string>{"Error: connector refused", "Error: connector refused"}));
    EXPECT_EQ(host.Asked, (std::vector<std::string>{"Add nethertheless?", "Add nethertheless?"}));
    // The file is as before, but for the name that was given out: a failed
    // connector may have written part of its record.
    EXPECT_EQ(readBytes(data("animals.db")),
              saved.substr(0, saved.rfind("\n}\n")) + ",\n    \"lastAnimalID\": 2\n}\n");
    EXPECT_EQ(db->GetNumAnimals(), 1u);
    EXPECT_EQ(db->GetAnimal(1).data.patterns.size(), 1u);
    for (const char* gone : {"2_0.pat", "2_0_st.jpg", "1_1.pat", "1_1_st.jpg"})
        EXPECT_FALSE(fs::exists(data(gone))) << gone;

    host.Answer = true;
    // With the answer Yes the refused animal is kept, and it is named KM00003 because KM00002 was
    // already given out.
    EXPECT_EQ(db->AddNewAnimal(newPattern("y0")), "KM00003");
    db->AddPatternToAnimal(1, newPattern("y1"));
    cStomachDB reread(data("animals.db"), nullptr, false, true, false, nullptr, &plugin);
    EXPECT_EQ(reread.GetNumAnimals(), 2u);
    EXPECT_EQ(reread.GetAnimal(1).data.patterns.size(), 2u);
}

TEST_F(AnimalsTest, TheExternalTableHearsOnlyOfStoredPatterns) {
    // The record goes out only once the database file holds the pattern.
    std::vector<bool> listedWhenAsked;
    // Checks the database file at the moment the connector is called, looking for both the
    // animal's name and the new photograph.
    host.OnAdd = [&] {
        const std::string text = readBytes(data("animals.db"));
        listedWhenAsked.push_back(text.find("KM00001") != std::string::npos &&
                                  text.find("photo-a1.jpg") != std::string::npos);
    };
    db->AddNewAnimal(newPattern("a0"));
    // The first add is cleared because its photograph, photo-a0, is not what the check looks for.
    listedWhenAsked.clear();
    db->AddPatternToAnimal(1, newPattern("a1"));
    EXPECT_EQ(listedWhenAsked, std::vector<bool>{true});

    // Refused, the user says No, and taking it back cannot be saved: the
    // pattern stays stored, and the caller learns so.
    host.OnAdd = nullptr;
    host.Refuse = true;
    host.Answer = false;
    const struct {
        const char* what;
        std::function<void()> add;
        std::string name;
        std::size_t animals, patternsOfFirst;
    } cases[] = {
        {"new animal", [&] { db->AddNewAnimal(newPattern("n0")); }, "KM00002", 2, 2},
        {"association", [&] { db->AddPatternToAnimal(1, newPattern("a2")); }, "KM00001", 2, 3},
    };
    for (const auto& c : cases) {
        int steps = 0;
        std::unique_ptr<dbtest::WriteLimit> limit;
        // The hook counts file steps; from the fourth step on, the write limit is in place, so the
        // later save that would take the pattern back fails.
        cStomachDB::SetFileStepHook([&] {
            if (++steps == 4)  // pattern file, belly image, copy in "Found", database file
                limit = std::make_unique<dbtest::WriteLimit>(4);
        });
        try {
            c.add();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const bp::stored_but_failed& e) {
            EXPECT_EQ(e.name(), c.name) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos);
        }
        // The hook is static and outlives this database object, so it is cleared, and the limit
        // dropped, before the checks and before the next case.
        cStomachDB::SetFileStepHook(nullptr);
        limit.reset();
        // The new animal case leaves 2 animals, and the first still has its 2 patterns; the
        // association case then leaves 3 patterns on the first.
        EXPECT_EQ(db->GetNumAnimals(), c.animals) << c.what;
        EXPECT_EQ(db->GetAnimal(1).data.patterns.size(), c.patternsOfFirst) << c.what;
        cStomachDB reread(data("animals.db"), nullptr, false, true, false, nullptr, &plugin);
        EXPECT_EQ(reread.GetNumAnimals(), c.animals) << c.what;
        EXPECT_EQ(reread.GetAnimal(1).data.patterns.size(), c.patternsOfFirst) << c.what;
    }
}

TEST_F(AnimalsTest, LoadsAreCounted) {
    db->AddNewAnimal(newPattern("a0"));
    db->AddPatternToAnimal(1, newPattern("a1"));
    db->AddNewAnimal(newPattern("b0"));
    // A pattern just added is complete at once and is replaced by the files
    // at the first load.
    EXPECT_NE(db->GetAnimal(1).data.patterns[1].pattern, nullptr);

    auto first = db->LoadAnimal(1);
    auto second = db->LoadAnimal(1);
    // Animal 1 has two patterns; two loads read each file only once, giving 2 reads.
    EXPECT_EQ(plugin.FilesRead, 2);  // read once
    ASSERT_NE(first.patterns[0].image, nullptr);
    // Both loads share one image object rather than each holding a copy.
    EXPECT_EQ(first.patterns[0].image, second.patterns[0].image);
    EXPECT_EQ(first.patterns[1].image->GetSize().x, 8.0f);
    // Images the views can draw as they are, without a copy at every paint.
    EXPECT_NE(dynamic_cast<const cImage*>(first.patterns[0].image), nullptr);
    EXPECT_NE(dynamic_cast<const cImage*>(first.patterns[1].image), nullptr);

    db->FreeAnimal(1);
    // Two loads need two frees; after the first, the objects are still held.
    EXPECT_NE(db->GetAnimal(1).data.patterns[0].pattern, nullptr);
    EXPECT_NE(db->GetAnimal(1).data.patterns[0].image, nullptr);
    db->FreeAnimal(1);
    EXPECT_EQ(db->GetAnimal(1).data.patterns[0].pattern, nullptr);
    EXPECT_EQ(db->GetAnimal(1).data.patterns[0].image, nullptr);
    // The two loaded patterns were freed, plus the in-memory a1 that the first load replaced.
    EXPECT_EQ(plugin.Freed, 2 + 1);  // the two loaded and the one the load replaced
    // A further free on an animal whose counts are already zero leaves them at zero and frees
    // nothing more.
    db->FreeAnimal(1);
    EXPECT_EQ(db->GetAnimal(1).patternLoads, 0);
    EXPECT_EQ(db->GetAnimal(1).imageLoads, 0);
    EXPECT_EQ(plugin.Freed, 3);

    // A raw load's release leaves the images that a full load still shows.
    auto shown = db->LoadAnimal(1);
    // A raw load counts only the pattern; its release must not free images that the full load
    // still shows.
    auto raw = db->LoadAnimal_Raw(1);
    db->FreeAnimal_Raw(1);
    EXPECT_EQ(db->GetAnimal(1).data.patterns[0].image.get(), shown.patterns[0].image);
    EXPECT_NE(db->GetAnimal(1).data.patterns[0].pattern, nullptr);
    db->FreeAnimal(1);
    EXPECT_EQ(db->GetAnimal(1).data.patterns[0].pattern, nullptr);

    // Forced on an animal never loaded: empty patterns to the plugin, counts
    // unchanged.
    db->FreeAnimal(2, true);
    EXPECT_EQ(plugin.FreedEmpty, 1);
    EXPECT_EQ(db->GetAnimal(2).patternLoads, 0);

    // A failed load leaves no count behind.
    fs::remove(data("2_0_st.jpg"));
    EXPECT_ANY_THROW(db->LoadAnimal(2));
    EXPECT_EQ(db->GetAnimal(2).patternLoads, 0);
    EXPECT_EQ(db->GetAnimal(2).imageLoads, 0);
    EXPECT_THROW(db->LoadAnimal(7), std::runtime_error);
}

TEST_F(AnimalsTest, FailedWritesStoreNothing) {
    db->AddNewAnimal(newPattern("a0"));
    const std::string saved = readBytes(data("animals.db"));
    {
        // Under the write limit both stores throw, and afterwards the file, the counts and both
        // directory listings are as before.
        dbtest::WriteLimit limit(4);
        EXPECT_ANY_THROW(db->AddNewAnimal(newPattern("big")));
        EXPECT_ANY_THROW(db->AddPatternToAnimal(1, newPattern("big")));
    }
    EXPECT_EQ(db->GetNumAnimals(), 1u);
    EXPECT_EQ(db->GetAnimal(1).data.patterns.size(), 1u);
    EXPECT_EQ(readBytes(data("animals.db")), saved);
    EXPECT_EQ(dbtest::listDir(data("")), (std::vector<std::string>{"1_0.pat", "1_0_st.jpg", "Found", "animals.db"}));
    EXPECT_EQ(dbtest::listDir(data("Found")), std::vector<std::string>{"1_0_st.jpg"});

    // Root ignores directory permission bits, so the read-only check runs only for other users.
    if (geteuid() != 0) {
        fs::permissions(data(""), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_ANY_THROW(db->AddNewAnimal(newPattern("ro")));
        // Permissions are given back before the checks so that later steps can write again.
        fs::permissions(data(""), fs::perms::owner_all);
        EXPECT_EQ(db->GetNumAnimals(), 1u);
    }

    // Files the database does not list are never overwritten, and they do
    // not block the next store: new animals skip their IDs.
    writeBytes(data("2_0.pat"), "someone else's");
    // The unlisted 2_0.pat makes the new animal skip ID 2, and that file is left untouched.
    EXPECT_EQ(db->AddNewAnimal(newPattern("b0")), "KM00003");
    EXPECT_EQ(readBytes(data("2_0.pat")), "someone else's");
    writeBytes(data("3_1_st.jpg"), "someone else's");
    try {
        db->AddPatternToAnimal(3, newPattern("b1"));
        ADD_FAILURE() << "overwrote 3_1_st.jpg";
    } catch (const std::runtime_error& e) {
        // The error message names the file that blocked the store.
        EXPECT_NE(std::string(e.what()).find(data("3_1_st.jpg")), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(data("3_1_st.jpg")), "someone else's");
    EXPECT_EQ(db->GetAnimal(3).data.patterns.size(), 1u);
}

TEST_F(AnimalsTest, ThreadsLoadAndReleaseOverlappingAnimals) {
    const int kAnimals = 6;
    for (int a = 0; a < kAnimals; ++a) {
        // The first pattern of each animal has a different length, "px" to "pxxxxxxx", so
        // comparisons with the probe differ between animals.
        db->AddNewAnimal(newPattern("p" + std::string(a + 1, 'x')));
        db->AddPatternToAnimal(a + 1, newPattern("q" + std::to_string(a)));
    }
    TinyPattern probe("pxxx");
    // Each worker walks all animals from its own starting point, so that
    // several threads hold and release the same animal at once.
    auto work = [&](int start, int rounds) {
        double sum = 0;
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < kAnimals; ++k) {
                const unsigned id = static_cast<unsigned>((start + k) % kAnimals) + 1;
                // Each round, exactly two of the six k values give a raw load, so whatever the
                // start, every worker does 40 raw loads out of 120 and its total is the same.
                const bool raw = (r + k) % 3 == 0;
                const sAnimalData a = raw ? db->LoadAnimal_Raw(id) : db->LoadAnimal(id);
                for (const auto& p : a.patterns) {
                    sum += plugin.ComparePatterns(probe, *p.pattern);
                    if (!raw)
                        sum += p.image->GetSize().x;
                }
                raw ? db->FreeAnimal_Raw(id) : db->FreeAnimal(id);
            }
        return sum;
    };
    const int kRounds = 20;
    // The single-threaded run gives the reference sum; the threads add in a different order, so
    // the results are compared with EXPECT_DOUBLE_EQ.
    const double expected = work(0, kRounds);

    std::vector<double> sums(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { sums[t] = work(t, kRounds); });
    for (auto& t : threads)
        t.join();
    for (double s : sums)
        EXPECT_DOUBLE_EQ(s, expected);
    // Once all threads are joined, every load has been matched by a free, so the counts are zero
    // and the objects released.
    for (int a = 1; a <= kAnimals; ++a) {
        const auto animal = db->GetAnimal(a);
        EXPECT_EQ(animal.patternLoads, 0);
        EXPECT_EQ(animal.imageLoads, 0);
        EXPECT_EQ(animal.data.patterns[0].pattern, nullptr);
        EXPECT_EQ(animal.data.patterns[0].image, nullptr);
    }
}
