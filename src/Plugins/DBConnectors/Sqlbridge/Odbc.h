#pragma once
// A thin RAII layer over the ODBC C API: one environment and connection per
// OdbcConnection, statements with bound parameters, and every failure thrown
// as OdbcError carrying the driver's diagnostics.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

class OdbcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text with the value of every "PWD=" and "PASSWORD=" attribute replaced,
// for connection texts that are logged or shown.
std::string MaskPasswords(const std::string& text);

class OdbcConnection {
public:
    // A driver connect without prompting; automatic commit is then off, so
    // every change waits for Commit.
    explicit OdbcConnection(const std::string& connectionString);
    // Rolls back what is still open and disconnects.
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    void Commit();
    void Rollback();
    // The identifier between the driver's identifier quotes, a quote inside
    // doubled. A driver without quotes takes only plain names.
    std::string Quote(const std::string& identifier);

    SQLHDBC Handle() const { return Dbc; }

private:
    void EndTransaction(SQLSMALLINT how);

    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    std::string QuoteChar;
    bool QuoteKnown = false;
};

// A value bound to a "?" of a statement.
struct SqlParam {
    enum Kind { Int, Double, Text } Type = Int;
    long long IntValue = 0;
    double DoubleValue = 0;
    std::string TextValue;

    static SqlParam OfInt(long long v);
    static SqlParam OfDouble(double v);
    static SqlParam OfText(std::string v);
};

// The statement with each "?" outside quotes replaced by its value as an SQL
// literal (texts quoted, quotes doubled): for messages only, the statement
// itself stays bound.
std::string ShownStatement(const std::string& sql, const std::vector<SqlParam>& params);

class OdbcStatement {
public:
    // Prepares the statement; the parameters are bound to its "?" in order.
    OdbcStatement(OdbcConnection& connection, const std::string& sql, std::vector<SqlParam> params = {});
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    void Execute();
    // Rows an UPDATE changed; -1 when the driver cannot tell.
    long long RowCount();
    // The next row of a result; false after the last.
    bool Fetch();
    int ColumnCount();
    std::string ColumnName(int column);  // 1-based
    // The field as text; NULL gives false and an empty text.
    bool Text(int column, std::string& value);

private:
    [[noreturn]] void Fail(SQLRETURN rc, const std::string& what);

    SQLHSTMT Stmt = SQL_NULL_HSTMT;
    std::string Sql;
    std::vector<SqlParam> Params;
    std::vector<SQLLEN> Lengths;
};
