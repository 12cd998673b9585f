/*
 * Tests the binary pattern file through a TestPattern of size 80 x 320, using a fresh temporary
 * folder for each test. The tests cover the exact byte layout, round trips, the older headerless
 * version, field variants, refusal of damaged files with the pattern left unchanged, failed
 * writes, permission keeping and the resampled save. Files are built or damaged byte by byte with
 * the helpers below, which store integers and floats in host byte order. The offsets used show the
 * layout: a 16-byte header, 25600 pattern bytes stored column by column, 1600 comparison bytes, a
 * point count followed by 8 bytes per point, then a metadata length and the metadata text.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "exceptions.h"
#include "test_pattern.h"

namespace fs = std::filesystem;

namespace {

const sPoint kNewt(80, 320);
typedef std::vector<unsigned char> Bytes;

Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::int32_t i32At(const Bytes& b, size_t off) {
    std::int32_t v;
    std::memcpy(&v, &b[off], 4);
    return v;
}

void putI32(Bytes& b, size_t off, std::int32_t v) { std::memcpy(&b[off], &v, 4); }

void appendI32(Bytes& b, std::int32_t v) {
    const size_t off = b.size();
    b.resize(off + 4);
    putI32(b, off, v);
}

void appendF32(Bytes& b, float v) {
    std::int32_t i;
    std::memcpy(&i, &v, 4);
    appendI32(b, i);
}

// A fixed 0/1 pattern that makes saved bytes comparable: 1 where (3x + 5y) mod 7 is below 3.
int sample(int x, int y) { return (x * 3 + y * 5) % 7 < 3; }

class PatternFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed. A
        // fresh folder lets tests count the files left in it.
        std::string tmpl = (fs::temp_directory_path() / "patfileXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // Removes the folder with everything in it, and runs after a failed test as well.
    void TearDown() override { fs::remove_all(dir); }

    // A stored newt-sized pattern with two points and some metadata.
    fs::path storedPattern(const std::string& name = "1_0.pat") {
        TestPattern p(kNewt);
        p.Fill(sample);
        p.SetStored(0.75f, {sPoint(1.5f, 2.5f), sPoint(-3, 4)});
        p.SetMetaString("source", "test");
        const fs::path f = dir / name;
        EXPECT_TRUE(p.Save(f.string()));
        return f;
    }

    fs::path dir;
};

}  // namespace

TEST_F(PatternFile, NewtWithEmptyMetadataLayout) {
    TestPattern p(kNewt);
    p.Fill(sample);
    const fs::path f = dir / "1_0.pat";
    ASSERT_TRUE(p.Save(f.string()));
    const Bytes b = readAll(f);
    // 27216 bytes up to the point count, then 4 for a count of 0, 4 for the metadata length 2, and
    // the 2 bytes of {}: 27226 in all.
    ASSERT_EQ(b.size(), 27226u);
    const Bytes header = {0x3D, 0x0A, 0x01, 0x00, 0x50, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00};
    // The first 12 bytes match a fixed sequence. Width and height lie as int32 at offsets 4 and 8,
    // which the damage cases below also rewrite.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), header);
    // Pattern bytes start at offset 16 and run column by column, so pixel (5,7) sits at 16 + 5 *
    // 320 + 7.
    EXPECT_EQ(b[16 + 5 * 320 + 7], p.DataAt(5, 7));
    // Comparison bytes follow at 16 + 25600 = 25616, in 20 columns of 80, so cell (3,9) sits at
    // 25616 + 3 * 80 + 9.
    EXPECT_EQ(b[25616 + 3 * 80 + 9], p.CmpDataAt(3, 9));
    EXPECT_EQ(i32At(b, 27216), 0);
    EXPECT_EQ(i32At(b, 27220), 2);
    EXPECT_EQ(std::string(b.begin() + 27224, b.end()), "{}");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PatternFile, RoundTripThroughLoadFromFile) {
    TestPattern src(kNewt);
    src.Fill(sample);
    src.SetStored(0.75f, {sPoint(1.5f, 2.5f), sPoint(-3, 4)});
    src.SetMetaString("source", "test");
    const fs::path f = dir / "1_0.pat";
    ASSERT_TRUE(src.Save(f.string()));

    TestPattern loaded(kNewt);
    // loaded carries metadata of its own beforehand, which shows that loading replaces the
    // metadata rather than merging into it.
    loaded.SetMetaString("stale", "x");
    EXPECT_TRUE(loaded.LoadFromFile(f.string()));
    EXPECT_TRUE(SamePatternBytes(loaded, src));
    EXPECT_EQ(loaded.GetStoredValue(), 0.75f);
    EXPECT_EQ(loaded.GetStoredPoints(), src.GetStoredPoints());
    EXPECT_EQ(loaded.GetMetaText(), R"({"source":"test"})");

    // Saving over an existing file replaces it.
    loaded.SetMetaString("source", "again");
    ASSERT_TRUE(loaded.Save(f.string()));
    TestPattern again(kNewt);
    again.LoadFromFile(f.string());
    EXPECT_EQ(again.GetMetaString("source"), "again");
}

TEST_F(PatternFile, VersionZeroReadAndSavedAsVersionOne) {
    TestPattern src(kNewt);
    src.Fill(sample);
    Bytes b;
    // A version-zero file has no 16-byte header. It holds width and height, a float stored value,
    // the pattern and comparison bytes, then a point count and points, and no metadata at all.
    appendI32(b, 80);
    appendI32(b, 320);
    appendF32(b, 1.25f);
    b.insert(b.end(), src.GetPatternData(), src.GetPatternData() + 80 * 320);
    b.insert(b.end(), src.GetCmpData(), src.GetCmpData() + 20 * 80);
    appendI32(b, 1);
    appendF32(b, 7);
    appendF32(b, 8);
    const fs::path f = dir / "old.pat";
    writeAll(f, b);

    TestPattern p(kNewt);
    ASSERT_TRUE(p.LoadFromFile(f.string()));
    EXPECT_TRUE(SamePatternBytes(p, src));
    EXPECT_EQ(p.GetStoredValue(), 1.25f);
    EXPECT_EQ(p.GetStoredPoints(), std::vector<sPoint>{sPoint(7, 8)});
    // A file without metadata gets a fixed source entry when it is loaded.
    EXPECT_EQ(p.GetMetaText(), R"({"source":"Loaded with no metadata"})");

    ASSERT_TRUE(p.Save(f.string()));
    const Bytes saved = readAll(f);
    // Saving writes the current layout, with version byte 1 at offset 2.
    EXPECT_EQ(saved[0], 0x3D);
    EXPECT_EQ(saved[2], 0x01);
    // The source entry is 36 bytes of text, and it ends the file.
    EXPECT_EQ(std::string(saved.end() - 36, saved.end()), R"({"source":"Loaded with no metadata"})");
}

TEST_F(PatternFile, FieldVariantsReadAsDefined) {
    const Bytes good = readAll(storedPattern());
    const size_t n = 27216;
    // Metadata with a NUL inside, and a point count of -1 (no points).
    Bytes withNul(good.begin(), good.begin() + n);
    // A point count of -1 reads as no points, and no point bytes follow it.
    appendI32(withNul, -1);
    // The length 6 covers {} plus a NUL and three more bytes; the loaded text stops at the NUL.
    appendI32(withNul, 6);
    // The explicit length 6 keeps the NUL and the bytes after it inside the std::string.
    for (char c : std::string("{}\0abc", 6))
        withNul.push_back(static_cast<unsigned char>(c));
    writeAll(dir / "nul.pat", withNul);

    TestPattern p(kNewt);
    ASSERT_TRUE(p.LoadFromFile((dir / "nul.pat").string()));
    EXPECT_EQ(p.GetMetaText(), "{}");
    EXPECT_TRUE(p.GetStoredPoints().empty());
}

TEST_F(PatternFile, EmptyMetadataAndAnEmptyPatternRoundTrip) {
    // A metadata length of 0: the metadata reads as an empty object.
    Bytes noMeta = readAll(storedPattern());
    // 27220 + 16 lies past the count of two and its 16 point bytes, where the metadata length
    // goes. The length is set to 0, with no text after it.
    noMeta.resize(27220 + 16);
    appendI32(noMeta, 0);
    writeAll(dir / "nometa.pat", noMeta);
    TestPattern p(kNewt);
    ASSERT_TRUE(p.LoadFromFile((dir / "nometa.pat").string()));
    // A zero length leaves the text empty. Lookups still treat it as an empty object, and the
    // first SetMetaString writes a proper object.
    EXPECT_EQ(p.GetMetaText(), "");
    EXPECT_THROW(p.GetMetaString("cropRect"), std::out_of_range);
    p.SetMetaString("cropRect", "r");
    EXPECT_EQ(p.GetMetaText(), R"({"cropRect":"r"})");

    // A 0 x 0 pattern has nothing to copy at all.
    TestPattern empty(sPoint(0, 0));
    empty.Fill([](int, int) { return 1; });
    const fs::path f = dir / "empty.pat";
    ASSERT_TRUE(empty.Save(f.string()));
    // A 16-byte header, a point count, a metadata length and {}.
    EXPECT_EQ(readAll(f).size(), 16u + 4 + 4 + 2);
    TestPattern back(sPoint(0, 0));
    EXPECT_TRUE(back.LoadFromFile(f.string()));
    EXPECT_EQ(back.GetMetaText(), "{}");
}

TEST_F(PatternFile, SpeciesDataBehindMetadataIsLeftForTheSpecies) {
    Bytes b = readAll(storedPattern());
    for (char c : std::string("TAIL"))
        b.push_back(static_cast<unsigned char>(c));
    writeAll(dir / "tail.pat", b);

    TestPattern p(kNewt);
    p.ReserveMemory();
    FILE* f = std::fopen((dir / "tail.pat").string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // loadDataFromFile reads from an already open FILE and must stop right after the metadata, so
    // the caller can still read the bytes behind it.
    EXPECT_TRUE(p.loadDataFromFile(f));
    char tail[5] = {};
    EXPECT_EQ(std::fread(tail, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(tail, "TAIL");
    EXPECT_EQ(p.GetMetaString("source"), "test");
}

TEST_F(PatternFile, DamagedFilesRefusedPatternUnchanged) {
    const Bytes good = readAll(storedPattern());
    // With two stored points the metadata length sits at 27220 + 16 = 27236.
    const size_t nOff = 27216, lOff = 27220 + 16;  // two stored points
    // Each case cuts or rewrites one field of a good file: short reads in every section, version
    // 2, a width or height other than the pattern's own, and counts or lengths that are negative,
    // huge or reach past the end.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"marker only", [](Bytes& b) { b.resize(2); }},
        {"cut in header", [](Bytes& b) { b.resize(10); }},
        {"cut in pattern bytes", [](Bytes& b) { b.resize(16 + 1000); }},
        {"cut in comparison bytes", [](Bytes& b) { b.resize(25616 + 100); }},
        {"cut in points", [&](Bytes& b) { b.resize(nOff + 4 + 5); }},
        {"cut before length", [&](Bytes& b) { b.resize(lOff); }},
        {"cut in metadata", [](Bytes& b) { b.pop_back(); }},
        {"version 2", [](Bytes& b) { b[2] = 2; }},
        {"other width", [](Bytes& b) { putI32(b, 4, 40); }},
        {"other height", [](Bytes& b) { putI32(b, 8, 160); }},
        {"huge point count", [&](Bytes& b) { putI32(b, nOff, 0x7FFFFFFF); }},
        {"point count past the end", [&](Bytes& b) { putI32(b, nOff, 4); }},
        {"negative metadata length", [&](Bytes& b) { putI32(b, lOff, -1); }},
        {"metadata length past the end", [&](Bytes& b) { putI32(b, lOff, 1 << 30); }},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        const fs::path f = dir / "bad.pat";
        writeAll(f, b);

        TestPattern p(kNewt);
        // Filled with ones so that each full comparison cell is 255. A partial load would show in
        // the checked pixel, the comparison cell, the stored value or the metadata.
        p.Fill([](int, int) { return 1; });
        p.SetStored(9.0f, {});
        // Load reports a refusal by returning false, whereas LoadFromFile throws.
        EXPECT_FALSE(p.Load(f.string())) << c.what;
        EXPECT_EQ(p.DataAt(3, 3), 1) << c.what;
        EXPECT_EQ(p.CmpDataAt(3, 3), 255) << c.what;
        EXPECT_EQ(p.GetStoredValue(), 9.0f) << c.what;
        EXPECT_EQ(p.GetMetaText(), "{}") << c.what;
    }
}

TEST_F(PatternFile, LoadFromFileThrowsAndZeroesOnRefusal) {
    const fs::path f = storedPattern();
    // A 40 x 160 pattern cannot take a file of size 80 x 320.
    TestPattern small(sPoint(40, 160));
    small.Fill([](int, int) { return 1; });
    try {
        small.LoadFromFile(f.string());
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        // The size mismatch arrives as file_not_found, and its message carries the file name.
        EXPECT_EQ(std::string(e.what()), "Datei " + f.string() + " nicht gefunden!");
    }
    // Unlike Load, a refused LoadFromFile leaves the pattern and comparison bytes zeroed, not as
    // they were.
    EXPECT_EQ(small.DataAt(10, 10), 0);
    EXPECT_EQ(small.CmpDataAt(2, 2), 0);

    TestPattern newt(kNewt);
    EXPECT_THROW(newt.LoadFromFile((dir / "missing.pat").string()), file_not_found);
    // For a missing file the two calls differ only in how they report it: an exception versus
    // false.
    EXPECT_FALSE(newt.Load((dir / "missing.pat").string()));
}

TEST_F(PatternFile, FailedWriteReportedAndOldFileKept) {
    const fs::path f = storedPattern();
    const Bytes before = readAll(f);

    TestPattern p(kNewt);
    p.Fill([](int, int) { return 0; });
    // Opening fails because the folder does not exist.
    EXPECT_FALSE(p.Save((dir / "no-such-folder" / "x.pat").string()));

    // A file size limit makes the write itself fail half way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ. Ignoring the signal turns this into a failed write
    // that the code can report, instead of ending the test process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    // 4096 bytes cuts off both the 27226-byte-plus pattern file and the small file of 8 + 6400 +
    // 400 + 4 = 6812 bytes part way through.
    lim.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const bool saved = p.Save(f.string());
    const bool savedSmall = p.SaveAsSize((dir / "small.bin").string(), sPoint(40, 160));
    // Restored at once, before any expectation, so later tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedSmall);
    // The failed save leaves the earlier file intact byte for byte, and no temporary or partial
    // file remains beside it.
    EXPECT_EQ(readAll(f), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PatternFile, ReplacingKeepsTheOldFilesPermissions) {
    const fs::path f = storedPattern();
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // A newly created file gets bp::NewFileMode().
    EXPECT_EQ(st.st_mode & 0777, bp::NewFileMode());
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    TestPattern p(kNewt);
    p.Fill(sample);
    ASSERT_TRUE(p.Save(f.string()));
    // Save and SaveAsSize both replace the file, and each keeps the 0640 set on it.
    ASSERT_TRUE(p.SaveAsSize(f.string(), sPoint(40, 160)));
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PatternFile, SaveAsSizeResamplesColumnByColumn) {
    TestPattern p(kNewt);
    // Each byte holds its column x, plus 100 on rows divisible by 4, so an output byte shows both
    // its source column and whether its source row was a multiple of 4.
    p.Fill([](int x, int y) { return x + (y % 4 == 0 ? 100 : 0); });
    for (int cx = 0; cx < 20; ++cx)
        for (int cy = 0; cy < 80; ++cy)
            p.CmpDataAt(cx, cy) = static_cast<unsigned char>(cx * 10 + cy % 2);
    const fs::path f = dir / "small.bin";
    ASSERT_TRUE(p.SaveAsSize(f.string(), sPoint(40, 160)));
    const Bytes b = readAll(f);
    // The small form has an 8-byte header holding only width and height, then 40 * 160 = 6400
    // pattern bytes, 10 * 40 = 400 comparison bytes and a closing int32.
    ASSERT_EQ(b.size(), 8u + 6400 + 400 + 4);
    EXPECT_EQ(i32At(b, 0), 40);
    EXPECT_EQ(i32At(b, 4), 160);
    // q = 7/40 rounded to float lands just below 0.175: source column 13.
    EXPECT_EQ(b[8 + 7 * 160 + 1], 13);
    // Column 6 maps to 6 / 40 * 80 = source column 12.
    EXPECT_EQ(b[8 + 6 * 160 + 0], 12 + 100);  // row 0 from source row 0
    EXPECT_EQ(b[8 + 6 * 160 + 2], 12 + 100);  // row 2 from source row 4
    EXPECT_EQ(b[8 + 6 * 160 + 3], 12);        // row 3 from source row 6
    // 6 * 10 + (10 mod 2) = 60.
    EXPECT_EQ(b[8 + 6400 + 3 * 40 + 5], 60);  // cell (3,5) from source cell (6,10)
    EXPECT_EQ(i32At(b, b.size() - 4), 0);

    const fs::path bad = dir / "bad.bin";
    // A width that is not a multiple of four is refused before any file is created.
    EXPECT_FALSE(p.SaveAsSize(bad.string(), sPoint(42, 160)));
    EXPECT_FALSE(fs::exists(bad));
}
