// Failures of the driver manager that no real database shows on demand: the
// test program puts its own SQLSetEnvAttr and SQLEndTran in front of the
// driver manager's and makes them fail when asked. And column names longer
// than any buffer a driver call would be given.

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimalTable.h"
#include "ConnectorHost.h"
#include "Odbc.h"
#include "test_databases.h"

namespace {

std::atomic<bool> failEnvAttr{false};
std::atomic<bool> failRollback{false};

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    if (failEnvAttr)
        return SQL_ERROR;
    static const auto next = Next<SQLRETURN (*)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)>("SQLSetEnvAttr");
    return next(env, attribute, value, length);
}

extern "C" SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    if (failRollback && completion == SQL_ROLLBACK)
        return SQL_ERROR;
    static const auto next = Next<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT)>("SQLEndTran");
    return next(type, handle, completion);
}

namespace {

const TableNames Default = {"animals", "Bildname", "Tiername", "Musterdatei"};

class OdbcFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection = SqliteDatabase()->ConnectionString();
        db = std::make_unique<OdbcConnection>(connection);
        MakeAnimalTable(*db, {"1|a.jpg|KM1|p.jpg", "2|b.jpg|NULL"});
    }
    void TearDown() override
    {
        failEnvAttr = false;
        failRollback = false;
    }

    std::string connection;
    std::unique_ptr<OdbcConnection> db;
    std::string lastError;
};

}  // namespace

TEST_F(OdbcFailures, ARefusedEnvironmentAttributeIsReported)
{
    failEnvAttr = true;
    const std::string error = ErrorOf([&] { OdbcConnection refused(connection); });
    EXPECT_EQ(error.rfind("ODBC: the driver manager refused version 3: ", 0), 0u) << error;
}

TEST_F(OdbcFailures, AFailedRollbackIsReported)
{
    failRollback = true;
    const std::string rollback = "The transaction could not be rolled back:\n";
    auto reported = [&](const std::string& error) { return error.find(rollback) != std::string::npos; };

    // Reads end with a rollback.
    EXPECT_PRED1(reported, ErrorOf([&] { animaltable::CountOfAnimal(*db, Default, "KM1"); }));
    EXPECT_PRED1(reported, ErrorOf([&] { animaltable::State(*db, Default, "a.jpg"); }));
    std::vector<cDBConnector::sPatternFile> list;
    EXPECT_PRED1(reported, ErrorOf([&] { animaltable::PicsOfAnimal(*db, Default, "KM1", list); }));
    EXPECT_TRUE(list.empty());
    // So does a change that matched no row.
    Properties none;
    none.Set("OrigImageFileName", sVariant(std::string("none.jpg")));
    none.Set("AnimalName", sVariant(std::string("KM2")));
    EXPECT_PRED1(reported, ErrorOf([&] { animaltable::Add(*db, Default, none.GetMap(), lastError); }));
    // An error and the failed rollback after it: both are told.
    TableNames wrong = Default;
    wrong.Table = "tiere";
    const std::string error = ErrorOf([&] { animaltable::CheckFormat(*db, wrong); });
    EXPECT_EQ(error.rfind("Could not get the contents of table 'tiere'.", 0), 0u) << error;
    EXPECT_PRED1(reported, error);

    // A committed change needs no rollback.
    failRollback = false;
    EXPECT_EQ(animaltable::CountOfAnimal(*db, Default, "KM1"), 1);
}

TEST_F(OdbcFailures, LongColumnNamesAreReadWhole)
{
    const std::string name = "Bild" + std::string(600, 'x');
    {
        OdbcStatement create(*db, "CREATE TABLE \"long\" (\"" + name + "\" VARCHAR(20), \"Tiername\" VARCHAR(20), "
                                  "\"Musterdatei\" VARCHAR(20))");
        create.Execute();
        OdbcStatement insert(*db, "INSERT INTO \"long\" VALUES ('a.jpg', 'KM1', 'p.jpg')");
        insert.Execute();
    }
    db->Commit();
    EXPECT_EQ(animaltable::Columns(*db, "long").at(0), name);
    const TableNames names = {"long", name, "Tiername", "Musterdatei"};
    EXPECT_NO_THROW(animaltable::CheckFormat(*db, names));
    EXPECT_EQ(animaltable::State(*db, names, "A.JPG"), 1);
}
