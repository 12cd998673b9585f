// The statements on the animal table, once on an SQLite file and once on a
// PostgreSQL server: rows found by the picture's file name ignoring case and
// folders, values stored verbatim whatever they hold, names checked against
// the table, and no transaction left open.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimalTable.h"
#include "ConnectorHost.h"
#include "Odbc.h"
#include "test_databases.h"

namespace {

// The names MakeAnimalTable creates: the table "animals" and its picture, animal and pattern-image
// columns. Tests copy it and change one name to try wrong names.
const TableNames Default = {"animals", "Bildname", "Tiername", "Musterdatei"};

// Each test runs once for each string given at INSTANTIATE_TEST_SUITE_P, "SQLite" or "PostgreSQL",
// and reads it with GetParam.
class Statements : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // SQLite gets an object of its own for each test, kept alive in sqlite, so every test
        // works on a fresh file. PostgreSQL is one shared server, so database only borrows it.
        if (GetParam() == "SQLite") {
            sqlite = SqliteDatabase();
            database = sqlite.get();
        } else {
            database = &PostgresDatabase();
        }
        // The string is fetched once and kept. For SQLite each ConnectionString call makes a new
        // file, so Other must reuse this text to reach the same database.
        connection = database->ConnectionString();
        // Only a server that is not installed skips. Any other empty string fails the test at the
        // next assertion, with the reason in Why.
        if (connection.empty() && database->Missing)
            GTEST_SKIP() << database->Name() << " skipped: " << database->Why;
        ASSERT_FALSE(connection.empty()) << database->Name() << ": " << database->Why;
        db = std::make_unique<OdbcConnection>(connection);
    }

    // A second program on the same database.
    std::unique_ptr<OdbcConnection> Other() { return std::make_unique<OdbcConnection>(connection); }

    // Turns name/value pairs into the property map that Add takes.
    static Properties::Map Record(const std::vector<std::pair<std::string, sVariant>>& values)
    {
        Properties p;
        for (const auto& v : values)
            p.Set(v.first, v.second);
        return p.GetMap();
    }

    std::unique_ptr<TestDatabase> sqlite;
    TestDatabase* database = nullptr;
    std::string connection;
    std::unique_ptr<OdbcConnection> db;
    // Out parameter of Add and Delete that receives their error text.
    std::string lastError;
};

}  // namespace

TEST_P(Statements, AddToDBUpdatesEveryRowOfThePicture)
{
    // Rows 1 and 3 name the same picture in different case. The trailing "|" of row 3 leaves its
    // animal NULL, like row 1.
    MakeAnimalTable(*db, {"1|IMG_1.JPG|NULL", "2|other.jpg|NULL", "3|img_1.jpg|"});
    // Folders are cut at both "\\" and "/", leaving "Img_1.jpg", which must match rows 1 and 3 but
    // not row 2. "__LookForAreas" has no column, yet Add succeeds, so that key is not written.
    auto record = Record({{"OrigImageFileName", sVariant(std::string("C:\\photos/2024\\Img_1.jpg"))},
                          {"AnimalName", sVariant(std::string("KM00001"))},
                          {"PatImageFileName", sVariant(std::string("KM00001_1.jpg"))},
                          {"Length", sVariant(12.5f)},
                          {"__LookForAreas", sVariant(1)}});
    ASSERT_TRUE(animaltable::Add(*db, Default, record, lastError));
    EXPECT_EQ(lastError, "");

    auto other = Other();
    // The values are read through a second connection, so they count only once Add has committed
    // them. The float 12.5 comes back as the text "12.5".
    EXPECT_EQ(ColumnValues(*other, "Tiername"), (std::vector<std::string>{"KM00001", "NULL", "KM00001"}));
    EXPECT_EQ(ColumnValues(*other, "Musterdatei"), (std::vector<std::string>{"KM00001_1.jpg", "NULL", "KM00001_1.jpg"}));
    EXPECT_EQ(ColumnValues(*other, "Length"), (std::vector<std::string>{"12.5", "NULL", "12.5"}));

    // No row of the picture: false, and the statement with its values in the error.
    auto missing = Record({{"OrigImageFileName", sVariant(std::string("/photos/no'ne?.jpg"))},
                           {"AnimalName", sVariant(std::string("KM00002"))},
                           {"Length", sVariant(3)}});
    EXPECT_FALSE(animaltable::Add(*db, Default, missing, lastError));
    // In the expected text the folders are dropped, the quote in the file name is doubled,
    // AnimalName goes to the animal column and the integer 3 is unquoted. No pattern-image column
    // appears, because the record has none.
    EXPECT_EQ(lastError, "Picture was not added to database!\nUsed queryString:\n"
                         "UPDATE \"animals\" SET \"Tiername\"='KM00002', \"Length\"=3 "
                         "WHERE \"Bildname\" IN ('no''ne?.jpg')"
                         "\nNo lines were changed.");
    // A failure is kept until the next one.
    EXPECT_TRUE(animaltable::Add(*db, Default, record, lastError));
    EXPECT_NE(lastError, "");
}

