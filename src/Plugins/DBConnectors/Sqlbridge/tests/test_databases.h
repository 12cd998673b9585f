#pragma once
// Databases for the statement tests: an SQLite file made by the test, and a
// PostgreSQL server that the test run starts in a temporary folder on a
// private loopback port and stops at its end.

#include <map>
#include <memory>
#include <vector>
#include <string>

#include "Odbc.h"

class TestDatabase {
public:
    virtual ~TestDatabase() {}
    virtual std::string Name() const = 0;
    // Empty when the database cannot be had, with the reason in Why; Missing
    // when its server is not installed here (the only reason to skip).
    virtual std::string ConnectionString() = 0;
    std::string Why;
    bool Missing = false;
};

// A new SQLite file in a fresh folder for every call of ConnectionString.
std::unique_ptr<TestDatabase> SqliteDatabase();
// One server for the whole run.
TestDatabase& PostgresDatabase();
void StopPostgres();

// The table "animals" anew with the columns id, Bildname, Tiername,
// Musterdatei, Ort and Length (all text but id), and the rows given as
// "id|picture|animal|patimage" with "NULL" for a NULL.
void MakeAnimalTable(OdbcConnection& db, const std::vector<std::string>& rows);
// One column of every row, ordered by id; NULL as "NULL".
std::vector<std::string> ColumnValues(OdbcConnection& db, const std::string& column);

// The module settings of a connector on the table "animals".
std::map<std::string, std::string> AnimalTableSettings();
