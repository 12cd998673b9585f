#include "AnimalTable.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Odbc.h"
#include "TranslatedFormat.h"

namespace animaltable {

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::runtime_error NoColumn(const std::string& name)
{
    return std::runtime_error("The table does not contain the column " + name);
}

// The table's own spelling of a column, found ignoring case as the
// databases of the field workers do.
std::string ColumnOf(const std::vector<std::string>& columns, const std::string& name)
{
    for (const std::string& c : columns)
        if (c == name)
            return c;
    for (const std::string& c : columns)
        if (Lower(c) == Lower(name))
            return c;
    throw NoColumn(name);
}

// Ends the operation's transaction: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(OdbcConnection& db) : Db(db) {}
    ~Transaction()
    {
        if (!Done) {
            try {
                Db.Rollback();
            } catch (const std::exception&) {
            }
        }
    }
    void Commit()
    {
        Done = true;
        try {
            Db.Commit();
        } catch (...) {
            Done = false;  // a failed commit (a locked database) is rolled back
            throw;
        }
    }

private:
    OdbcConnection& Db;
    bool Done = false;
};

// The quoted table and key columns of an operation.
struct Names {
    std::string Table, Picture, Animal, PatImage;
    std::vector<std::string> Columns;
};

Names Resolve(OdbcConnection& db, const TableNames& names)
{
    Names n;
    n.Columns = Columns(db, names.Table);
    n.Table = db.Quote(names.Table);
    n.Picture = db.Quote(ColumnOf(n.Columns, names.Picture));
    n.Animal = db.Quote(ColumnOf(n.Columns, names.Animal));
    n.PatImage = db.Quote(ColumnOf(n.Columns, names.PatImage));
    return n;
}

long long Count(OdbcConnection& db, const std::string& sql, std::vector<SqlParam> params)
{
    OdbcStatement s(db, sql, std::move(params));
    s.Execute();
    std::string value;
    if (!s.Fetch() || !s.Text(1, value))
        return 0;
    return std::stoll(value);
}

// A value as the database receives it: a float as its "%f" text would read,
// so that what is stored does not depend on float noise.
SqlParam ParamOf(const sVariant& v)
{
    switch (v.type) {
    case 0:
        return SqlParam::OfInt(v.iData);
    case 1: {
        const std::string text = v.ToSQLVal();
        double d = v.fData;
        std::from_chars(text.data(), text.data() + text.size(), d);
        return SqlParam::OfDouble(d);
    }
    default:
        return SqlParam::OfText(v.ToString());
    }
}

}  // namespace

