/*
 * Runs the external animal table's statements over the ODBC wrapper. Each public operation first
 * resolves the table and key columns against the columns the driver reports (Resolve, ColumnOf),
 * then runs its statements through Run, which hands the body a Transaction and ends it on every
 * path. Picture and animal matches go through SameIgnoringCase: it reads the column's distinct
 * values, folds them in C++, and binds the matching spellings as an IN list. Values are always
 * bound through SqlParam, and only quoted identifiers are spliced into SQL text. Add and Delete
 * commit only when a row changed; everything else is rolled back by Transaction::End.
 */
#include "AnimalTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <locale.h>
#include <stdexcept>
#include <wctype.h>

#include <boost/locale/encoding_utf.hpp>

#include "Odbc.h"
#include "TranslatedFormat.h"

namespace animaltable {

namespace {

// Lowers one byte at a time with the C locale's tolower. Multi-byte UTF-8 letters are therefore
// not lowered as letters, which is why Folded exists.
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
    // An exact spelling wins over a case-blind match. With columns "Name" and "NAME", asking for
    // "NAME" returns "NAME".
    for (const std::string& c : columns)
        if (c == name)
            return c;
    for (const std::string& c : columns)
        if (Lower(c) == Lower(name))
            return c;
    throw NoColumn(name);
}

// The operation's transaction: committed by the operation, or rolled back
// when it ends. A rollback that fails is reported, with the error that led
// to it when there was one.
class Transaction {
public:
    explicit Transaction(OdbcConnection& db) : Db(db) {}
    void Commit()
    {
        // Set before the call so that a successful commit makes End a no-op. The catch below
        // clears it again so that End rolls back.
        Done = true;
        try {
            Db.Commit();
        } catch (...) {
            Done = false;  // a failed commit (a locked database) is rolled back
            throw;
        }
    }
    // Rolls back unless committed; the failure's text, or empty.
    std::string End() noexcept
    {
        if (Done)
            return "";
        // Marked before the rollback so that End tries it at most once. When Run's normal path
        // throws after a failed End, the catch calls End again, gets empty, and rethrows that
        // error unchanged.
        Done = true;
        try {
            Db.Rollback();
            return "";
        } catch (const std::exception& e) {
            return TranslateUtf8("The transaction could not be rolled back:") + "\n" + e.what();
        }
    }

private:
    OdbcConnection& Db;
    bool Done = false;
};

// Runs body(transaction) and ends the transaction on every path.
template <typename Body>
auto Run(OdbcConnection& db, Body body) -> decltype(body(std::declval<Transaction&>()))
{
    // The Transaction lives only for this call. The body's result must be a value, since it is
    // held in result while the transaction ends.
    Transaction transaction(db);
    try {
        auto result = body(transaction);
        // A body that returned without committing, as Add and Delete do when no row matched, is
        // rolled back here.
        const std::string failed = transaction.End();
        if (!failed.empty())
            throw OdbcError(failed);
        return result;
    } catch (const std::exception& e) {
        // The body's error text gets the rollback failure appended. Otherwise the original
        // exception is rethrown with its own type.
        const std::string failed = transaction.End();
        if (!failed.empty())
            throw std::runtime_error(std::string(e.what()) + "\n" + failed);
        throw;
    }
}

// Equal ignoring case as LCASE compares: every letter lower-cased on its own
// by Unicode's simple mapping (Ä = ä, but ß stays ß and a ligature stays one
// letter), so that one photograph never matches another's name. Not the
// databases' own lower(), which may know ASCII letters only, and never the
// user's locale.
std::string Folded(const std::string& text)
{
    // Created once and shared by all calls. When the system has no "C.UTF-8" locale, every call
    // falls back to ASCII lowering.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t());
    if (!unicode)
        return Lower(text);
    try {
        // The stop method makes invalid UTF-8 throw rather than be skipped, so such text is
        // compared by Lower.
        std::wstring letters = boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
        for (wchar_t& c : letters)
            c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode));
        return boost::locale::conv::utf_to_utf<char>(letters);
    } catch (const std::exception&) {
        return Lower(text);  // not UTF-8
    }
}

// The quoted table and key columns of an operation.
struct Names {
    // Quoted, ready to splice into SQL. Columns keeps the names unquoted, as the driver reported
    // them, for ColumnOf lookups.
    std::string Table, Picture, Animal, PatImage;
    std::vector<std::string> Columns;
};

