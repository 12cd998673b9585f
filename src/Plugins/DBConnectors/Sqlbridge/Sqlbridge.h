#pragma once
// The ODBC connector: the external animal table lies in a database file that
// is reached through the ODBC driver manager. Here the file is an SQLite
// database (".sqlite", ".sqlite3", ".db", or ".mdb" for settings made for
// the MS Access files of other systems); the names of the table and of its
// three key columns are module settings.

#include <memory>
#include <string>
#include <vector>

#include "AnimalTable.h"
#include "DBConnector.h"

class ISettings;
class OdbcConnection;

class cSqlbridge : public cDBConnector {
public:
    // Reads the four names from the module settings; a missing one throws.
    explicit cSqlbridge(IApp* app);
    // Commits, closes the connection and hands the names back to the
    // settings; nothing escapes it.
    ~cSqlbridge() override;

    std::string GetName() const override { return "Sqlbridge"; }
    std::string GetVersion() const override { return "v1.0"; }
    std::string GetDescription() const override;
    std::string GetFileName() const override { return "Sqlbridge.dll"; }
    void DisplayHelp() const override;
    void Shutdown() override { delete this; }

    void Connect(const std::string& file, DBTYPE type) override;
    void SetDBFile(const std::string& file, DBTYPE type) override;
    bool AddToDB(const cStomachPattern& pattern) override;
    bool DeleteFromDB(const std::string& picture, std::string animal) override;
    int GetNumPicsOfAnimal(const std::string& animal) const override;
    void GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const override;
    std::string LastError() const override { return LastErrorText; }
    int CanBeAnalyzed(const std::string& picture) override;
    bool CheckDatabaseFormat() override;
    optPanel* GetOptionPanel(wxWindow* parent) override;
    std::string getDefaultExtension() const override { return "mdb"; }

    void LoadSettings();
    void SaveSettings();

    // The names the options page edits.
    TableNames Names;

private:
    OdbcConnection& Db() const;
    void Log(const std::string& text) const;

    std::unique_ptr<OdbcConnection> Connection;
    std::string LastErrorText;
    ISettings* Settings;  // not owned
    IApp* App;            // not owned
};
