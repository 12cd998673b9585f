/*
 * Exercises cStomachDB's handling of its file and folder. The cases cover which file contents open
 * as empty, legacy binary or JSON databases and which are refused, asking the host before creating
 * a missing file, and converting legacy files only after a byte-identical backup. They also cover
 * reading and canonical rewriting of JSON, the entity encoding of picture paths, folder locks
 * during open and save, validation of animal IDs, clean-up of what interrupted operations leave
 * under the lock, and the choice of new animal IDs. Each case builds files in a TempDir, opens the
 * database with a recording host or log, and compares the resulting bytes. Wherever an open is
 * refused, the cases also check that the file still holds its earlier bytes.
 */
#include "StomachDB.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

#include "AtomicFile.h"
#include "DatabaseHost.h"
#include "DirectoryLock.h"
#include "StomachDBText.h"
#include "db_test_support.h"
#include "exceptions.h"
#include "PixelCore.h"
#include "tiny_plugin.h"

namespace fs = std::filesystem;
using dbtest::readBytes;
using dbtest::TempDir;
using dbtest::writeBytes;

namespace {

// Exactly what Save writes for a database with no animals. Tests compare saved files against it
// byte for byte.
const std::string kEmptyJson = "{\n    \"version\": \"123\",\n    \"individuals\": []\n}\n";

// Gives the same Yes or No answer to every question, records questions and warnings as
// "caption|text", and accepts every external store.
struct AnsweringHost : IDatabaseHost {
    explicit AnsweringHost(bool yes) : Yes(yes) {}
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        Questions.push_back(caption + "|" + text);
        return Yes;
    }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        Warnings.push_back(caption + "|" + text);
    }
    bool AddToExternalDB(const cStomachPattern&, std::string&) override { return true; }
    bool Yes;
    std::vector<std::string> Questions, Warnings;
};

// Little-endian, low byte first: le32(3) gives the bytes 03 00 00 00. Negative values go through
// the unsigned cast, so le32(-1) is four 0xFF bytes.
std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[k] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
}

// Pads with zero bytes or cuts to width. A text of exactly width bytes is left without a
// terminating zero, which the damaged legacy cases rely on.
std::string field(const std::string& text, std::size_t width) {
    std::string f = text;
    f.resize(width, '\0');
    return f;
}

// A legacy file: version 3, the animal count, then per animal its head and
// paths.
std::string legacyFile(std::int32_t count, const std::vector<std::string>& records) {
    // The count is written as given and need not match the number of records, so files that
    // promise more animals than they hold can be built.
    std::string bytes = le32(3) + le32(count);
    for (const auto& r : records)
        bytes += r;
    return bytes;
}

// The INT32_MIN default stands for "use paths.size()". Any other value is written as given, so the
// stored pattern count can disagree with the paths that follow.
std::string legacyAnimal(std::uint32_t id, const std::string& name, const std::vector<std::string>& paths,
                         std::int32_t patternCount = INT32_MIN) {
    std::string r = le32(static_cast<std::int32_t>(id)) + field(name, 16) +
                    le32(patternCount == INT32_MIN ? static_cast<std::int32_t>(paths.size()) : patternCount);
    for (const auto& p : paths)
        r += field(p, 512);
    return r;
}

// Returns what() of any std::exception thrown, or "no error" when nothing was thrown. Exceptions
// of other types are not caught.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(StomachDBFile, VersionWord) {
    TempDir dir;
    const std::string db = dir.file("a.db");
    const std::string tooOld = "StomachDB: Format of database is too old and not supported anymore!";
    // Every case rewrites the same file. An empty error means the file opens as an empty database,
    // and Save then replaces its contents with kEmptyJson.
    const struct {
        std::string bytes;
        std::string error;  // empty: opens as an empty database
    } cases[] = {
        {"", ""},
        {std::string("\xFF\xFF\x00\x00garbage", 11), ""},
        {le32(1), tooOld},
        {le32(2) + "more", tooOld},
        {le32(0), "[json.exception.parse_error"},
        {kEmptyJson, ""},
    };
    for (const auto& c : cases) {
        writeBytes(db, c.bytes);
        if (c.error.empty()) {
            cStomachDB d(db, nullptr, false, true, false);
            EXPECT_TRUE(d.GetAnimals().empty());
            d.Save();
            EXPECT_EQ(readBytes(db), kEmptyJson);
        } else {
            // rfind(prefix, 0) == 0 is a prefix test, since the JSON library's messages go on
            // after the shown beginning. The byte comparison below shows that a refused file is
            // left as it was.
            EXPECT_EQ(errorOf([&] { cStomachDB d(db, nullptr, false, true, false); }).rfind(c.error, 0), 0u)
                << c.error;
            EXPECT_EQ(readBytes(db), c.bytes);
        }
    }
}