TEST_P(Statements, NamesTheTableLacksAreRefusedAndNothingStaysPending)
{
    MakeAnimalTable(*db, {"1|a.jpg|NULL"});
    auto record = Record({{"OrigImageFileName", sVariant(std::string("a.jpg"))},
                          {"AnimalName", sVariant(std::string("KM00001"))},
                          {"Gewicht\" = 'x'; --", sVariant(3)}});
    // The odd key is a name the table lacks. The refusal must quote it verbatim instead of running
    // it as SQL.
    EXPECT_EQ(ErrorOf([&] { animaltable::Add(*db, Default, record, lastError); }),
              "The table does not contain the column Gewicht\" = 'x'; --");
    auto onlyPicture = Record({{"OrigImageFileName", sVariant(std::string("a.jpg"))}, {"__x", sVariant(1)}});
    // A record with nothing to write but the picture and a "__" key must throw as well.
    EXPECT_ANY_THROW(animaltable::Add(*db, Default, onlyPicture, lastError));

    // Another program writes the row at once: nothing of ours is pending.
    auto other = Other();
    {
        OdbcStatement s(*other, "UPDATE \"animals\" SET \"Tiername\"='KM9' WHERE \"id\"=1");
        s.Execute();
    }
    other->Commit();
    // db reading "KM9" shows that it sees the other connection's commit.
    EXPECT_EQ(ColumnValues(*db, "Tiername"), std::vector<std::string>{"KM9"});

    // A table name is quoted, never spliced.
    TableNames evil = Default;
    // The quotes inside this table name would end the identifier if it were spliced in unquoted.
    evil.Table = "animals\"; DROP TABLE \"animals";
    const std::string error = ErrorOf([&] { animaltable::CheckFormat(*db, evil); });
    // Only the start of the message is fixed; the driver's own text follows "SQL message:".
    EXPECT_EQ(error.rfind("Could not get the contents of table 'animals\"; DROP TABLE \"animals'. Make sure the "
                          "table exists in the database.\n\nSQL message:\n", 0),
              0u)
        << error;
    // The one row still present shows that the DROP TABLE inside the name never ran.
    EXPECT_EQ(ColumnValues(*db, "id").size(), 1u);
}

TEST_P(Statements, AFailedCommitLeavesNothingPending)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "a read that is never ended blocks commits only in SQLite";
    MakeAnimalTable(*db, {"1|a.jpg|NULL", "2|b.jpg|NULL"});
    // Another program reads and never ends its transaction: our commit
    // fails with "database is locked" once the driver's timeout is over.
    auto reader = Other();
    {
        // The reader fetches every row but neither commits nor rolls back, so its read stays open
        // on the file.
        OdbcStatement read(*reader, "SELECT * FROM \"animals\"");
        read.Execute();
        while (read.Fetch()) {
        }
    }
    const auto a = Record({{"OrigImageFileName", sVariant(std::string("a.jpg"))},
                           {"AnimalName", sVariant(std::string("KM1"))}});
    // The Timeout in the SQLite connection string bounds how long Add waits before the driver
    // reports the lock.
    const std::string error = ErrorOf([&] { animaltable::Add(*db, Default, a, lastError); });
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // Ends the reader's transaction, so the next commit can go through.
    reader->Rollback();

    // The next change commits only itself.
    const auto b = Record({{"OrigImageFileName", sVariant(std::string("b.jpg"))},
                           {"AnimalName", sVariant(std::string("KM2"))}});
    ASSERT_TRUE(animaltable::Add(*db, Default, b, lastError));
    // Row 1 is still NULL, which shows that the failed update for a.jpg was not carried into b's
    // commit.
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"), (std::vector<std::string>{"NULL", "KM2"}));
}