// Columns runs and ends a transaction of its own on this connection. Call this before any
// statement whose change is still pending.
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

// Reads the first column of the first row as text. No row or a NULL yields 0.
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
        // d starts as fData, so if the text does not parse as a number the raw field is bound. If
        // the text reads "0.100000", 0.1 is bound rather than the float's longer binary value.
        double d = v.fData;
        std::from_chars(text.data(), text.data() + text.size(), d);
        return SqlParam::OfDouble(d);
    }
    default:
        return SqlParam::OfText(v.ToString());
    }
}

// The condition that the column equals value ignoring case: the column's
// values that fold to what value folds to, bound as parameters (value
// itself when there is none, which matches nothing).
std::string SameIgnoringCase(OdbcConnection& db, const std::string& table, const std::string& column,
                             const std::string& value, std::vector<SqlParam>& params)
{
    std::vector<std::string> spellings;
    {
        // Reads every distinct non-NULL value of the column, so the cost grows with the table, not
        // with the match.
        OdbcStatement s(db, "SELECT DISTINCT " + column + " FROM " + table + " WHERE " + column + " IS NOT NULL");
        s.Execute();
        const std::string wanted = Folded(value);
        std::string v;
        while (s.Fetch())
            if (s.Text(1, v) && Folded(v) == wanted)
                spellings.push_back(v);
    }
    // An empty IN list is not valid SQL, so the unmatched value keeps the list at one element.
    if (spellings.empty())
        spellings.push_back(value);
    std::sort(spellings.begin(), spellings.end());  // the same text whatever order the database gives
    // For value "a.JPG" over values "A.jpg", "a.jpg", "b.jpg", the result is column IN (?, ?) with
    // "A.jpg", "a.jpg". Parameters are appended to params, so conditions must be built in the
    // order they appear in the SQL text.
    std::string condition = column + " IN (";
    for (size_t i = 0; i < spellings.size(); ++i) {
        condition += i ? ", ?" : "?";
        params.push_back(SqlParam::OfText(spellings[i]));
    }
    return condition + ")";
}

}  // namespace