TEST(StomachDBFile, MessagesShowPathsAndNamesAsTheyAre) {
    TempDir dir;
    // These names contain sequences that std::regex format strings or printf would expand. The
    // expected texts require them to appear literally in both the question and the error message.
    for (const std::string name : {"a$$b", "x$&y", "$1$`$'", "100%s"}) {
        const std::string db = dir.file(name + "/a.db");
        AnsweringHost no(false);
        // With silent creation off and the file missing, the host is asked once; a No ends in
        // file_not_found.
        EXPECT_THROW(cStomachDB(db, nullptr, false, false, true, &no), file_not_found);
        ASSERT_EQ(no.Questions.size(), 1u);
        EXPECT_EQ(no.Questions[0], "Create new?|File " + db + " could not be opened. Should I create a new animal "
                                                              "database with this file name?");
        // Silent creation is on, so empty.db is made without a question in every iteration.
        cStomachDB empty(dir.file("empty.db"), nullptr, false, true, false);
        EXPECT_EQ(errorOf([&] { empty.GetAnimalID(name); }),
                  "StomachDB: Animal with name " + name + " does not exist!");
    }
}

TEST(StomachDBFile, MissingFileIsCreatedOnlyAfterYes) {
    TempDir dir;
    const std::string db = dir.file("sub/deeper/a.db");
    AnsweringHost no(false), yes(true);
    EXPECT_THROW(cStomachDB(db, nullptr, false, false, true, &no), file_not_found);
    ASSERT_EQ(no.Questions.size(), 1u);
    EXPECT_EQ(no.Questions[0], "Create new?|File " + db +
                                   " could not be opened. Should I create a new animal database with this file name?");
    // After a No, not even the missing parent folders are created.
    EXPECT_FALSE(fs::exists(dir.file("sub")));

    {
        // A Yes creates the parent folders, an empty file and a Found folder. Because the
        // exclusive flag is set, a second lock on the same folder fails while d exists.
        cStomachDB d(db, nullptr, false, false, true, &yes);
        EXPECT_EQ(readBytes(db), "");
        EXPECT_TRUE(fs::is_directory(dir.file("sub/deeper/Found")));
        // A new database is locked at once.
        EXPECT_EQ(errorOf([&] { DirectoryLock again(dir.file("sub/deeper")); }),
                  "Could not lock B" + dir.file("sub/deeper"));
    }
    // Silent: created without a question.
    { cStomachDB quiet(dir.file("quiet/q.db"), nullptr, false, true, false, &no); }
    EXPECT_EQ(readBytes(dir.file("quiet/q.db")), "");
    // An existing file is never questioned, and a path that is there but is
    // no file is reported, never replaced.
    cStomachDB reopened(db, nullptr, false, false, false, &no);
    EXPECT_EQ(no.Questions.size(), 1u);
    fs::create_directory(dir.file("folder.db"));
    // A directory in the file's place throws a runtime_error even though the host would answer
    // Yes. The question count staying at 1 shows it was never asked.
    EXPECT_THROW(cStomachDB(dir.file("folder.db"), nullptr, false, false, false, &yes), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(dir.file("folder.db")));
    EXPECT_EQ(yes.Questions.size(), 1u);
}

