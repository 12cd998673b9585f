#pragma once
// The statements on the external animal table over an open ODBC connection.
// The table holds one row per photograph, found by the photograph's file name
// without folders, compared with every letter lower-cased on its own (done
// here, since the databases' own lower() may know ASCII letters only); rows
// are never inserted or deleted.
//
// Values are bound as parameters. Table and column names come from the
// settings and from pattern properties, so they are used only when the table
// reports such a column, and then quoted as the driver quotes identifiers.
// Every operation ends its transaction: a change is committed at once, and
// everything else (reads, a change that matched no row, an error) is rolled
// back, so nothing stays pending and no read keeps writers waiting; a
// rollback that fails is reported. Messages show the statements with their
// values in place.

#include <string>
#include <vector>

#include "DBConnector.h"
#include "Properties.h"

class OdbcConnection;
struct SqlParam;

struct TableNames {
    std::string Table;
    std::string Picture;   // the photograph's file name without folders
    std::string Animal;    // empty or NULL while the photograph has no animal
    std::string PatImage;  // the pattern-image file name
};

struct SqlUpdate {
    std::string Sql;
    std::vector<SqlParam> Params;
};

namespace animaltable {

// The photograph's name: what follows its last backslash or slash.
std::string PictureName(const std::string& path);

// True when the table would take both names for one column: a property
// finds its column ignoring the case of letters.
bool SameColumnName(const std::string& a, const std::string& b);

// The columns of the table as the driver describes them. A table that cannot
// be read throws "Could not get the contents of table ...".
std::vector<std::string> Columns(OdbcConnection& db, const std::string& table);

// The update of a pattern's record: every property but the "__" ones, the
// picture by "OrigImageFileName" ("Unknown" without it). A property without
// a column of its name throws. Reads the table: call it within the
// operation's transaction.
SqlUpdate UpdateOf(OdbcConnection& db, const TableNames& names, const Properties::Map& record);

// True when rows changed; false with lastError set when none matched.
bool Add(OdbcConnection& db, const TableNames& names, const Properties::Map& record, std::string& lastError);
bool Delete(OdbcConnection& db, const TableNames& names, const std::string& picture, const std::string& animal,
            std::string& lastError);
int CountOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal);
void PicsOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal,
                  std::vector<cDBConnector::sPatternFile>& list);
// 0: the photograph's row has no animal; 1: every row of it has one; 2: no row.
int State(OdbcConnection& db, const TableNames& names, const std::string& picture);
// The three key columns by their exact names; the first one missing throws.
void CheckFormat(OdbcConnection& db, const TableNames& names);

}  // namespace animaltable
