// Flatstore.so as a host loads it, on table files made by the tests: reading
// what spreadsheets write, the column order, records added and removed, other
// writers of the same file, and files that must never be overwritten.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectorHost.h"
#include "ReadFile.h"
#include "StomachPattern.h"
#include "exceptions.h"
#include "gui_test_support.h"

namespace {

// The header a newly created table file gets: the three default key columns and no records.
const char* const NewTable = "Bildname\tTiername\tMusterdatei\n";

const ConnectorLibrary& Library()
{
    return LoadedConnector("Flatstore.so");
}

class FlatstoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Reset();
        dir = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        file = dir + "/animals.txt";
    }

    // A connector on the file, which holds the given text (none: missing).
    ConnectorPtr Open(const std::string& text)
    {
        WriteFile(file, text);
        ConnectorPtr c = Library().NewConnector(&app);
        c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
        return c;
    }

    // A minimal pattern with a picture, an animal and a pattern image named after the animal. For
    // example, KM2 gives KM2_1.jpg.
    static std::unique_ptr<cStomachPattern> Record(const std::string& picture, const std::string& animal)
    {
        return PatternWith({{"OrigImageFileName", sVariant(picture)},
                            {"AnimalName", sVariant(animal)},
                            {"PatImageFileName", sVariant(animal + "_1.jpg")}});
    }

    // Another program rewrites the file: the size may stay, the time moves on.
    void ChangeBehindTheConnector(const std::string& text)
    {
        WriteFile(file, text);
        // UTIME_OMIT keeps the access time, and the modification time is set five seconds ahead. A
        // rewrite of the same size therefore still changes the size-and-time stamp the connector
        // compares, even where file times are coarse.
        struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
        clock_gettime(CLOCK_REALTIME, &later[1]);
        later[1].tv_sec += 5;
        utimensat(AT_FDCWD, file.c_str(), later, 0);
    }

    TestApp& app = TheTestApp();
    std::string dir;
    std::string file;
};

}  // namespace

