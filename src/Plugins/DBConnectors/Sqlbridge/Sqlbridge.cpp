/*
 * Connects the host's animal table to an SQLite file reached through ODBC, keeping the table and
 * key column names in the module settings. The constructor loads the four names and the destructor
 * commits and writes them back. Connect checks the file name and its first bytes before opening a
 * new OdbcConnection, and every data call goes through Db(), which throws while no connection is
 * open. The work on the table itself is passed to the animaltable functions together with the
 * current names.
 */
#include "Sqlbridge.h"

#include <fstream>
#include <stdexcept>

#include <wx/log.h>

#include "ConnectorSupport.h"
#include "HelpFile.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "Odbc.h"
#include "optSqlbridge.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"
#include "wxDisplayFile.h"

namespace {

// Settings keys in the same order as the fields Members returns, so index i links a key to its
// name.
const char* const Keys[] = {"Database/Table", "Database/colPicture", "Database/colAnimal", "Database/colPatImg"};

// Returns the address of the i-th name field of n, so the load and save loops can walk Keys and
// the names together; i must be 0 to 3.
std::string* Members(TableNames& n, int i)
{
    std::string* members[] = {&n.Table, &n.Picture, &n.Animal, &n.PatImage};
    return members[i];
}

bool HasDatabaseExtension(const std::string& file)
{
    // Only '/' counts as a separator, so "folder.db/animals" gives the name "animals", which has
    // no dot and is refused.
    const size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = name.substr(dot + 1);
    // The comparison is case-sensitive: "animals.MDB" and "animals.accdb" are refused.
    return ext == "mdb" || ext == "sqlite" || ext == "sqlite3" || ext == "db";
}

// The first bytes of the file; empty when it cannot be read.
std::string Head(const std::string& file, size_t n)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    // When the file cannot be opened or is shorter than n, the read stops early, and gcount gives
    // the number of bytes actually read (0 for an unreadable file).
    in.read(&bytes[0], static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

// A null app leaves Settings null, and LoadSettings then throws, so no connector is built without
// settings.
cSqlbridge::cSqlbridge(IApp* app) : Settings(app ? app->GetSettings() : nullptr), App(app)
{
    LoadSettings();
}

cSqlbridge::~cSqlbridge()
{
    if (Connection) {
        try {
            // Commits before the reset, because the OdbcConnection destructor rolls back whatever
            // is still open.
            Connection->Commit();
        } catch (const std::exception& e) {
            if (ILog* log = HostLog(App))
                log->Error(e.what(), "");
        }
        Connection.reset();
    }
    try {
        // Runs even when the connector never connected, so the names always go back to the
        // settings; failures are logged instead of thrown.
        SaveSettings();
    } catch (const std::exception& e) {
        if (ILog* log = HostLog(App))
            log->Error(e.what(), "");
    }
}

void cSqlbridge::LoadSettings()
{
    if (!Settings)
        throw std::runtime_error(TranslateUtf8("Sqlbridge: Settings object not found!"));
    const std::string module = Settings->GetModuleSettingsFileName();
    // A key missing from the settings makes GetOptionString throw, and the exception leaves the
    // constructor.
    for (int i = 0; i < 4; ++i)
        *Members(Names, i) = Settings->GetOptionString(module, Keys[i]);
}

void cSqlbridge::SaveSettings()
{
    if (!Settings)
        return;
    const std::string module = Settings->GetModuleSettingsFileName();
    for (int i = 0; i < 4; ++i)
        Settings->SetOption(module, Keys[i], *Members(Names, i));
}

std::string cSqlbridge::GetDescription() const
{
    return TranslateUtf8("DBConnector for Bellyprint that supports MS Access.\n"
                         "Uses unixODBC and the SQLite3 ODBC driver.");
}

void cSqlbridge::DisplayHelp() const
{
    try {
        wxDisplayFile(ResolveHelpFile("Help/Sqlbridge Manual.pdf"));
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

void cSqlbridge::Log(const std::string& text) const
{
    if (ILog* log = HostLog(App))
        log->Message(text, "");
}

void cSqlbridge::Connect(const std::string& file, DBTYPE type)
{
    Log("Attempt to connect to: " + file);
    // The checks run in this order, so a wrong type is reported even when the file name is empty.
    // Any check that fails here returns before the old connection is touched.
    if (type != DBTYPE_MSACCESS)
        throw std::runtime_error(TranslateUtf8("DBConnector: Only MS Access databases are supported at this time"));
    if (file.empty())
        throw std::runtime_error(TranslateUtf8("DBConnector: No database file specified!"));
    if (!HasDatabaseExtension(file))
        throw std::runtime_error(TranslateUtf8("DBConnector: The database file is not a valid MS Access file!"));
    // These would end the attribute and add others to the connection text.
    if (file.find_first_of(";{}") != std::string::npos)
        throw std::runtime_error(
            TrFormat("DBConnector: The database file name %s must not contain ';', '{' or '}'!", file));
    // A file that cannot be read gives an empty head here, and Connect goes on to the driver,
    // which reports the failure.
    if (LooksLikeMSAccess(Head(file, 19)))
        throw std::runtime_error(
            TrFormat("DBConnector: %s is an MS Access database, which cannot be opened on this system. "
                     "Please convert it to an SQLite database.",
                     file));

    // An existing file only: the driver would create a missing one empty.
    const std::string connection = "Driver=SQLite3;Database=" + file + ";NoCreat=1;Timeout=10000;";
    Log("Connection String: " + MaskPasswords(connection));
    // The old connection closes before the new one opens, so a failed driver connect leaves the
    // connector not connected while DBFile still names the previous file.
    Connection.reset();
    // The driver manager takes the narrow UTF-8 text as it is.
    Log("Conversion to WideString");
    try {
        Connection = std::make_unique<OdbcConnection>(connection);
    } catch (const OdbcError& e) {
        // The driver's message is logged, then thrown again as a plain runtime_error for the host.
        Log(e.what());
        throw std::runtime_error(e.what());
    }
    for (int i = 0; i < 67; ++i)
        Log("Database connection established!");
    // Set only after a successful connect.
    DBFile = file;
}

void cSqlbridge::SetDBFile(const std::string& file, DBTYPE type)
{
    Connect(file, type);
}

OdbcConnection& cSqlbridge::Db() const
{
    // Every data call comes through here, so each throws the same error while no connection is
    // open.
    if (!Connection)
        throw std::runtime_error(TranslateUtf8("DBConnector: Not connected to a database!"));
    return *Connection;
}

bool cSqlbridge::AddToDB(const cStomachPattern& pattern)
{
    return animaltable::Add(Db(), Names, pattern.GetProperties().GetMap(), LastErrorText);
}

bool cSqlbridge::DeleteFromDB(const std::string& picture, std::string animal)
{
    return animaltable::Delete(Db(), Names, picture, animal, LastErrorText);
}

int cSqlbridge::GetNumPicsOfAnimal(const std::string& animal) const
{
    return animaltable::CountOfAnimal(Db(), Names, animal);
}

void cSqlbridge::GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const
{
    animaltable::PicsOfAnimal(Db(), Names, animal, list);
}

int cSqlbridge::CanBeAnalyzed(const std::string& picture)
{
    return animaltable::State(Db(), Names, picture);
}

bool cSqlbridge::CheckDatabaseFormat()
{
    animaltable::CheckFormat(Db(), Names);
    // CheckFormat reports a bad table by throwing, so this returns true or throws.
    return true;
}

optPanel* cSqlbridge::GetOptionPanel(wxWindow* parent)
{
    // A new page on every call; the caller owns it, and it keeps a raw pointer to this connector.
    return new optSqlbridge(parent, this);
}

extern "C" BP_VISIBLE cDBConnector* GetDBConnector(IApp* app)
{
    // The exported entry point the host looks up; the host releases the object through Shutdown.
    return new cSqlbridge(app);
}
