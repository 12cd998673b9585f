/*
 * Wraps the ODBC C API. OdbcConnection owns the environment and connection handles and turns
 * autocommit off, so work ends only through Commit, Rollback or its destructor's rollback.
 * OdbcStatement prepares one statement and binds SqlParam values by address to its own stored
 * copies; it then serves Execute, RowCount, Fetch, and Text or column descriptions. Failures
 * become OdbcError carrying the handle's diagnostic records, with pwd= and password= values
 * masked. ShownStatement renders SQL with its values for messages.
 */
#include "Odbc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

bool Ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of the handle, "[state] text" one per line.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    // Records are numbered from 1. The loop ends when SQLGetDiagRec reports no further record or
    // fails.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!Ok(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)))
            break;
        if (!text.empty())
            text += "\n";
        text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " + reinterpret_cast<char*>(message);
    }
    // Passed through MaskPasswords so that a password value inside a message is shown as ***.
    return MaskPasswords(text.empty() ? "unknown ODBC error" : text);
}

}  // namespace

std::string MaskPasswords(const std::string& text)
{
    // Lowered byte for byte, so every index into lower is also an index into text.
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        // Takes the earlier of the two keys, so each password is masked in text order.
        size_t best = std::string::npos, keyLength = 0;
        for (const char* key : {"pwd=", "password="}) {
            size_t at = lower.find(key, pos);
            // Only an attribute name: at the start or after a separator.
            while (at != std::string::npos && at > 0 && std::isalnum(static_cast<unsigned char>(lower[at - 1])))
                at = lower.find(key, at + 1);
            if (at < best) {
                best = at;
                keyLength = std::char_traits<char>::length(key);
            }
        }
        if (best == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        // For "DSN=x;PWD=secret;UID=a", "pwd=" is found at 6 and the value runs from 10 up to the
        // ';' at 16. The output is "DSN=x;PWD=***;UID=a". A braced value such as PWD={a;b} is
        // masked through its closing brace.
        const size_t valueStart = best + keyLength;
        size_t valueEnd = valueStart;
        if (valueEnd < text.size() && text[valueEnd] == '{') {
            const size_t close = text.find('}', valueEnd);
            valueEnd = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (valueEnd < text.size() && text[valueEnd] != ';' && text[valueEnd] != '\n')
                ++valueEnd;
        }
        out += text.substr(pos, valueStart - pos) + "***";
        pos = valueEnd;
    }
    return out;
}