TEST(FlatstoreLibrary, ExportsTheFactoryAndDescribesItself)
{
    EXPECT_NE(Library().Symbol("GetDBConnector"), nullptr);
    // A second symbol, given by its mangled name, must not be visible in the library.
    EXPECT_EQ(Library().Symbol("_Z8TrFormatPKcRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
    ConnectorPtr c = Library().NewConnector(&TheTestApp());
    EXPECT_EQ(c->GetName(), "Flatstore");
    EXPECT_EQ(c->GetVersion(), "v1.0");
    EXPECT_EQ(c->GetDescription(), "This DBConnector stores information in a text-file.");
    EXPECT_EQ(c->GetFileName(), "Flatstore.dll");
    EXPECT_EQ(c->getDefaultExtension(), "txt");
    EXPECT_EQ(c->LastError(), "");
    EXPECT_EQ(c->GetDBFile(), "");
}

TEST_F(FlatstoreTest, AMissingFileIsCreatedOnlyWhenTheUserAgrees)
{
    // The user declines. Connect throws, no file is made, and exactly one question was asked.
    app.Answers = {false};
    ConnectorPtr c = Library().NewConnector(&app);
    EXPECT_EQ(ErrorOf([&] { c->Connect(file, cDBConnector::DBTYPE_MSACCESS); }),
              "Datei " + file + " nicht gefunden!");
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(app.Questions.size(), 1u);
    EXPECT_EQ(app.Questions[0], "Create a new table file: The file " + file +
                                    " was not found. Should I create a new table file with that name?");

    app.Answers = {true};
    const std::string nested = dir + "/new/folder/animals.txt";
    // The nested folders do not exist yet. Agreeing creates them together with a file holding just
    // the default header.
    c->Connect(nested, static_cast<cDBConnector::DBTYPE>(3));  // the type does not matter
    EXPECT_EQ(bp::ReadFileBytes(nested), NewTable);
    EXPECT_EQ(c->GetDBFile(), nested);
    // A fresh table has the default key columns, so the format check passes, and it has no
    // records, so no picture is known.
    EXPECT_TRUE(c->CheckDatabaseFormat());
    EXPECT_EQ(c->CanBeAnalyzed("/photos/a.jpg"), 0);
}

TEST_F(FlatstoreTest, FilesThatAreNoTableAreRefusedAndKept)
{
    // Each byte string starts a file that the connector recognises as one for another connector.
    // Connect must throw and leave the bytes untouched.
    const std::string jet = std::string("\0\1\0\0Standard Jet DB\0\0\0", 22);
    const std::string ace = std::string("\0\1\0\0Standard ACE DB", 19);
    for (const std::string& bytes : {jet, ace}) {
        WriteFile(file, bytes);
        ConnectorPtr c = Library().NewConnector(&app);
        EXPECT_EQ(ErrorOf([&] { c->Connect(file, cDBConnector::DBTYPE_MSACCESS); }),
                  "The file " + file + " appears to be an MS Access file. Please choose the appropriate DBConnector!");
        c.reset();
        EXPECT_EQ(bp::ReadFileBytes(file), bytes);
    }

    // Something at the path that cannot be read is reported, not replaced.
    const std::string folder = dir + "/folder.txt";
    std::filesystem::create_directory(folder);
    ConnectorPtr c = Library().NewConnector(&app);
    const std::string error = ErrorOf([&] { c->Connect(folder, cDBConnector::DBTYPE_MSACCESS); });
    // Only the start of the message is fixed. No question is asked, because something exists at
    // the path.
    EXPECT_EQ(error.rfind("The table file " + folder + " cannot be read!", 0), 0u) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(app.Questions.empty());

    // An empty file is a table without columns.
    c = Open("");
    // The empty file loads without error. Only the format check fails, and it names the first key
    // column.
    EXPECT_EQ(ErrorOf([&] { c->CheckDatabaseFormat(); }),
              "Column 'Bildname' is not contained within the external database!");
}

TEST_F(FlatstoreTest, ColumnsAreOrderedAndCellsMoveWithThem)
{
    // Key columns are written first in key order, and the rest are sorted by bytes: Alter, then
    // Zone, then the column starting with byte 0xC4, which sorts after every ASCII letter. The
    // short KM2 row gets empty cells to the full width.
    ConnectorPtr c = Open("Tiername\tBildname\t\xC4rger\tAlter\tMusterdatei\tZone\n"
                          "KM1\ta.jpg\tviel\t3\tKM1_1.jpg\tNord\n"
                          "KM2\tb.jpg\n");
    // The old entry in the list must be dropped before the list is filled.
    std::vector<cDBConnector::sPatternFile> list = {{"old", "old"}};
    c->GetAllPicsOfAnimal("KM1", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].PictureFile, "a.jpg");
    EXPECT_EQ(list[0].PatternImageFile, "KM1_1.jpg");

    ASSERT_TRUE(c->AddToDB(*Record("c.jpg", "KM3")));
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tAlter\tZone\t\xC4rger\n"
                              "a.jpg\tKM1\tKM1_1.jpg\t3\tNord\tviel\n"
                              "b.jpg\tKM2\t\t\t\t\n"
                              "c.jpg\tKM3\tKM3_1.jpg\t\t\t\n");
}

TEST_F(FlatstoreTest, WhatSpreadsheetsWriteIsRead)
{
    // This is spreadsheet output: CRLF endings, blank lines before the header and between rows,
    // and a row of TABs only. CRs and blank lines are dropped, but the row of empty cells is kept
    // as a record whose animal is empty.
    ConnectorPtr c = Open("\r\nBildname\tTiername\tMusterdatei\tOrt\r\n"
                          "a.jpg\tKM1\t\t\r\n"
                          "\r\n"
                          "\n"
                          "b.jpg\tKM1\tKM1_2.jpg\tTeich\r\n"
                          "\t\t\r\n");
    EXPECT_TRUE(c->CheckDatabaseFormat());
    EXPECT_EQ(c->GetNumPicsOfAnimal("KM1"), 2);
    EXPECT_EQ(c->GetNumPicsOfAnimal(""), 1);  // the row of empty cells
    EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 1);
    ASSERT_TRUE(c->AddToDB(*Record("c.jpg", "KM2")));
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tOrt\n"
                              "a.jpg\tKM1\t\t\n"
                              "b.jpg\tKM1\tKM1_2.jpg\tTeich\n"
                              "\t\t\t\n"
                              "c.jpg\tKM2\tKM2_1.jpg\t\n");
}