TEST_P(Statements, ValuesAreStoredVerbatim)
{
    // Quotes in the picture, the animal and a free column value must survive both statement
    // building and matching.
    MakeAnimalTable(*db, {"1|O'Brien.jpg|NULL", "2|b.jpg|NULL"});
    auto record = Record({{"OrigImageFileName", sVariant(std::string("/photos/O'Brien.jpg"))},
                          {"AnimalName", sVariant(std::string("KM'1"))},
                          {"Ort", sVariant(std::string("a'); DROP TABLE animals;--"))}});
    ASSERT_TRUE(animaltable::Add(*db, Default, record, lastError));
    EXPECT_EQ(ColumnValues(*db, "Tiername"), (std::vector<std::string>{"KM'1", "NULL"}));
    EXPECT_EQ(ColumnValues(*db, "Ort"), (std::vector<std::string>{"a'); DROP TABLE animals;--", "NULL"}));
    EXPECT_EQ(animaltable::CountOfAnimal(*db, Default, "KM'1"), 1);
    // 1 because every row of that picture now has an animal; CanBeAnalyzedAndTheAnimalsPictures
    // spells out the three answers.
    EXPECT_EQ(animaltable::State(*db, Default, "O'Brien.jpg"), 1);
    // A backslash folder, an upper-case picture and a lower-case animal still match. Delete sets
    // the animal to an empty string, not NULL.
    ASSERT_TRUE(animaltable::Delete(*db, Default, "x\\O'BRIEN.jpg", "km'1", lastError));
    EXPECT_EQ(ColumnValues(*db, "Tiername"), (std::vector<std::string>{"", "NULL"}));
}

TEST_P(Statements, DeleteClearsTheAnimalIgnoringCase)
{
    // Rows 1 and 2 are the same picture and animal in different case. Row 3 has another animal and
    // row 4 another picture, and both must stay.
    MakeAnimalTable(*db, {"1|a.jpg|KM1|p1.jpg", "2|A.JPG|km1|p2.jpg", "3|a.jpg|KM2|p3.jpg", "4|b.jpg|KM1|p4.jpg"});
    EXPECT_FALSE(animaltable::Delete(*db, Default, "/photos/c.jpg", "KM1", lastError));
    // The expected statement matches both names through IN lists rather than a case-folding
    // function, and reports that no lines were affected.
    EXPECT_EQ(lastError, "Picture was not deleted from external database!\nUsed query string:\n"
                         "UPDATE \"animals\" SET \"Tiername\"='' WHERE \"Bildname\" IN ('c.jpg') AND "
                         "\"Tiername\" IN ('KM1', 'km1')\nNo lines were affected!");
    ASSERT_TRUE(animaltable::Delete(*db, Default, "C:\\photos\\A.jpg", "Km1", lastError));
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"), (std::vector<std::string>{"", "", "KM2", "KM1"}));
    // 0 because row 1 of a.jpg now has an empty animal.
    EXPECT_EQ(animaltable::State(*db, Default, "a.jpg"), 0);
}