OdbcConnection::OdbcConnection(const std::string& connectionString)
{
    // Each failure below frees the handles already allocated, since the destructor never runs when
    // the constructor throws.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env)))
        throw OdbcError("ODBC: no environment handle");
    // Without this the driver manager speaks ODBC 2 and every call below
    // would fail with texts that do not say why.
    if (!Ok(SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        const std::string text = Diagnostics(SQL_HANDLE_ENV, Env);
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
        throw OdbcError("ODBC: the driver manager refused version 3: " + text);
    }
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
        throw OdbcError("ODBC: no connection handle");
    }
    // A login timeout of 10 seconds.
    SQLSetConnectAttr(Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // A writable copy, since SQLDriverConnect takes a non-const pointer.
    std::string in = connectionString;
    SQLRETURN rc = SQLDriverConnect(Dbc, nullptr, reinterpret_cast<SQLCHAR*>(&in[0]), SQL_NTS, out, sizeof out,
                                    &outLength, SQL_DRIVER_NOPROMPT);
    const bool connected = Ok(rc);
    if (connected) {
        // With autocommit off, nothing is stored until Commit; the Transaction class in the table
        // code depends on this.
        rc = SQLSetConnectAttr(Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                               SQL_IS_UINTEGER);
    }
    if (!Ok(rc)) {
        const std::string text = Diagnostics(SQL_HANDLE_DBC, Dbc);
        if (connected)
            SQLDisconnect(Dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
        throw OdbcError(text);
    }
}

OdbcConnection::~OdbcConnection()
{
    // Anything still pending is rolled back before disconnecting.
    SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
    SQLDisconnect(Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
}

void OdbcConnection::EndTransaction(SQLSMALLINT how)
{
    if (!Ok(SQLEndTran(SQL_HANDLE_DBC, Dbc, how)))
        throw OdbcError(Diagnostics(SQL_HANDLE_DBC, Dbc));
}

void OdbcConnection::Commit()
{
    EndTransaction(SQL_COMMIT);
}

void OdbcConnection::Rollback()
{
    EndTransaction(SQL_ROLLBACK);
}

std::string OdbcConnection::Quote(const std::string& identifier)
{
    // The quote character is asked for once per connection and cached.
    if (!QuoteKnown) {
        SQLCHAR quote[8] = {0};
        SQLSMALLINT length = 0;
        if (Ok(SQLGetInfo(Dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
            QuoteChar = reinterpret_cast<char*>(quote);
        // ODBC reports a space when the driver does not quote identifiers. Then only letters,
        // digits and underscores are accepted unquoted.
        if (QuoteChar == " ")
            QuoteChar.clear();
        QuoteKnown = true;
    }
    if (QuoteChar.empty()) {
        for (char c : identifier)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                throw OdbcError("The name " + identifier + " cannot be used with this database driver");
        return identifier;
    }
    std::string quoted = QuoteChar;
    for (size_t i = 0; i < identifier.size(); ++i) {
        // A quote inside the name is doubled. With quote ", a"b becomes "a""b".
        if (identifier.compare(i, QuoteChar.size(), QuoteChar) == 0) {
            quoted += QuoteChar + QuoteChar;
            i += QuoteChar.size() - 1;
        } else {
            quoted += identifier[i];
        }
    }
    return quoted + QuoteChar;
}

SqlParam SqlParam::OfInt(long long v)
{
    SqlParam p;
    p.Type = Int;
    p.IntValue = v;
    return p;
}

SqlParam SqlParam::OfDouble(double v)
{
    SqlParam p;
    p.Type = Double;
    p.DoubleValue = v;
    return p;
}

SqlParam SqlParam::OfText(std::string v)
{
    SqlParam p;
    p.Type = Text;
    p.TextValue = std::move(v);
    return p;
}

std::string ShownStatement(const std::string& sql, const std::vector<SqlParam>& params)
{
    std::string shown;
    size_t next = 0;
    // While inside a quoted literal, a '?' is copied as is, not taken as a placeholder.
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '?' && next < params.size()) {
            const SqlParam& p = params[next++];
            switch (p.Type) {
            case SqlParam::Int:
                shown += std::to_string(p.IntValue);
                break;
            case SqlParam::Double: {
                char text[64];
                const auto end = std::to_chars(text, text + sizeof text, p.DoubleValue).ptr;
                shown.append(text, end);
                break;
            }
            case SqlParam::Text:
                // Single quotes in text are doubled: O'Neil is shown as 'O''Neil'.
                shown += '\'';
                for (char t : p.TextValue)
                    shown += t == '\'' ? std::string("''") : std::string(1, t);
                shown += '\'';
                break;
            }
            continue;
        }
        shown += c;
    }
    return shown;
}

// Parameters and lengths are members because ODBC reads bound buffers at execute time. Neither
// vector is resized after binding, so the bound addresses stay valid for the statement's life.
OdbcStatement::OdbcStatement(OdbcConnection& connection, const std::string& sql, std::vector<SqlParam> params)
    : Sql(sql), Params(std::move(params)), Lengths(Params.size())
{
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &Stmt)))
        throw OdbcError(Diagnostics(SQL_HANDLE_DBC, connection.Handle()));
    // Sql is a member for the same reason; SQLPrepare takes a non-const pointer.
    SQLRETURN rc = SQLPrepare(Stmt, reinterpret_cast<SQLCHAR*>(&Sql[0]), SQL_NTS);
    if (!Ok(rc))
        Fail(rc, "prepare");
    for (size_t i = 0; i < Params.size(); ++i) {
        SqlParam& p = Params[i];
        const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
        switch (p.Type) {
        case SqlParam::Int:
            // Unused for fixed-size C types.
            Lengths[i] = 0;
            rc = SQLBindParameter(Stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.IntValue, 0,
                                  &Lengths[i]);
            break;
        case SqlParam::Double:
            Lengths[i] = 0;
            rc = SQLBindParameter(Stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.DoubleValue, 0,
                                  &Lengths[i]);
            break;
        case SqlParam::Text:
            // The byte length is given explicitly, so the text needs no terminator. The declared
            // column size is kept at least 1 for an empty text.
            Lengths[i] = static_cast<SQLLEN>(p.TextValue.size());
            rc = SQLBindParameter(Stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                  p.TextValue.empty() ? 1 : p.TextValue.size(), 0, &p.TextValue[0],
                                  Lengths[i], &Lengths[i]);
            break;
        }
        if (!Ok(rc))
            Fail(rc, "bind");
    }
}

OdbcStatement::~OdbcStatement()
{
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
}

void OdbcStatement::Fail(SQLRETURN, const std::string&)
{
    // The message comes only from the statement's diagnostic records; the return code and label
    // are not used.
    throw OdbcError(Diagnostics(SQL_HANDLE_STMT, Stmt));
}

void OdbcStatement::Execute()
{
    const SQLRETURN rc = SQLExecute(Stmt);
    if (!Ok(rc) && rc != SQL_NO_DATA)  // an UPDATE that matched nothing
        Fail(rc, "execute");
}

long long OdbcStatement::RowCount()
{
    SQLLEN rows = 0;
    const SQLRETURN rc = SQLRowCount(Stmt, &rows);
    if (!Ok(rc))
        Fail(rc, "row count");
    return rows;
}

bool OdbcStatement::Fetch()
{
    const SQLRETURN rc = SQLFetch(Stmt);
    // The end of the result set is not an error.
    if (rc == SQL_NO_DATA)
        return false;
    if (!Ok(rc))
        Fail(rc, "fetch");
    return true;
}

int OdbcStatement::ColumnCount()
{
    SQLSMALLINT count = 0;
    const SQLRETURN rc = SQLNumResultCols(Stmt, &count);
    if (!Ok(rc))
        Fail(rc, "columns");
    return count;
}

std::string OdbcStatement::ColumnName(int column)
{
    // A name that fills the buffer may have been cut (drivers differ in the
    // length they report then): asked for again with a larger one, since a
    // cut name would be reported as missing.
    std::vector<SQLCHAR> name(512);
    for (;;) {
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        const SQLRETURN rc = SQLDescribeCol(Stmt, static_cast<SQLUSMALLINT>(column), name.data(),
                                            static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits,
                                            &nullable);
        if (!Ok(rc))
            Fail(rc, "describe");
        // got is the terminated length actually in the buffer. For a 600-byte name in 512 bytes,
        // got is 511, so the buffer grows to max(1024, 601) = 1024 and the next call returns the
        // name.
        const size_t got = std::strlen(reinterpret_cast<char*>(name.data()));
        if (got + 1 < name.size() && (length < 0 || static_cast<size_t>(length) <= got))
            return std::string(reinterpret_cast<char*>(name.data()), got);
        // 32767 is the largest buffer length an SQLSMALLINT can state.
        if (name.size() >= 32767)
            throw OdbcError("ODBC: the name of column " + std::to_string(column) + " is too long");
        name.assign(std::min<size_t>(std::max<size_t>(name.size() * 2, static_cast<size_t>(length) + 1), 32767), 0);
    }
}

bool OdbcStatement::Text(int column, std::string& value)
{
    value.clear();
    char buffer[1024];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc =
            SQLGetData(Stmt, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, buffer, sizeof buffer, &length);
        // Reached only when the column was already read in full; value is then empty.
        if (rc == SQL_NO_DATA)
            return true;
        if (!Ok(rc))
            Fail(rc, "get data");
        // A NULL returns false with value empty.
        if (length == SQL_NULL_DATA)
            return false;
        // A truncated piece fills the buffer but for its terminator.
        const bool truncated = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer);
        // For a 2500-byte value, the first two pieces each add 1023 bytes and report a truncated
        // length. The third adds the last 454 bytes and returns.
        value.append(buffer, truncated ? sizeof buffer - 1 : static_cast<size_t>(length));
        if (!truncated)
            return true;
    }
}