TEST_F(FlatstoreTest, AddToDBAppendsTheRecordOfEveryPattern)
{
    // Whatever the user's locale, numbers are written with a point.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ConnectorPtr c = Open(NewTable);
    // Properties starting with two underscores get no column. The log shows them as Line:, never
    // as Column:. Length and Neu are unknown to the table and become new columns after the keys.
    auto pattern = PatternWith({{"__LookForAreas", sVariant(1)},
                                {"OrigImageFileName", sVariant(std::string("/photos/a.jpg"))},
                                {"AnimalName", sVariant(std::string("KM00001"))},
                                {"PatImageFileName", sVariant(std::string("KM00001_1.jpg"))},
                                {"Length", sVariant(12.5f)},
                                {"Neu", sVariant(std::string("x"))}});
    ASSERT_TRUE(c->AddToDB(*pattern));
    const std::string row = "/photos/a.jpg\tKM00001\tKM00001_1.jpg\t12.5\tx\n";
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tLength\tNeu\n" + row);
    // The same pattern twice gives two identical rows: nothing refuses a duplicate record.
    ASSERT_TRUE(c->AddToDB(*pattern));
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tLength\tNeu\n" + row + row);
    std::setlocale(LC_NUMERIC, previous.c_str());

    EXPECT_TRUE(app.Log.Has("message", "Line: __LookForAreas"));
    EXPECT_TRUE(app.Log.Has("message", "Column: Length - 12.5"));
    EXPECT_TRUE(app.Log.Has("message", "Storing record"));
    EXPECT_TRUE(app.Log.Has("message", "Saving table to file " + file));
    EXPECT_EQ(app.Log.All().find("Column: __"), std::string::npos);
}

TEST_F(FlatstoreTest, NamesTheFileCannotKeepAreRefusedAndOtherValuesGetBlanks)
{
    // A picture path with a space is an ordinary value and is kept as it is.
    const std::string table = std::string(NewTable) + "/photos/pic one.jpg\tKM1\tKM1_1.jpg\n";
    ConnectorPtr c = Open(table);
    // A column name, the picture's path or the animal's name with a TAB or
    // line break: written with a blank, it would stand for another name.
    const struct { const char* property; std::string value, refused; } cases[] = {
        {"OrigImageFileName", "/photos/pic\tone.jpg", "/photos/pic\tone.jpg"},
        {"AnimalName", "KM\t1", "KM\t1"},
        {"PatImageFileName", "KM2\n1.jpg", "KM2\n1.jpg"},
        {"Ort\tNeu", "Teich", "Ort\tNeu"},
        {"Ort\r", "Teich", "Ort\r"},
        {"Ort\nNeu", "Teich", "Ort\nNeu"},
    };
    // Each case refuses the whole record. AddToDB returns false, LastError quotes the offending
    // text, and the file stays as it was.
    for (const auto& k : cases) {
        auto pattern = PatternWith({{"OrigImageFileName", sVariant(std::string("/photos/b.jpg"))},
                                    {"AnimalName", sVariant(std::string("KM2"))},
                                    {k.property, sVariant(k.value)}});
        EXPECT_FALSE(c->AddToDB(*pattern)) << k.property;
        EXPECT_EQ(c->LastError(),
                  "The name '" + k.refused + "' holds a TAB or a line break, which the table file cannot keep!");
        EXPECT_EQ(bp::ReadFileBytes(file), table) << k.property;
    }
    // Neither the refused path nor the picture of any refused record reached the table.
    EXPECT_EQ(c->CanBeAnalyzed("/photos/pic\tone.jpg"), 0);
    EXPECT_EQ(c->CanBeAnalyzed("/photos/b.jpg"), 0);

    // Any other value is written with blanks, and a warning says so.
    auto pattern = PatternWith({{"OrigImageFileName", sVariant(std::string("a.jpg"))},
                                {"AnimalName", sVariant(std::string("KM2"))},
                                {"Ort", sVariant(std::string("Teich\r\nam\tWald"))}});
    ASSERT_TRUE(c->AddToDB(*pattern));
    // In an ordinary value, CR, LF and TAB each become one blank, so Teich\r\nam\tWald is written
    // as Teich, two blanks, am, a blank and Wald. The older row gains an empty Ort cell.
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tOrt\n"
                                       "/photos/pic one.jpg\tKM1\tKM1_1.jpg\t\n"
                                       "a.jpg\tKM2\t\tTeich  am Wald\n");
    // Exactly one warning, from the connector, reports the blanked value.
    int warnings = 0;
    for (const LogLine& line : app.Log.Lines)
        warnings += line.kind == "warning" && line.component == "Flatstore";
    EXPECT_EQ(warnings, 1);
}