TEST_P(Statements, CaseIsIgnoredForEveryLetter)
{
    // Row 2's trailing "|" gives it a NULL animal too.
    MakeAnimalTable(*db,
                    {"1|\xC3\x84rger.jpg|NULL", "2|\xC3\xA4RGER.JPG|", "3|arger.jpg|NULL", "4|\xCE\xA3\xCE\xB1.jpg|NULL"});
    // With the "C" collation the server cannot fold these letters, so matching has to work without
    // its help.
    if (GetParam() == "PostgreSQL") {
        // A server whose collation knows ASCII letters only.
        for (const char* column : {"Bildname", "Tiername"}) {
            OdbcStatement alter(*db, std::string("ALTER TABLE \"animals\" ALTER COLUMN \"") + column +
                                         "\" TYPE VARCHAR(200) COLLATE \"C\"");
            alter.Execute();
        }
        db->Commit();
    }
    // "ärger.jpg", and a Greek name.
    EXPECT_EQ(animaltable::State(*db, Default, "/photos/\xC3\xA4rger.jpg"), 0);
    auto record = Record({{"OrigImageFileName", sVariant(std::string("C:\\photos\\\xC3\xA4rger.jpg"))},
                          {"AnimalName", sVariant(std::string("Kr\xC3\xB6te1"))}});
    ASSERT_TRUE(animaltable::Add(*db, Default, record, lastError)) << lastError;
    // Rows 1 and 2 differ only in case and both get the animal. Row 3 has a plain a and stays
    // NULL.
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"),
              (std::vector<std::string>{"Kr\xC3\xB6te1", "Kr\xC3\xB6te1", "NULL", "NULL"}));
    EXPECT_EQ(animaltable::State(*db, Default, "\xC3\x84RGER.jpg"), 1);
    // The Greek name in another case finds row 4, whose animal is NULL, so the answer is 0.
    EXPECT_EQ(animaltable::State(*db, Default, "\xCF\x83\xCE\x91.JPG"), 0);
    // No row has this name, so the answer is 2.
    EXPECT_EQ(animaltable::State(*db, Default, "\xC3\xA5rger.jpg"), 2);  // another letter
    // The animal given in upper case still clears both rows.
    ASSERT_TRUE(animaltable::Delete(*db, Default, "\xC3\xA4rger.jpg", "KR\xC3\x96TE1", lastError));
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"), (std::vector<std::string>{"", "", "NULL", "NULL"}));
}

