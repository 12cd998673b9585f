// Sqlbridge.so as a host loads it, on SQLite files made by the test: the
// settings, the checks of Connect, the life cycle and what reaches the log.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectorHost.h"
#include "Odbc.h"
#include "StomachPattern.h"
#include "test_databases.h"

namespace {

const ConnectorLibrary& Library()
{
    return LoadedConnector("Sqlbridge.so");
}

class Sqlbridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test app is shared between tests, so it is reset, and the module settings are filled
        // with the default names before each connector is made.
        app.Reset();
        app.Settings.Module = AnimalTableSettings();
        dir = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        file = MakeDatabase("animals.sqlite", {"1|a.jpg|NULL", "2|b.jpg|KM1|KM1_1.jpg"});
    }

    std::string MakeDatabase(const std::string& name, const std::vector<std::string>& rows)
    {
        const std::string path = dir + "/" + name;
        // This connection lacks NoCreat=1, so the driver creates the file.
        OdbcConnection db("Driver=SQLite3;Database=" + path + ";");
        MakeAnimalTable(db, rows);
        return path;
    }

    ConnectorPtr Connected(const std::string& path)
    {
        ConnectorPtr c = Library().NewConnector(&app);
        c->Connect(path, cDBConnector::DBTYPE_MSACCESS);
        return c;
    }

    static std::unique_ptr<cStomachPattern> Record(const std::string& picture, const std::string& animal)
    {
        return PatternWith({{"OrigImageFileName", sVariant(picture)}, {"AnimalName", sVariant(animal)}});
    }

    int LogCount(const std::string& text) const
    {
        int n = 0;
        // Counts exact text matches only.
        for (const LogLine& line : app.Log.Lines)
            n += line.text == text;
        return n;
    }

    TestApp& app = TheTestApp();
    std::string dir;
    std::string file;
};

}  // namespace

TEST_F(Sqlbridge, DescribesItselfAndNeedsItsSettings)
{
    EXPECT_NE(Library().Symbol("GetDBConnector"), nullptr);
    ConnectorPtr c = Library().NewConnector(&app);
    EXPECT_EQ(c->GetName(), "Sqlbridge");
    EXPECT_EQ(c->GetVersion(), "v1.0");
    EXPECT_EQ(c->GetFileName(), "Sqlbridge.dll");
    EXPECT_EQ(c->getDefaultExtension(), "mdb");
    EXPECT_EQ(c->LastError(), "");
    EXPECT_EQ(c->GetDescription().rfind("DBConnector for Bellyprint that supports MS Access.\n", 0), 0u);

    app.Settings.Module.erase("Database/colAnimal");
    // The missing key makes the constructor throw the settings' own message.
    EXPECT_EQ(ErrorOf([&] { Library().NewConnector(&app); }), "Element Database/colAnimal not found");
}