TEST_F(FlatstoreTest, ACellEndingInAControlByteReadsBackWhole)
{
    ConnectorPtr c = Open(NewTable);
    // "Zone" is the last column, and "Musterdatei" the last filled one of b.jpg.
    auto a = PatternWith({{"OrigImageFileName", sVariant(std::string("a.jpg"))},
                          {"AnimalName", sVariant(std::string("KM1"))},
                          {"PatImageFileName", sVariant(std::string("KM1_1.jpg"))},
                          {"Zone", sVariant(std::string("Nord\x1a"))}});
    // Control bytes at the end of a cell, the very last cell or the last filled one, must not be
    // stripped as line-end padding when read back.
    auto b = PatternWith({{"OrigImageFileName", sVariant(std::string("b.jpg"))},
                          {"AnimalName", sVariant(std::string("KM2"))},
                          {"PatImageFileName", sVariant(std::string("KM2_1.jpg\x7f\x01"))}});
    ASSERT_TRUE(c->AddToDB(*a));
    ASSERT_TRUE(c->AddToDB(*b));
    const std::string saved = "Bildname\tTiername\tMusterdatei\tZone\n"
                              "a.jpg\tKM1\tKM1_1.jpg\tNord\x1a\n"
                              "b.jpg\tKM2\tKM2_1.jpg\x7f\x01\t\n";
    ASSERT_EQ(bp::ReadFileBytes(file), saved);

    // A new connector reads the saved file, and the trailing 0x7f 0x01 are still part of the cell.
    c = Library().NewConnector(&app);
    c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
    std::vector<cDBConnector::sPatternFile> list;
    c->GetAllPicsOfAnimal("KM2", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].PatternImageFile, "KM2_1.jpg\x7f\x01");
    ASSERT_TRUE(c->AddToDB(*Record("c.jpg", "KM3")));
    EXPECT_EQ(bp::ReadFileBytes(file), saved + "c.jpg\tKM3\tKM3_1.jpg\t\n");
}

TEST_F(FlatstoreTest, LookupsSeeWhatOthersWrite)
{
    ConnectorPtr c = Open(std::string(NewTable) + "/photos/a.jpg\tKM1\tKM1_1.jpg\n");
    // Picture lookup compares exactly: another case, a missing folder part or empty text all give
    // 0.
    const std::pair<const char*, int> cases[] = {
        {"/photos/a.jpg", 1}, {"/photos/A.jpg", 0}, {"a.jpg", 0}, {"/photos/b.jpg", 0}, {"", 0}};
    for (const auto& k : cases)
        EXPECT_EQ(c->CanBeAnalyzed(k.first), k.second) << k.first;

    // Another program appends a row.
    WriteFile(file, bp::ReadFileBytes(file) + "/photos/b.jpg\tKM2\tKM2_1.jpg\n");
    // The file grew, so its size alone changes the stamp, and this lookup reloads.
    EXPECT_EQ(c->CanBeAnalyzed("/photos/b.jpg"), 1);
    // A hand edit that keeps the size.
    ChangeBehindTheConnector(std::string(NewTable) + "/photos/a.jpg\tKM1\tKM1_1.jpg\n/photos/c.jpg\tKM2\tKM2_1.jpg\n");
    EXPECT_EQ(c->CanBeAnalyzed("/photos/b.jpg"), 0);
    EXPECT_EQ(c->CanBeAnalyzed("/photos/c.jpg"), 1);

    // The animal's pictures too.
    ChangeBehindTheConnector(bp::ReadFileBytes(file) + "/photos/d.jpg\tKM2\tKM2_2.jpg\n");
    EXPECT_EQ(c->GetNumPicsOfAnimal("KM2"), 2);
    // A plain append with no time shift. The size grows, so the list is read from the new file,
    // with the newest record last.
    WriteFile(file, bp::ReadFileBytes(file) + "/photos/e.jpg\tKM2\tKM2_3.jpg\n");
    std::vector<cDBConnector::sPatternFile> list;
    c->GetAllPicsOfAnimal("KM2", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].PictureFile, "/photos/e.jpg");
}