TEST_P(Statements, ALetterIsLowerCasedOnItsOwnAndNeverBecomesTwo)
{
    // "Maße.jpg" is not "MASSE.jpg", and the ligature "ﬁsh.jpg" is not "fish.jpg".
    const std::string masse = "Ma\xC3\x9F" "e.jpg", fiLigature = "\xEF\xAC\x81sh.jpg";
    // Row 2's trailing "|" leaves MASSE.jpg without an animal.
    MakeAnimalTable(*db, {"1|" + masse + "|KM6", "2|MASSE.jpg|", "3|" + fiLigature + "|KM7", "4|fish.jpg|KM7",
                          "5|\xC3\x84RGER.jpg|KM8"});
    // Each pair is a file name and the State it must give. "masse.jpg" gives 0 because it hits
    // only row 2, which has no animal. "FISH.jpg" gives 1 because it hits only row 4.
    const std::pair<std::string, int> cases[] = {
        {"/photos/ma\xC3\x9F" "e.JPG", 1},
        {"MA\xE1\xBA\x9E" "E.jpg", 1},  // the capital sharp s lower-cases to ß
        {"masse.jpg", 0},
        {"FISH.jpg", 1},
        {fiLigature, 1},
        {"\xC3\xA4rger.jpg", 1},
        {"arger.jpg", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(animaltable::State(*db, Default, c.first), c.second) << c.first;

    auto record = Record({{"OrigImageFileName", sVariant(std::string("/photos/Masse.jpg"))},
                          {"AnimalName", sVariant(std::string("KM9"))}});
    ASSERT_TRUE(animaltable::Add(*db, Default, record, lastError)) << lastError;
    // Masse.jpg updates only row 2; row 1 keeps KM6.
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"), (std::vector<std::string>{"KM6", "KM9", "KM7", "KM7", "KM8"}));
    ASSERT_TRUE(animaltable::Delete(*db, Default, "fish.jpg", "KM7", lastError));
    ASSERT_TRUE(animaltable::Delete(*db, Default, "\xC3\xA4rger.jpg", "km8", lastError));
    // Deleting fish.jpg clears row 4 but leaves the ligature in row 3.
    EXPECT_EQ(ColumnValues(*Other(), "Tiername"), (std::vector<std::string>{"KM6", "KM9", "KM7", "", ""}));
}

TEST_P(Statements, CanBeAnalyzedAndTheAnimalsPictures)
{
    // Row 1 has an empty animal and row 2 a NULL one. half.jpg has one row with an animal and one
    // without. Row 6 has a NULL picture.
    MakeAnimalTable(*db, {"1|empty.jpg||p", "2|null.jpg|NULL|p", "3|done.jpg|KM1|KM1_1.jpg",
                          "4|half.jpg|KM2|x", "5|half.jpg||y", "6|NULL|KM1|NULL", "7|c.jpg|KM1|KM1_3.jpg"});
    // The answer is 0 when some row of the picture lacks an animal, 1 when all rows have one, and
    // 2 when no row exists. An empty name finds no row.
    const std::pair<const char*, int> cases[] = {
        {"empty.jpg", 0},           {"C:\\photos\\null.jpg", 0}, {"/photos/DONE.JPG", 1}, {"x/y\\done.jpg", 1},
        {"half.jpg", 0},            {"new.jpg", 2},              {"", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(animaltable::State(*db, Default, c.first), c.second) << c.first;

    // Rows 3, 6 and 7 count, including row 6, which has no picture.
    EXPECT_EQ(animaltable::CountOfAnimal(*db, Default, "KM1"), 3);
    EXPECT_EQ(animaltable::CountOfAnimal(*db, Default, "KM3"), 0);
    // PicsOfAnimal appends in id order and keeps what the list already holds. Row 6's NULL picture
    // and pattern come back as empty strings.
    std::vector<cDBConnector::sPatternFile> list = {{"kept", "kept"}};
    animaltable::PicsOfAnimal(*db, Default, "KM1", list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].PictureFile, "kept");
    EXPECT_EQ(list[1].PictureFile, "done.jpg");
    EXPECT_EQ(list[1].PatternImageFile, "KM1_1.jpg");
    EXPECT_EQ(list[2].PictureFile, "");
    EXPECT_EQ(list[2].PatternImageFile, "");
    EXPECT_EQ(list[3].PictureFile, "c.jpg");
}

TEST_P(Statements, CheckFormatNamesWhatIsMissing)
{
    MakeAnimalTable(*db, {});
    EXPECT_NO_THROW(animaltable::CheckFormat(*db, Default));
    TableNames names = Default;
    names.Animal = "Tier";
    EXPECT_EQ(ErrorOf([&] { animaltable::CheckFormat(*db, names); }), "The table does not contain the column Tier");
    names = Default;
    names.PatImage = "musterdatei";  // the lookups would find it; the check wants the exact name
    EXPECT_EQ(ErrorOf([&] { animaltable::CheckFormat(*db, names); }),
              "The table does not contain the column musterdatei");
    // The count accepts the lower-case column name without throwing; the empty table gives 0.
    EXPECT_EQ(animaltable::CountOfAnimal(*db, names, "KM1"), 0);
    names = Default;
    names.Table = "tiere";
    const std::string error = ErrorOf([&] { animaltable::CheckFormat(*db, names); });
    // After the fixed text, the driver's message begins with "[".
    EXPECT_EQ(error.rfind("Could not get the contents of table 'tiere'. Make sure the table exists in the database."
                          "\n\nSQL message:\n[", 0),
              0u)
        << error;
}

// The lambda names each instance after its parameter, so test names end in SQLite or PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Databases, Statements, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(Odbc, PasswordsAreMaskedInConnectionTexts)
{
    // The keys Pwd and PASSWORD match in any case. A braced value is masked whole, including its
    // ";". "NoPwd" and "SPWD" are other keys and stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"Driver=X;Uid=a;Pwd=secret;Port=1", "Driver=X;Uid=a;Pwd=***;Port=1"},
        {"PASSWORD={se;cret};x=1", "PASSWORD=***;x=1"},
        {"pwd=abc", "pwd=***"},
        {"NoPwd here; SPWD=1", "NoPwd here; SPWD=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskPasswords(c.first), c.second) << c.first;

    // A failed connect carries the driver's text, never the password.
    try {
        // The test expects no server on loopback port 1, so the constructor must throw.
        OdbcConnection bad("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=u;Pwd=secret77;"
                           "CommLog=0;Debug=0;");
        FAIL() << "connected";
    } catch (const OdbcError& e) {
        // The error must carry some text, yet never the password.
        EXPECT_EQ(std::string(e.what()).find("secret77"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()), "");
    }
}