std::string PictureName(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> Columns(OdbcConnection& db, const std::string& table)
{
    Transaction transaction(db);
    try {
        OdbcStatement s(db, "SELECT * FROM " + db.Quote(table) + " WHERE 1=0");
        s.Execute();
        std::vector<std::string> columns;
        const int n = s.ColumnCount();
        for (int i = 1; i <= n; ++i)
            columns.push_back(s.ColumnName(i));
        return columns;
    } catch (const OdbcError& e) {
        throw std::runtime_error("Could not get the contents of table '" + table +
                                 "'. Make sure the table exists in the database.\n\nSQL message:\n" + e.what());
    }
}

SqlUpdate UpdateOf(OdbcConnection& db, const TableNames& names, const Properties::Map& record)
{
    const Names n = Resolve(db, names);
    SqlUpdate update;
    std::string picture = "Unknown";
    std::string assignments;
    for (const auto& entry : record) {
        const std::string& name = entry.first;
        if (name.compare(0, 2, "__") == 0)
            continue;
        if (name == "OrigImageFileName") {
            picture = PictureName(entry.second.ToString());
            continue;
        }
        const std::string column = name == "AnimalName"         ? n.Animal
                                   : name == "PatImageFileName" ? n.PatImage
                                                                : db.Quote(ColumnOf(n.Columns, name));
        if (!assignments.empty())
            assignments += ", ";
        assignments += column + "=?";
        update.Params.push_back(ParamOf(entry.second));
    }
    if (assignments.empty())
        throw std::runtime_error(TranslateUtf8("Picture was not added to database!") + "\n" +
                                 TranslateUtf8("The pattern holds no data for the external database."));
    update.Sql = "UPDATE " + n.Table + " SET " + assignments + " WHERE lower(" + n.Picture + ")=lower(?)";
    update.Params.push_back(SqlParam::OfText(picture));
    return update;
}

bool Add(OdbcConnection& db, const TableNames& names, const Properties::Map& record, std::string& lastError)
{
    SqlUpdate update = UpdateOf(db, names, record);
    Transaction transaction(db);
    try {
        OdbcStatement s(db, update.Sql, std::move(update.Params));
        s.Execute();
        if (s.RowCount() == 0) {
            lastError = TranslateUtf8("Picture was not added to database!\nUsed queryString:\n") + update.Sql +
                        TranslateUtf8("\nNo lines were changed.");
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const OdbcError& e) {
        throw std::runtime_error(e.what());
    }
}

bool Delete(OdbcConnection& db, const TableNames& names, const std::string& picture, const std::string& animal,
            std::string& lastError)
{
    const Names n = Resolve(db, names);
    const std::string sql = "UPDATE " + n.Table + " SET " + n.Animal + "='' WHERE lower(" + n.Picture +
                            ")=lower(?) AND lower(" + n.Animal + ")=lower(?)";
    std::cout << "Query: " << sql << std::endl;
    Transaction transaction(db);
    try {
        OdbcStatement s(db, sql, {SqlParam::OfText(PictureName(picture)), SqlParam::OfText(animal)});
        s.Execute();
        if (s.RowCount() == 0) {
            lastError = "Picture was not deleted from external database!\nUsed query string:\n" + sql +
                        "\nNo lines were affected!";
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const OdbcError& e) {
        throw std::runtime_error(e.what());
    }
}

int CountOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal)
{
    const Names n = Resolve(db, names);
    Transaction transaction(db);
    return static_cast<int>(
        Count(db, "SELECT COUNT(*) FROM " + n.Table + " WHERE " + n.Animal + "=?", {SqlParam::OfText(animal)}));
}

void PicsOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal,
                  std::vector<cDBConnector::sPatternFile>& list)
{
    const Names n = Resolve(db, names);
    Transaction transaction(db);
    OdbcStatement s(db, "SELECT " + n.Picture + ", " + n.PatImage + " FROM " + n.Table + " WHERE " + n.Animal + "=?",
                    {SqlParam::OfText(animal)});
    s.Execute();
    while (s.Fetch()) {
        cDBConnector::sPatternFile entry;
        s.Text(1, entry.PictureFile);  // NULL reads as an empty text
        s.Text(2, entry.PatternImageFile);
        list.push_back(entry);
    }
}

int State(OdbcConnection& db, const TableNames& names, const std::string& picture)
{
    const Names n = Resolve(db, names);
    const std::string name = PictureName(picture);
    Transaction transaction(db);
    const std::string rows = "SELECT COUNT(*) FROM " + n.Table + " WHERE lower(" + n.Picture + ")=lower(?)";
    if (Count(db, rows + " AND (" + n.Animal + "='' OR " + n.Animal + " IS NULL)", {SqlParam::OfText(name)}) > 0)
        return 0;
    return Count(db, rows, {SqlParam::OfText(name)}) > 0 ? 1 : 2;
}

void CheckFormat(OdbcConnection& db, const TableNames& names)
{
    const std::vector<std::string> columns = Columns(db, names.Table);
    for (const std::string* name : {&names.Picture, &names.Animal, &names.PatImage}) {
        bool found = false;
        for (const std::string& c : columns)
            found = found || c == *name;
        if (!found)
            throw NoColumn(*name);
    }
}

}  // namespace animaltable