TEST_F(FlatstoreTest, UnnamedColumnsAndAByteOrderMarkSurviveSaves)
{
    // A spreadsheet's "UTF-8" export begins with a byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    // The byte-order mark stays at the start of the saved file, and the CRLF ending becomes LF.
    ConnectorPtr c = Open(bom + NewTable + "a.jpg\tKM1\tKM1_1.jpg\r\n");
    EXPECT_TRUE(c->CheckDatabaseFormat());
    ASSERT_TRUE(c->AddToDB(*Record("b.jpg", "KM2")));
    EXPECT_EQ(bp::ReadFileBytes(file), bom + NewTable + "a.jpg\tKM1\tKM1_1.jpg\nb.jpg\tKM2\tKM2_1.jpg\n");

    // An unnamed first column (and a header padded with TABs) is sorted
    // last: what is written must read back, and the next save keeps it.
    c = Open("\tBildname\tTiername\tMusterdatei\t\t\n1\ta.jpg\tKM1\tKM1_1.jpg\n");
    ASSERT_TRUE(c->AddToDB(*Record("b.jpg", "KM2")));
    // One unnamed column remains, written last with an empty name and keeping its cell 1. The
    // empty padding names at the header's end are not written.
    const std::string saved = "Bildname\tTiername\tMusterdatei\t\na.jpg\tKM1\tKM1_1.jpg\t1\nb.jpg\tKM2\tKM2_1.jpg\t\n";
    EXPECT_EQ(bp::ReadFileBytes(file), saved);
    c.reset();
    // A new connector reads the saved file back. The next save reproduces it byte for byte and
    // adds only the new row.
    c = Library().NewConnector(&app);
    c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
    EXPECT_EQ(c->GetNumPicsOfAnimal("KM1"), 1);
    ASSERT_TRUE(c->AddToDB(*Record("c.jpg", "KM3")));
    EXPECT_EQ(bp::ReadFileBytes(file), saved + "c.jpg\tKM3\tKM3_1.jpg\t\n");
}