TEST_F(Sqlbridge, ConnectRefusesWhatIsNoDatabaseFile)
{
    ConnectorPtr c = Connected(file);
    EXPECT_EQ(c->GetDBFile(), file);
    EXPECT_TRUE(c->CheckDatabaseFormat());
    EXPECT_EQ(LogCount("Attempt to connect to: " + file), 1);
    EXPECT_EQ(LogCount("Database connection established!"), 67);
    // The steps of the connect, in order.
    std::vector<std::string> steps;
    // Connection messages repeat, so they are left out, which leaves only the steps of the connect
    // in their order.
    for (const LogLine& line : app.Log.Lines)
        if (line.kind == "message" && line.component == "" && line.text != "Database connection established!")
            steps.push_back(line.text);
    EXPECT_EQ(steps, (std::vector<std::string>{"Attempt to connect to: " + file,
                                               "Connection String: Driver=SQLite3;Database=" + file +
                                                   ";NoCreat=1;Timeout=10000;",
                                               "Conversion to WideString"}));

    const std::string dbType = "DBConnector: Only MS Access databases are supported at this time";
    const std::string noFile = "DBConnector: No database file specified!";
    const std::string badExt = "DBConnector: The database file is not a valid MS Access file!";
    // Each of these fails a check before the old connection is closed, so the loop also checks
    // that the connector still works on the first file.
    const std::pair<std::string, std::string> refused[] = {
        {"", noFile},
        {dir + "/animals.MDB", badExt},
        {dir + "/animals.accdb", badExt},
        {dir + "/animals", badExt},
        {dir + "/folder.db/animals", badExt},
        {dir + "/a;Driver=x.db", "DBConnector: The database file name " + dir +
                                     "/a;Driver=x.db must not contain ';', '{' or '}'!"},
        {dir + "/{a}.sqlite", "DBConnector: The database file name " + dir +
                                  "/{a}.sqlite must not contain ';', '{' or '}'!"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(ErrorOf([&] { c->Connect(r.first, cDBConnector::DBTYPE_MSACCESS); }), r.second) << r.first;
        EXPECT_EQ(c->GetDBFile(), file);
        EXPECT_EQ(c->CanBeAnalyzed("a.jpg"), 0) << "these checks leave the connection alone";
    }
    // An unsupported type is refused even with an empty file name, because the type is checked
    // first.
    EXPECT_EQ(ErrorOf([&] { c->Connect("", static_cast<cDBConnector::DBTYPE>(1)); }), dbType);

    // A real MS Access file cannot be read here.
    const std::string access = dir + "/old.mdb";
    // Writes 20 bytes, one more than Connect reads with Head, so the content check is what refuses
    // this file and not its extension.
    WriteFile(access, std::string("\0\1\0\0Standard Jet DB\0", 20));
    EXPECT_EQ(ErrorOf([&] { c->Connect(access, cDBConnector::DBTYPE_MSACCESS); }),
              "DBConnector: " + access +
                  " is an MS Access database, which cannot be opened on this system. Please convert it to an SQLite "
                  "database.");

    // Files of every accepted extension connect.
    for (const char* name : {"x.mdb", "x.sqlite3", "x.db"}) {
        // "x.mdb" is an SQLite file here, so it connects: the extension alone does not mark a file
        // as MS Access.
        const std::string other = MakeDatabase(name, {});
        c->Connect(other, cDBConnector::DBTYPE_MSACCESS);
        EXPECT_EQ(c->GetDBFile(), other);
    }
}

TEST_F(Sqlbridge, AFailedConnectLeavesTheConnectorNotConnected)
{
    ConnectorPtr c = Connected(file);
    const std::string missing = dir + "/missing/animals.mdb";
    // The folder does not exist, so the driver fails and Connect rethrows its message after
    // logging it.
    const std::string error = ErrorOf([&] { c->Connect(missing, cDBConnector::DBTYPE_MSACCESS); });
    EXPECT_NE(error, "(no error)");
    EXPECT_TRUE(app.Log.Has("message", error));
    EXPECT_EQ(c->GetDBFile(), file);
    // NoCreat=1 keeps the driver from creating anything, neither the folder nor, below, a missing
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    // A missing file in an existing folder is not made either.
    EXPECT_NE(ErrorOf([&] { c->Connect(dir + "/new.sqlite", cDBConnector::DBTYPE_MSACCESS); }), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.sqlite"));

    const std::string notConnected = "DBConnector: Not connected to a database!";
    std::vector<cDBConnector::sPatternFile> list;
    // The failed connect reset the connection, so every data call now throws the same error.
    EXPECT_EQ(ErrorOf([&] { c->CanBeAnalyzed("a.jpg"); }), notConnected);
    EXPECT_EQ(ErrorOf([&] { c->AddToDB(*Record("a.jpg", "KM1")); }), notConnected);
    EXPECT_EQ(ErrorOf([&] { c->DeleteFromDB("a.jpg", "KM1"); }), notConnected);
    EXPECT_EQ(ErrorOf([&] { c->GetNumPicsOfAnimal("KM1"); }), notConnected);
    EXPECT_EQ(ErrorOf([&] { c->GetAllPicsOfAnimal("KM1", list); }), notConnected);
    EXPECT_EQ(ErrorOf([&] { c->CheckDatabaseFormat(); }), notConnected);

    // Never connected: the same, and it ends cleanly.
    ConnectorPtr fresh = Library().NewConnector(&app);
    EXPECT_EQ(ErrorOf([&] { fresh->CanBeAnalyzed("a.jpg"); }), notConnected);
}

TEST_F(Sqlbridge, AReaderLeftOpenDoesNotBlockAWriter)
{
    // Two connectors on one file, as two hosts would hold it.
    ConnectorPtr lineup = Connected(file);
    ConnectorPtr workbench = Connected(file);
    // The reads by lineup must leave no lock, or the writes by workbench below would wait and
    // fail.
    EXPECT_EQ(lineup->CanBeAnalyzed("/photos/a.jpg"), 0);
    EXPECT_EQ(lineup->GetNumPicsOfAnimal("KM1"), 1);
    std::vector<cDBConnector::sPatternFile> list;
    lineup->GetAllPicsOfAnimal("KM1", list);
    EXPECT_TRUE(lineup->CheckDatabaseFormat());

    ASSERT_TRUE(workbench->AddToDB(*Record("/photos/a.jpg", "KM2")));
    // The change committed by workbench is seen by the other connection.
    EXPECT_EQ(lineup->CanBeAnalyzed("/photos/a.jpg"), 1);
    // Picture and animal are matched without regard to case, so "A.JPG" and "km2" find the row
    // added above.
    ASSERT_TRUE(workbench->DeleteFromDB("/photos/A.JPG", "km2"));
    EXPECT_EQ(lineup->CanBeAnalyzed("/photos/a.jpg"), 0);
    // Returns false for a picture the table lacks, and explains why in LastError.
    EXPECT_FALSE(workbench->AddToDB(*Record("/photos/z.jpg", "KM3")));
    EXPECT_EQ(workbench->LastError().rfind("Picture was not added to database!\n", 0), 0u);
}

TEST_F(Sqlbridge, TheEndCommitsAndHandsTheNamesBack)
{
    {
        ConnectorPtr c = Connected(file);
        // Leaving the block destroys the connector, which commits this change and writes the names
        // back.
        ASSERT_TRUE(c->AddToDB(*Record("b.jpg", "KM7")));
    }
    for (const char* key : {"Database/Table", "Database/colPicture", "Database/colAnimal", "Database/colPatImg"})
        EXPECT_EQ(app.Settings.Module.count(key), 1u) << key;
    OdbcConnection db("Driver=SQLite3;Database=" + file + ";");
    // Row b.jpg had animal KM1; the add replaced it with KM7, and row a.jpg keeps NULL.
    EXPECT_EQ(ColumnValues(db, "Tiername"), (std::vector<std::string>{"NULL", "KM7"}));

    // Never connected: nothing to commit, the names still go back.
    app.Settings.Module["Database/Table"] = "tiere";
    { ConnectorPtr c = Library().NewConnector(&app); }
    // A connector that never connected still writes back the names it loaded, unchanged, and asks
    // no questions.
    EXPECT_EQ(app.Settings.Module["Database/Table"], "tiere");
    EXPECT_TRUE(app.Questions.empty());
}