TEST(StomachDBFile, LegacyFileConvertsAfterAVerifiedBackup) {
    TempDir dir;
    const std::string db = dir.file("legacy.db");
    // The file claims 3 animals, but ID 7 appears twice and the later record replaces the earlier
    // one, so 2 animals remain. The non-ASCII name byte is expected back in its two-byte UTF-8
    // form.
    const std::string bytes =
        legacyFile(3, {legacyAnimal(7, "KM00007", {"C:\\Bilder\\M\xE4nnchen.jpg", "C:\\b & c.jpg"}),
                       legacyAnimal(3, "KM\xD6" "003", {}),
                       legacyAnimal(7, "KM00007", {"C:\\later.jpg"})});  // a later record replaces
    writeBytes(db, bytes);
    {
        cStomachDB d(db, nullptr, false, true, false);
        // The backup is written at open time and equals the legacy bytes exactly. The original
        // file stays untouched until Save.
        EXPECT_EQ(readBytes(db + ".backup"), bytes);
        ASSERT_EQ(d.GetAnimals().size(), 2u);
        EXPECT_EQ(d.GetAnimals().at(3).data.Name, "KM\xC3\x96" "003");
        EXPECT_TRUE(d.GetAnimals().at(3).data.patterns.empty());
        const auto& seven = d.GetAnimals().at(7).data.patterns;
        ASSERT_EQ(seven.size(), 1u);
        EXPECT_EQ(seven[0].Filename, "C:\\later.jpg");
        // Converted patterns carry an empty meta object.
        EXPECT_EQ(seven[0].meta, nlohmann::ordered_json::object());
        EXPECT_EQ(readBytes(db), bytes);  // the file changes only at the next save
        d.Save();
    }
    cStomachDB converted(db, nullptr, false, true, false);
    EXPECT_EQ(converted.GetAnimals().size(), 2u);
    EXPECT_NE(readBytes(db).find("\"Name\": \"KM\\u00D6003\""), std::string::npos);

    // Damaged legacy files are refused, and nothing is changed.
    const std::string head = legacyAnimal(1, "A", {"p"});
    // Each entry breaks one length or terminator rule of the layout built by legacyFile and
    // legacyAnimal.
    const std::string damaged[] = {
        le32(3),                                                 // no count
        legacyFile(1, {head.substr(0, 20)}),                     // cut head
        legacyFile(-1, {head}),                                  // negative animal count
        legacyFile(2, {head}),                                   // more animals than bytes
        legacyFile(1, {legacyAnimal(1, "A", {"p"}, -3)}),        // negative pattern count
        legacyFile(1, {legacyAnimal(1, "A", {"p"}, 2)}),         // patterns beyond the file
        legacyFile(1, {legacyAnimal(1, std::string(16, 'N'), {"p"})}),  // name without zero
        legacyFile(1, {legacyAnimal(1, "A", {std::string(512, 'p')})}), // path without zero
    };
    for (const auto& d : damaged) {
        writeBytes(db, d);
        EXPECT_EQ(errorOf([&] { cStomachDB x(db, nullptr, false, true, false); }),
                  "StomachDB: Passed file is invalid!")
            << &d - damaged;
        EXPECT_EQ(readBytes(db), d);
    }

    // Without a backup copy there is no conversion.
    writeBytes(db, bytes);
    // A directory named like the backup makes the backup impossible. The open must then throw and
    // leave the legacy file unconverted.
    fs::remove(db + ".backup");
    fs::create_directory(db + ".backup");
    EXPECT_THROW(cStomachDB(db, nullptr, false, true, false), std::exception);
    EXPECT_EQ(readBytes(db), bytes);
}

TEST(StomachDBFile, JsonReading) {
    TempDir dir;
    const std::string db = dir.file("j.db");
    // The version must be the string "123", not a number. Missing keys give out_of_range, wrong
    // types give type_error and cut text gives parse_error, all while leaving the file unchanged.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {R"({"version": 123, "individuals": []})", "Wrong JSON version!"},
        {R"({"individuals": []})", "[json.exception.out_of_range"},
        {R"([1, 2])", "[json.exception.type_error"},
        {R"({"version": "123"})", "[json.exception.out_of_range"},
        {R"({"version": "123", "individuals": {}})", "[json.exception.type_error"},
        {R"({"version": "123", "individuals": [{"ID": 1, "Name": "x", "patterns": [{"Filename": "a"}]}]})",
         "[json.exception.out_of_range"},
        {R"({"version": "123", "individuals": [{"ID": 1, "Name": "x"}]})", "[json.exception.out_of_range"},
        {R"({"version": "123", "individuals": [{"ID": 1, "Name": "x", "patterns": [)", "[json.exception.parse_error"},
    };
    for (const auto& c : bad) {
        writeBytes(db, c.text);
        EXPECT_EQ(errorOf([&] { cStomachDB d(db, nullptr, false, true, false); }).rfind(c.error, 0), 0u) << c.text;
        EXPECT_EQ(readBytes(db), c.text);
    }

    // Unknown keys vanish except inside "meta", IDs come out sorted, a meta
    // of any kind is carried whole.
    writeBytes(db, R"({"extra": 1, "individuals": [
        {"ID": 9, "Name": "KM00009", "colour": "red", "patterns": [
            {"Filename": "c.jpg", "meta": "text", "other": 0}]},
        {"ID": 2, "Name": 17, "patterns": [{"Filename": "b.jpg", "meta": 42}]}],
        "version": "123"})");
    {
        // Unknown keys sit at every level, and version comes last. A numeric Name is read as its
        // decimal text "17".
        cStomachDB d(db, nullptr, false, true, false);
        EXPECT_EQ(d.GetAnimals().at(2).data.Name, "17");
        EXPECT_EQ(d.GetAnimals().at(9).data.patterns.at(0).Filename, "c.jpg");
        d.Save();
    }
    // The canonical form has four-space indents, version before individuals, animals sorted by ID,
    // keys in the order ID, Name, patterns, and a trailing newline. The unknown keys "extra",
    // "colour" and "other" are gone.
    EXPECT_EQ(readBytes(db),
              "{\n"
              "    \"version\": \"123\",\n"
              "    \"individuals\": [\n"
              "        {\n"
              "            \"ID\": 2,\n"
              "            \"Name\": \"17\",\n"
              "            \"patterns\": [\n"
              "                {\n"
              "                    \"Filename\": \"b.jpg\",\n"
              "                    \"meta\": 42\n"
              "                }\n"
              "            ]\n"
              "        },\n"
              "        {\n"
              "            \"ID\": 9,\n"
              "            \"Name\": \"KM00009\",\n"
              "            \"patterns\": [\n"
              "                {\n"
              "                    \"Filename\": \"c.jpg\",\n"
              "                    \"meta\": \"text\"\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}\n");

    writeBytes(db, R"({"version": "123", "individuals": [{"ID": 1, "Name": "x", "patterns": [
        {"Filename": "a.jpg", "meta": {"MD5": "m", "date_added": "d", "custom": {"k": [1, 2.5]}}}]}]})");
    { cStomachDB(db, nullptr, false, true, false).Save(); }
    // Nested meta objects and arrays are kept and indented at their own depth.
    EXPECT_NE(readBytes(db).find("\"custom\": {\n                            \"k\": [\n"), std::string::npos);
}