std::string PictureName(const std::string& path)
{
    // "C:\pics\a.jpg" and "pics/a.jpg" both give "a.jpg". A path ending in a separator gives an
    // empty name.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool SameColumnName(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

std::vector<std::string> Columns(OdbcConnection& db, const std::string& table)
{
    return Run(db, [&](Transaction&) {
        try {
            // WHERE 1=0 returns no rows, but the prepared result still describes every column.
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
    });
}

SqlUpdate UpdateOf(OdbcConnection& db, const TableNames& names, const Properties::Map& record)
{
    const Names n = Resolve(db, names);
    SqlUpdate update;
    std::string picture = "Unknown";
    std::string assignments;
    for (const auto& entry : record) {
        const std::string& name = entry.first;
        // Properties starting with "__" are never written.
        if (name.compare(0, 2, "__") == 0)
            continue;
        // This property selects the row and is not assigned. With several, the last one seen wins.
        if (name == "OrigImageFileName") {
            picture = PictureName(entry.second.ToString());
            continue;
        }
        // These two properties map to the configured columns. Any other property must name an
        // existing column, or ColumnOf throws.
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
    // The WHERE parameters are pushed after the SET ones, matching the placeholders' order in the
    // text.
    update.Sql = "UPDATE " + n.Table + " SET " + assignments + " WHERE " +
                 SameIgnoringCase(db, n.Table, n.Picture, picture, update.Params);
    return update;
}

bool Add(OdbcConnection& db, const TableNames& names, const Properties::Map& record, std::string& lastError)
{
    return Run(db, [&](Transaction& transaction) {
        SqlUpdate update = UpdateOf(db, names, record);
        // Rendered before the parameters are moved into the statement, after which update.Params
        // is empty.
        const std::string shown = ShownStatement(update.Sql, update.Params);
        try {
            OdbcStatement s(db, update.Sql, std::move(update.Params));
            s.Execute();
            // Returns without committing, so Run's End rolls the statement back.
            if (s.RowCount() == 0) {
                lastError = TranslateUtf8("Picture was not added to database!\nUsed queryString:\n") + shown +
                            TranslateUtf8("\nNo lines were changed.");
                return false;
            }
            transaction.Commit();
            return true;
        } catch (const OdbcError& e) {
            throw std::runtime_error(std::string(e.what()) + "\n" + shown);
        }
    });
}

bool Delete(OdbcConnection& db, const TableNames& names, const std::string& picture, const std::string& animal,
            std::string& lastError)
{
    // Resolved outside Run, since Columns ends its own transaction.
    const Names n = Resolve(db, names);
    return Run(db, [&](Transaction& transaction) {
        std::vector<SqlParam> params;
        // Deleting clears the animal to an empty text; the row stays.
        std::string sql = "UPDATE " + n.Table + " SET " + n.Animal + "='' WHERE ";
        // Picture parameters are bound before animal ones, matching their order in the text.
        sql += SameIgnoringCase(db, n.Table, n.Picture, PictureName(picture), params);
        sql += " AND " + SameIgnoringCase(db, n.Table, n.Animal, animal, params);
        const std::string shown = ShownStatement(sql, params);
        std::cout << "Query: " << shown << std::endl;
        try {
            OdbcStatement s(db, sql, std::move(params));
            s.Execute();
            if (s.RowCount() == 0) {
                lastError = "Picture was not deleted from external database!\nUsed query string:\n" + shown +
                            "\nNo lines were affected!";
                return false;
            }
            transaction.Commit();
            return true;
        } catch (const OdbcError& e) {
            throw std::runtime_error(std::string(e.what()) + "\n" + shown);
        }
    });
}

int CountOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal)
{
    const Names n = Resolve(db, names);
    return Run(db, [&](Transaction&) {
        // Compared by the database's own equality, not by Folded. The count is narrowed to int.
        return static_cast<int>(Count(db, "SELECT COUNT(*) FROM " + n.Table + " WHERE " + n.Animal + "=?",
                                      {SqlParam::OfText(animal)}));
    });
}

void PicsOfAnimal(OdbcConnection& db, const TableNames& names, const std::string& animal,
                  std::vector<cDBConnector::sPatternFile>& list)
{
    const Names n = Resolve(db, names);
    std::vector<cDBConnector::sPatternFile> found;
    // Rows collect in found and reach list only after Run returns, so a failure leaves list as it
    // was.
    Run(db, [&](Transaction&) {
        OdbcStatement s(db, "SELECT " + n.Picture + ", " + n.PatImage + " FROM " + n.Table + " WHERE " + n.Animal +
                                "=?",
                        {SqlParam::OfText(animal)});
        s.Execute();
        while (s.Fetch()) {
            cDBConnector::sPatternFile entry;
            s.Text(1, entry.PictureFile);  // NULL reads as an empty text
            s.Text(2, entry.PatternImageFile);
            found.push_back(entry);
        }
        // Run needs a non-void result to hold while the transaction ends.
        return true;
    });
    list.insert(list.end(), found.begin(), found.end());
}

int State(OdbcConnection& db, const TableNames& names, const std::string& picture)
{
    const Names n = Resolve(db, names);
    return Run(db, [&](Transaction&) {
        std::vector<SqlParam> params;
        const std::string rows = "SELECT COUNT(*) FROM " + n.Table + " WHERE " +
                                 SameIgnoringCase(db, n.Table, n.Picture, PictureName(picture), params);
        // params is passed by value, so the same bound values serve both counts. A picture with
        // one row lacking an animal gives 0 even if others have one. Rows that all have animals
        // give 1, and no rows give 2.
        if (Count(db, rows + " AND (" + n.Animal + "='' OR " + n.Animal + " IS NULL)", params) > 0)
            return 0;
        return Count(db, rows, params) > 0 ? 1 : 2;
    });
}

void CheckFormat(OdbcConnection& db, const TableNames& names)
{
    const std::vector<std::string> columns = Columns(db, names.Table);
    // Matched exactly, with case significant, unlike ColumnOf. The names are checked in the order
    // picture, animal, pattern image.
    for (const std::string* name : {&names.Picture, &names.Animal, &names.PatImage}) {
        bool found = false;
        for (const std::string& c : columns)
            found = found || c == *name;
        if (!found)
            throw NoColumn(*name);
    }
}

}  // namespace animaltable