TEST_F(FlatstoreTest, ATableReachedThroughALinkStaysLinked)
{
    const std::string real = dir + "/synced/animals.txt";
    std::filesystem::create_directories(dir + "/synced");
    WriteFile(real, std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\n");
    // The link's target is relative, so it resolves from the link's own folder.
    std::filesystem::create_symlink("synced/animals.txt", file);
    ConnectorPtr c = Library().NewConnector(&app);
    c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
    ASSERT_TRUE(c->AddToDB(*Record("b.jpg", "KM2")));
    ASSERT_TRUE(c->DeleteFromDB("a.jpg", "KM1"));
    // Saves went through the link into the real file, and the link itself is still a link.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(bp::ReadFileBytes(real), std::string(NewTable) + "b.jpg\tKM2\tKM2_1.jpg\n");
}

TEST_F(FlatstoreTest, ATableThatVanishesIsAnErrorAndTheRecordsStay)
{
    const std::string table = std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\n";
    ConnectorPtr c = Open(table);
    // The file is removed after connecting, while the table in memory still holds a.jpg.
    std::filesystem::remove(file);
    // No question (the host would fail the test), no new file: an error for every use.
    const std::string missing = "Datei " + file + " nicht gefunden!";
    EXPECT_EQ(ErrorOf([&] { c->CanBeAnalyzed("a.jpg"); }), missing);
    EXPECT_EQ(ErrorOf([&] { c->AddToDB(*Record("b.jpg", "KM2")); }), missing);
    EXPECT_EQ(ErrorOf([&] { c->DeleteFromDB("a.jpg", "KM1"); }), missing);
    EXPECT_EQ(ErrorOf([&] { c->GetNumPicsOfAnimal("KM1"); }), missing);
    std::vector<cDBConnector::sPatternFile> list;
    EXPECT_EQ(ErrorOf([&] { c->GetAllPicsOfAnimal("KM1", list); }), missing);
    EXPECT_TRUE(app.Questions.empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    // Back again (a synchronised folder caught up): work goes on.
    WriteFile(file, table);
    // The file that came back is read again, and lookups and changes work once more.
    EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 1);
    ASSERT_TRUE(c->AddToDB(*Record("b.jpg", "KM2")));
    EXPECT_EQ(bp::ReadFileBytes(file), table + "b.jpg\tKM2\tKM2_1.jpg\n");
}

TEST_F(FlatstoreTest, HandEditsSurviveTheConnectorsChanges)
{
    ConnectorPtr c = Open(std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\nb.jpg\tKM2\tKM2_1.jpg\n");
    ChangeBehindTheConnector("Bildname\tTiername\tMusterdatei\tNotiz\n"
                             "a.jpg\tKM1\tKM1_1.jpg\tvon Hand\nb.jpg\tKM2\tKM2_1.jpg\t\n");
    // The reload before the change picks up the hand-added Notiz column. The saved file is the
    // edited table plus the new row with an empty Notiz cell.
    ASSERT_TRUE(c->AddToDB(*Record("c.jpg", "KM3")));
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTiername\tMusterdatei\tNotiz\n"
                              "a.jpg\tKM1\tKM1_1.jpg\tvon Hand\nb.jpg\tKM2\tKM2_1.jpg\t\nc.jpg\tKM3\tKM3_1.jpg\t\n");

    // Another hand-appended row, d.jpg, must survive the delete, because the delete reloads first.
    ChangeBehindTheConnector(bp::ReadFileBytes(file) + "d.jpg\tKM4\t\tneu\n");
    EXPECT_FALSE(c->DeleteFromDB("A.jpg", "KM1"));  // exact comparison
    EXPECT_FALSE(c->DeleteFromDB("a.jpg", "KM2"));
    ASSERT_TRUE(c->DeleteFromDB("a.jpg", "KM1"));  // saved at once
    const std::string expected = "Bildname\tTiername\tMusterdatei\tNotiz\n"
                                 "b.jpg\tKM2\tKM2_1.jpg\t\nc.jpg\tKM3\tKM3_1.jpg\t\nd.jpg\tKM4\t\tneu\n";
    EXPECT_EQ(bp::ReadFileBytes(file), expected);

    // Ending the connector writes no table: everything is saved already.
    ChangeBehindTheConnector(expected + "e.jpg\tKM5\t\t\n");
    c.reset();
    // The connector's end left the last hand edit in place.
    EXPECT_EQ(bp::ReadFileBytes(file), expected + "e.jpg\tKM5\t\t\n");
}

TEST_F(FlatstoreTest, AnInvalidTableIsNeverOverwritten)
{
    // A record with one cell more than the header names makes the file invalid.
    const std::string bad = std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\textra\n";
    const std::string invalid =
        "The table file " + file + " has an invalid format.More columns were found than specified in the header!";

    // At connect.
    WriteFile(file, bad);
    ConnectorPtr c = Library().NewConnector(&app);
    EXPECT_EQ(ErrorOf([&] { c->Connect(file, cDBConnector::DBTYPE_MSACCESS); }), invalid);
    // After the failed load nothing may be saved, so a change throws instead of writing the empty
    // table.
    EXPECT_ANY_THROW(c->AddToDB(*Record("b.jpg", "KM2")));
    c.reset();
    EXPECT_EQ(bp::ReadFileBytes(file), bad);

    // On a reload: the table read before is not saved over the file either.
    c = Open(NewTable);
    // This reload fails. The table read earlier stays in memory but must never be written over the
    // file.
    ChangeBehindTheConnector(bad);
    EXPECT_EQ(ErrorOf([&] { c->CanBeAnalyzed("a.jpg"); }), invalid);
    EXPECT_EQ(ErrorOf([&] { c->AddToDB(*Record("b.jpg", "KM2")); }), invalid);
    EXPECT_EQ(ErrorOf([&] { c->DeleteFromDB("a.jpg", "KM1"); }), invalid);
    c.reset();
    EXPECT_EQ(bp::ReadFileBytes(file), bad);

    // Once the file is mended, the connector works on it again.
    c = Open(NewTable);
    ChangeBehindTheConnector(bad);
    EXPECT_ANY_THROW(c->CanBeAnalyzed("a.jpg"));
    // Once the file is valid again, the next lookup loads it, and the connector works on it
    // normally.
    ChangeBehindTheConnector(std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\n");
    EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 1);
}

TEST_F(FlatstoreTest, AFailedSaveKeepsTheOldTableAndIsReported)
{
    const std::string before = std::string(NewTable) + "a.jpg\tKM1\tKM1_1.jpg\n";
    const std::string failure = "File " + file + " cannot be opened for writing!";

    // A folder the connector may not write to (root may write anywhere).
    if (geteuid() != 0) {
        ConnectorPtr c = Open(before);
        // Without write permission on the folder the save fails. The old file stays, and the
        // record is not in the table either, because the changed copy is taken only after it was
        // saved.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const std::string error = ErrorOf([&] { c->AddToDB(*Record("b.jpg", "KM2")); });
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        EXPECT_EQ(error.rfind(failure, 0), 0u) << error;
        EXPECT_EQ(bp::ReadFileBytes(file), before);
        EXPECT_EQ(c->GetNumPicsOfAnimal("KM2"), 0);

        // A table the user made read-only is not replaced.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        const std::string readOnly = ErrorOf([&] { c->AddToDB(*Record("b.jpg", "KM2")); });
        EXPECT_EQ(readOnly.rfind(failure, 0), 0u) << readOnly;
        EXPECT_EQ(bp::ReadFileBytes(file), before);
        // The permissions are unchanged too: the read-only file was not swapped for a writable
        // one.
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // A disk that runs full: here a file-size limit, which binds root too.
    ConnectorPtr c = Open(before);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // The limit is four bytes beyond the current file, less than the 20-byte row being added, so
    // the write runs past it.
    small.rlim_cur = before.size() + 4;
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail with an error instead of
    // ending the process.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string error = ErrorOf([&] { c->AddToDB(*Record("b.jpg", "KM2")); });
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(error.rfind(failure, 0), 0u) << error;
    EXPECT_EQ(bp::ReadFileBytes(file), before);
    EXPECT_EQ(c->GetNumPicsOfAnimal("KM2"), 0);
    EXPECT_EQ(c->CanBeAnalyzed("b.jpg"), 0);
    // Only the table file remains in the folder, so the failed save left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(FlatstoreTest, KeyColumnsComeFromTheModuleSettingsAndGoBack)
{
    {
        ConnectorPtr c = Library().NewConnector(&app);
        app.Answers = {true};
        // Agreeing creates the file. When the block ends, the connector's end writes the default
        // key names into the module settings.
        c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
    }
    EXPECT_EQ(app.Settings.Module["Database/colPicture"], "Bildname");
    EXPECT_EQ(app.Settings.Module["Database/colAnimal"], "Tiername");
    EXPECT_EQ(app.Settings.Module["Database/colPatImg"], "Musterdatei");

    // Settings in place before the connector is made decide the key columns it uses.
    app.Settings.Module["Database/colPicture"] = "Foto";
    app.Settings.Module["Database/colAnimal"] = "Tier";
    app.Settings.Module["Database/colPatImg"] = "Muster";
    // Columns are found by name, not by position, so a reordered header still works.
    ConnectorPtr c = Open("Muster\tTier\tFoto\nm.jpg\tKM1\ta.jpg\n");
    EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 1);
    EXPECT_EQ(c->GetNumPicsOfAnimal("KM1"), 1);

    // A table without the configured columns is reported by name.
    c = Open(NewTable);
    EXPECT_EQ(ErrorOf([&] { c->CheckDatabaseFormat(); }), "Column 'Foto' is not contained within the external database!");
    EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 0);  // no records: no column needed
    c = Open(std::string(NewTable) + "a.jpg\tKM1\t\n");
    // With a record present, the lookup needs the picture column and throws because the header
    // lacks Foto.
    EXPECT_EQ(ErrorOf([&] { c->CanBeAnalyzed("a.jpg"); }), "Column with name Foto does not exist!");
}

int main(int argc, char** argv)
{
    // Runs the tests inside a wx application whose test app records questions, answers, log lines
    // and settings.
    return RunWxTests(argc, argv, new TestApp());
}