TEST(StomachDBFile, PicturePathsTravelAsEntitiesAndEscapes) {
    // In memory (UTF-8) and in the file (before JSON escaping).
    const struct {
        const char* memory;
        const char* file;
        const char* readBack;
    } cases[] = {
        {"C:/a & b.jpg", "C:/a &amp; b.jpg", "C:/a & b.jpg"},
        {"M\xC3\xA4nnchen \xC3\x9F\xC3\x96", "M&xauml;nnchen &xszlig;&xOuml;", "M\xC3\xA4nnchen \xC3\x9F\xC3\x96"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        // Literal entity texts come back as they were.
        {"lit &xauml;", "lit &amp;xauml;", "lit &xauml;"},
        {"&auml;.jpg", "&amp;auml;.jpg", "&auml;.jpg"},
        {"&amp;&amp;xszlig;", "&amp;amp;&amp;amp;xszlig;", "&amp;&amp;xszlig;"},
        {"\xC3\x83\xC2\xA4", "&auml;", "\xC3\x83\xC2\xA4"},  // the UTF-8 bytes of a, read as Windows-1252
        {"\xC3\xA4&", "&xauml;&amp;", "\xC3\xA4&"},
        {"frog \xF0\x9F\x90\xB8", "frog \xF0\x9F\x90\xB8", "frog \xF0\x9F\x90\xB8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bp::encodeHtmlEntities(c.memory), c.file) << c.memory;
        // Some characters become &x-prefixed entities and "&" becomes "&amp;", while others such
        // as é, € and the four-byte character pass through as UTF-8, as the cases show.
        EXPECT_EQ(bp::decodeHtmlEntities(c.file), c.readBack) << c.memory;
    }
    // Entities written by hand, and texts that only look like one.
    EXPECT_EQ(bp::decodeHtmlEntities("&xauml;&auml;&amp;x&amp &xAuml"), "\xC3\xA4\xC3\x83\xC2\xA4&x&amp &xAuml");
    // Bytes 0x80 to 0x9F become multi-byte characters rather than control codes. utf8_to_latin1
    // drops what has no single-byte form, here the four-byte character and the stray 0xFF byte.
    EXPECT_EQ(bp::latin1_to_utf8("\x80\x81\xE9\x9F"), "\xE2\x82\xAC\xC3\xA9\xC5\xB8");
    EXPECT_EQ(bp::utf8_to_latin1("\xE2\x82\xAC\xC3\xA9\xC5\xB8 \xF0\x9F\x90\xB8\xFF"), "\x80\xE9\x9F ");

    TempDir dir;
    const std::string db = dir.file("paths.db");
    writeBytes(db, R"({"version": "123", "individuals": [{"ID": 1, "Name": "x", "patterns": [
        {"Filename": "D:/Fotos &amp; mehr/M&xauml;nnchen caf\u00e9 \u20ac.jpg", "meta": {}}]}]})");
    {
        cStomachDB d(db, nullptr, false, true, false);
        EXPECT_EQ(d.GetAnimals().at(1).data.patterns[0].Filename,
                  "D:/Fotos & mehr/M\xC3\xA4nnchen caf\xC3\xA9 \xE2\x82\xAC.jpg");
        d.Save();
    }
    const std::string text = readBytes(db);
    EXPECT_NE(text.find(R"("D:/Fotos &amp; mehr/M&xauml;nnchen caf\u00E9 \u20AC.jpg")"), std::string::npos);
    for (unsigned char ch : text)
        EXPECT_LT(ch, 0x80);
}

TEST(StomachDBFile, FailedSavesLeaveTheOldFile) {
    TempDir dir;
    const std::string db = dir.file("keep.db");
    const std::string old = R"({"version": "123", "individuals": [{"ID": 1, "Name": "x", "patterns": []}]})";
    writeBytes(db, old);
    cStomachDB d(db, nullptr, false, true, false);
    {
        // Save must throw io_error while the write limit is in scope.
        dbtest::WriteLimit limit;
        EXPECT_THROW(d.Save(), bp::io_error);
    }
    EXPECT_EQ(readBytes(db), old);
    // After the failed save the folder holds only Found and keep.db, so no temporary file is left
    // behind.
    EXPECT_EQ(dbtest::listDir(dir.path()), (std::vector<std::string>{"Found", "keep.db"}));

    // root ignores permission bits, so the read-only folder check only runs for other users.
    // Permissions are restored before the old file is read.
    if (geteuid() != 0) {
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(d.Save(), bp::io_error);
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(readBytes(db), old);
    }
}

TEST(StomachDBFile, LocksOfOpeningAndSaving) {
    TempDir dir;
    fs::create_directory(dir.file("own"));
    fs::create_directory(dir.file("other"));
    const std::string db = dir.file("own/a.db");
    writeBytes(db, kEmptyJson);
    dbtest::RecordingLog log;
    {
        // With a log and the exclusive flag, opening writes these two lines first.
        cStomachDB d(db, &log, false, true, true);
        EXPECT_EQ(log.Lines[0], "M StomachDB: Acquiring exclusive lock for " + db + " ...");
        EXPECT_EQ(log.Lines[1], "M StomachDB: Acquiring exclusive lock done.");
        EXPECT_EQ(errorOf([&] { cStomachDB second(db, nullptr, false, true, true); }),
                  "Could not lock B" + dir.file("own"));
        // Another file in the held folder counts as another target: refused.
        EXPECT_EQ(errorOf([&] { d.Save(dir.file("own/copy.db")); }), "Could not lock B" + dir.file("own"));
        EXPECT_FALSE(fs::exists(dir.file("own/copy.db")));
        // Another folder is locked for the write only.
        d.Save(dir.file("other/copy.db"));
        EXPECT_EQ(readBytes(dir.file("other/copy.db")), kEmptyJson);
        // The other folder is locked only for the write, so no lock file remains there. The held
        // folder keeps its lock file until d is destroyed.
        EXPECT_FALSE(fs::exists(dir.file("other/flock.lock")));
        EXPECT_TRUE(fs::exists(dir.file("own/flock.lock")));
    }
    EXPECT_FALSE(fs::exists(dir.file("own/flock.lock")));

    // A bare file name locks the working folder.
    const auto cwd = fs::current_path();
    // A bare name has an empty data path, so the lock file and Found are made in the working
    // folder. The previous working folder is restored afterwards.
    fs::current_path(dir.path());
    {
        writeBytes("bare.db", "");
        cStomachDB d("bare.db", nullptr, false, true, true);
        EXPECT_EQ(d.GetDataPath(), "");
        EXPECT_TRUE(fs::exists("flock.lock"));
        EXPECT_TRUE(fs::is_directory("Found"));
    }
    fs::current_path(cwd);
}

TEST(StomachDBFile, RefusesIdsThatWouldLoseAnAnimalAndDeepNesting) {
    TempDir dir;
    const std::string db = dir.file("ids.db");
    // Turns comma-separated ID texts into animals, each with one pattern whose meta is inserted
    // verbatim.
    auto file = [](const std::string& ids, const std::string& meta = "{}") {
        std::string animals;
        for (std::size_t pos = 0; pos < ids.size();) {
            const auto comma = ids.find(',', pos);
            const std::string id = ids.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            animals += std::string(animals.empty() ? "" : ", ") + R"({"ID": )" + id +
                       R"(, "Name": "x", "patterns": [{"Filename": "a.jpg", "meta": )" + meta + "}]}";
            pos = comma == std::string::npos ? ids.size() : comma + 1;
        }
        return R"({"version": "123", "individuals": [)" + animals + "]}";
    };
    // 100000 nested arrays exceed the 64-level limit, while the accepted case with 50 levels stays
    // under it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        std::string text;
        std::string error;  // empty: opens
    } cases[] = {
        {file("1,4294967297"), "holds the animal ID 4294967297, which is not one of 0 to 4294967295"},
        {file("-1"), "holds the animal ID -1"},
        {file("2.5"), "holds the animal ID 2.5"},
        {file("1e300"), "holds the animal ID 1e+300"},
        {file("3,7,3"), "holds the animal ID 3 twice"},
        {file("1", deep), "is nested more than 64 levels deep"},
        {file("0,4294967295,7.0"), ""},
        {file("1", std::string(50, '[') + std::string(50, ']')), ""},
    };
    for (const auto& c : cases) {
        writeBytes(db, c.text);
        const std::string error = errorOf([&] { cStomachDB d(db, nullptr, false, true, false); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "no error");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.rfind("The database " + db + " ", 0), 0u) << error;
        }
        EXPECT_EQ(readBytes(db), c.text);
    }
}

TEST(StomachDBFile, UnlistedPatternFilesWithoutTheLockAreReportedOnce) {
    TempDir dir;
    const std::string db = dir.file("a.db");
    dbtest::RecordingLog log;
    AnsweringHost host(true);
    writeBytes(db, "");
    { cStomachDB d(db, &log, false, true, false, &host); }
    // A fresh empty database produces no warning.
    EXPECT_FALSE(log.has("W "));
    // Two files named after animal 1, which no record lists.
    writeBytes(dir.file("1_0.pat"), "x");
    writeBytes(dir.file("1_0_st.jpg"), "x");
    { cStomachDB d(db, &log, false, true, false, &host); }
    // Without the lock, the log and a single host warning report the count and one example name.
    const std::string text = "The folder of the database " + db +
                             " holds 2 pattern files that no animal lists, such as 1_0.pat. They are kept";
    EXPECT_TRUE(log.has("W StomachDB: " + text));
    ASSERT_EQ(host.Warnings.size(), 1u);
    EXPECT_EQ(host.Warnings[0].rfind("Unlisted files|" + text, 0), 0u);
    // Nothing is moved without the lock.
    EXPECT_EQ(dbtest::listDir(dir.path()), (std::vector<std::string>{"1_0.pat", "1_0_st.jpg", "Found", "a.db"}));
}

TEST(StomachDBFile, OpeningUnderTheLockFinishesWhatACrashLeft) {
    // Animal 1 lists patterns p0 p1 p2, animal 2 q0; each case adds what an
    // interrupted operation leaves and names what the folder must then hold.
    const std::string listed = R"({"version": "123", "individuals": [
        {"ID": 1, "Name": "KM00001", "patterns": [{"Filename": "a", "meta": {}}, {"Filename": "b", "meta": {}},
                                                  {"Filename": "c", "meta": {}}]},
        {"ID": 2, "Name": "KM00002", "patterns": [{"Filename": "d", "meta": {}}]}]})";
    using Files = std::map<std::string, std::string>;  // name -> content
    // Pattern files numbered by animal and position: 1_0 to 1_2 for animal 1 and 2_0 for animal 2.
    const Files complete{{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"}};
    // The expected sets show the rules. Stray temporaries named after the database or a pattern
    // file with a six-character middle part are removed, while the notes file and the
    // five-character middle remain. Unlisted pattern files go to Recovered. A .deleted file is
    // moved back when its slot is listed and missing, and removed when no listed pattern needs it.
    // A .deleted file for a position beyond the listed patterns also goes to Recovered.
    const struct {
        const char* what;
        Files folder;     // besides animals.db and Found
        Files expected;   // afterwards
        std::vector<std::string> recovered;
    } cases[] = {
        {"nothing", complete, complete, {}},
        {"our temporary files", {{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"},
                                 {".~animals.Ab12Cd.db", "t"}, {".~3_0.xY9zZ0.pat", "t"},
                                 {".~3_0_st.aaaaaa.jpg", "t"}, {".~notes.abcdef.txt", "theirs"},
                                 {".~3_0.short.pat", "theirs"}},
         {{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"},
          {".~notes.abcdef.txt", "theirs"}, {".~3_0.short.pat", "theirs"}}, {}},
        {"a store before the database file", {{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"},
                                              {"2_0.pat", "q0"}, {"3_0.pat", "new"}, {"1_3.pat", "more"}},
         complete, {"1_3.pat", "3_0.pat"}},
        {"a pattern deletion before the database file, half moved",
         {{"1_0.pat", "p1"}, {"1_0.pat.deleted", "p0"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"}}, complete, {}},
        {"a pattern deletion before the database file, all moved",
         {{"1_0.pat", "p1"}, {"1_1.pat", "p2"}, {"1_0.pat.deleted", "p0"}, {"2_0.pat", "q0"}}, complete, {}},
        {"a pattern deletion after the database file",
         {{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"}, {"2_1.pat.deleted", "q1"}},
         complete, {}},
        {"an animal deletion before the database file",
         {{"1_0.pat.deleted", "p0"}, {"1_1.pat.deleted", "p1"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"}}, complete,
         {}},
        {"an animal deletion after the database file", {{"1_0.pat", "p0"}, {"1_1.pat", "p1"}, {"1_2.pat", "p2"},
                                                        {"2_0.pat", "q0"}, {"5_0.pat.deleted", "gone"}},
         complete, {}},
        {"a file missing for another reason", {{"1_0.pat", "p0"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"},
                                               {"1_3.pat.deleted", "p3"}},
         {{"1_0.pat", "p0"}, {"1_2.pat", "p2"}, {"2_0.pat", "q0"}}, {"1_3.pat.deleted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string db = dir.file("animals.db");
        writeBytes(db, listed);
        fs::create_directory(dir.file("Found"));
        for (const auto& [name, content] : c.folder)
            writeBytes(dir.file(name), content);
        // A file already in Recovered keeps its content. The newcomer gets " (2)" before its first
        // dot, so "1_3.pat" becomes "1_3 (2).pat".
        if (!c.recovered.empty()) {  // an earlier recovery is never overwritten
            fs::create_directories(dir.file("Recovered"));
            writeBytes(dir.file("Recovered/" + c.recovered[0]), "old");
        }
        AnsweringHost host(true);
        dbtest::RecordingLog log;
        { cStomachDB d(db, &log, false, true, true, &host); }

        Files now;
        for (const auto& name : dbtest::listDir(dir.path()))
            if (name != "animals.db" && name != "Found" && name != "Recovered")
                now[name] = readBytes(dir.file(name));
        EXPECT_EQ(now, c.expected);
        // Recovery never rewrites the database file itself.
        EXPECT_EQ(readBytes(db), listed);
        if (c.recovered.empty()) {
            EXPECT_FALSE(fs::exists(dir.file("Recovered")));
            EXPECT_TRUE(host.Warnings.empty());
            continue;
        }
        std::vector<std::string> kept = c.recovered;
        const std::string first = c.recovered[0];
        const auto dot = first.find('.');
        kept.push_back(first.substr(0, dot) + " (2)" + first.substr(dot));
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(dbtest::listDir(dir.file("Recovered")), kept);
        EXPECT_EQ(readBytes(dir.file("Recovered/" + first)), "old");
        ASSERT_EQ(host.Warnings.size(), 1u);
        EXPECT_NE(host.Warnings[0].find(dir.file("Recovered")), std::string::npos) << host.Warnings[0];
        // The log names the last file moved.
        EXPECT_TRUE(log.has("W StomachDB: Moved " + dir.file(c.recovered.back())));
    }
}

TEST(StomachDBFile, NewAnimalsTakeNoIdThatFilesHaveUsed) {
    TinyPlugin plugin;
    const std::string noAnimals = R"({"version": "123", "individuals": [], "lastAnimalID": )";
    const std::string animal3 = R"({"version": "123", "individuals": [{"ID": 3, "Name": "KM00003", "patterns": []}])";
    const struct {
        std::string db;
        // Beside the database, paths below its folder; "dir:", "fifo:" and
        // "link:" (dangling) make such entries instead of a file.
        std::vector<std::string> files;
        std::vector<std::string> names;  // of the stores in turn; "" fails: no ID is left
        // Names have the form KM followed by the ID, zero-padded to five digits, so 3 gives
        // KM00003 and the largest ID gives KM4294967295.
        std::vector<std::string> locked = {};  // when they differ under the folder lock
    } cases[] = {
        {"", {}, {"KM00001", "KM00002"}},
        {"", {"Found/9_0_st.jpg"}, {"KM00001"}},  // copies in "Found" do not count
        // Under the lock a set-aside file of no animal is a finished deletion.
        {"", {"1_1.pat", "2_0_st.jpg.deleted", "4_0.pat"}, {"KM00003", "KM00005"}, {"KM00002", "KM00003"}},
        {"", {"Recovered/1_0 (2).pat", "Recovered/notes.txt"}, {"KM00002"}},
        {"", {"4294967295_0.pat"}, {"KM00001", "KM00002"}},
        {"", {"dir:1_0.pat", "fifo:2_0_st.jpg", "link:3_0_st.jpg", "dir:Recovered/4_0.pat"}, {"KM00005"}},
        // A file written before the mark was kept: it follows from the animals.
        {animal3 + "}", {"5_0.pat"}, {"KM00004", "KM00006"}},
        {animal3 + R"(, "lastAnimalID": 7})", {}, {"KM00008"}},
        {noAnimals + "4294967293}", {"4294967294_0.pat"}, {"KM4294967295", ""}},
        {noAnimals + "4294967295}", {}, {""}},
    };
    // Each case runs twice, without and with the folder lock, since only the locked open moves or
    // removes files. locked replaces names when the two runs differ.
    for (const bool exclusive : {false, true}) {
        for (const auto& c : cases) {
            // Files 1_1.pat, 2_0_st.jpg.deleted and 4_0.pat use IDs 1, 2 and 4, so unlocked stores
            // get 3 and then 5. Under the lock the .deleted file counts as a finished deletion,
            // freeing 2.
            SCOPED_TRACE(c.db + " " + (c.files.empty() ? "" : c.files[0]) + (exclusive ? ", locked" : ""));
            TempDir dir;
            writeBytes(dir.file("a.db"), c.db);
            for (const auto& f : c.files) {
                const auto colon = f.find(':');
                const std::string path = dir.file(f.substr(colon + 1));
                fs::create_directories(fs::path(path).parent_path());
                const std::string kind = f.substr(0, colon + 1);
                if (kind == "dir:")
                    fs::create_directory(path);
                else if (kind == "fifo:")
                    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                else if (kind == "link:")
                    fs::create_symlink(dir.file("nonexistent"), path);
                else
                    writeBytes(path, "x");
            }
            dbtest::RecordingLog log;
            cStomachDB d(dir.file("a.db"), &log, false, true, exclusive, nullptr, &plugin);
            writeBytes(dir.file("photo.jpg"), "photo");
            cPixelCore image(sPoint(4, 4));
            for (const auto& name : exclusive && !c.locked.empty() ? c.locked : c.names) {
                // Throwing the returned name as an error folds a name or a failure message into
                // one string.
                const std::string got = errorOf([&] {
                    throw std::runtime_error(
                        d.AddNewAnimal({dir.file("photo.jpg"), std::make_shared<TinyPattern>("x"), &image}));
                });
                if (name.empty()) {
                    EXPECT_EQ(got, "StomachDB: No free animal ID is left in " + dir.file("a.db"));
                } else {
                    EXPECT_EQ(got, name);
                }
            }
            // Folders, FIFOs and links in the way are reported when the
            // database opens (and moved aside under the lock).
            for (const auto& f : c.files) {
                const std::string name = f.substr(f.find(':') + 1);
                // Only entries made as a folder, FIFO or link directly beside the database are
                // checked. Under the lock they are moved aside; without it they are reported.
                if (name != f && name.find('/') == std::string::npos) {
                    EXPECT_TRUE(log.has(exclusive ? "W StomachDB: Moved " + dir.file(name)
                                                  : "W StomachDB: The folder of the database"))
                        << name;
                }
            }
        }
    }
}

// A mark that is not an integer in range is ignored with a warning, and the next ID follows from
// the highest listed ID, 5. Valid marks 9 and 9.0 give 10. Mark 3, below 5, gives 6 and is not
// warned about.
TEST(StomachDBFile, ADamagedLastIdMarkIsIgnoredWithAWarning) {
    TinyPlugin plugin;
    const std::string animals = R"({"version": "123", "individuals": [
        {"ID": 2, "Name": "KM00002", "patterns": [{"Filename": "a.jpg", "meta": {"MD5": "x"}}]},
        {"ID": 5, "Name": "KM00005", "patterns": [{"Filename": "b.jpg", "meta": {}},
                                                  {"Filename": "c.jpg", "meta": {}}]}])";
    const struct {
        std::string mark;
        std::string next;  // the name of the next new animal
        bool warned;
    } cases[] = {
        {R"("9")", "KM00006", true},
        {"null", "KM00006", true},
        {"-3", "KM00006", true},
        {"4294967296", "KM00006", true},
        {"1e300", "KM00006", true},
        {"7.5", "KM00006", true},
        {"true", "KM00006", true},
        {R"({"ID": 9})", "KM00006", true},
        {"[9]", "KM00006", true},
        {'"' + std::string(500, 'x') + '"', "KM00006", true},
        // Marks that hold an ID keep working.
        {"9", "KM00010", false},
        {"9.0", "KM00010", false},
        {"3", "KM00006", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark.substr(0, 20));
        TempDir dir;
        const std::string db = dir.file("animals.db");
        const std::string text = animals + R"(, "lastAnimalID": )" + c.mark + "}";
        writeBytes(db, text);
        dbtest::RecordingLog log;
        cStomachDB d(db, &log, false, true, false, nullptr, &plugin);
        // Opening changes nothing in the file, and the animals read identically whatever the mark
        // holds.
        EXPECT_EQ(readBytes(db), text);

        std::vector<std::string> read;
        for (const auto& [id, animal] : d.GetAnimals()) {
            std::string line = std::to_string(id) + " " + animal.data.Name;
            for (const auto& p : animal.data.patterns)
                line += " " + p.Filename + p.meta.dump();
            read.push_back(line);
        }
        EXPECT_EQ(read, (std::vector<std::string>{R"(2 KM00002 a.jpg{"MD5":"x"})", "5 KM00005 b.jpg{} c.jpg{}"}));

        const std::string warning = "W StomachDB: The database " + db + " holds \"lastAnimalID\": ";
        EXPECT_EQ(log.has(warning), c.warned);
        // The warning quotes the mark, but a 500-character mark must be cut so that no log line
        // exceeds 400 characters.
        for (const auto& line : log.Lines)
            EXPECT_LE(line.size(), 400u) << "a long mark is cut short";

        writeBytes(dir.file("photo.jpg"), "photo");
        cPixelCore image(sPoint(4, 4));
        EXPECT_EQ(d.AddNewAnimal({dir.file("photo.jpg"), std::make_shared<TinyPattern>("x"), &image}), c.next);
    }
}
