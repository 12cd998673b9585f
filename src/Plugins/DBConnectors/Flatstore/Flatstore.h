#pragma once
// The text-table connector: the external table is a tab-separated text file
// that a spreadsheet program opens. The whole table lives in memory and the
// file is rewritten after every change. Workbench and Lineup (and a person
// with a spreadsheet) may work on the same file: before every change, and
// before every lookup, a file whose size or modification time changed since
// the last load is read again.

#include <cstdint>
#include <string>
#include <vector>

#include "DBConnector.h"
#include "FlatTable.h"

struct stat;

class Flatstore : public cDBConnector {
public:
    explicit Flatstore(IApp* app);
    // Every change is saved when it is made, so only the key-column names
    // are handed to the settings here.
    ~Flatstore() override;

    std::string GetName() const override { return "Flatstore"; }
    std::string GetVersion() const override { return "v1.0"; }
    std::string GetDescription() const override;
    std::string GetFileName() const override { return "Flatstore.dll"; }
    void DisplayHelp() const override;
    void Shutdown() override { delete this; }

    void Connect(const std::string& file, DBTYPE type) override;
    void SetDBFile(const std::string& file, DBTYPE type) override;
    // A column name, picture path, animal name or pattern-image name that
    // holds a TAB or line break refuses the record: false, nothing written.
    bool AddToDB(const cStomachPattern& pattern) override;
    bool DeleteFromDB(const std::string& picture, std::string animal) override;
    int GetNumPicsOfAnimal(const std::string& animal) const override;
    // Empties the list first.
    void GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const override;
    // Why the last refused record was refused.
    std::string LastError() const override { return Refused; }
    int CanBeAnalyzed(const std::string& picture) override;
    bool CheckDatabaseFormat() override;
    optPanel* GetOptionPanel(wxWindow* parent) override;
    std::string getDefaultExtension() const override { return "txt"; }

    // For the options page.
    int ColumnIndex(const std::string& name) const;
    const KeyColumns& Keys() const { return Columns; }
    // Gives the key columns new names, in the table's header too, so the
    // records keep their cells. Every rename is checked first (the old column
    // exists, the new name is neither empty nor taken and holds no TAB or
    // line break); a refusal is thrown and changes nothing.
    void RenameKeyColumns(const KeyColumns& names);

private:
    // What identifies the file's contents as last loaded: size and
    // modification time, or nothing when the file cannot be examined.
    struct FileStamp {
        bool Valid = false;
        uint64_t Size = 0;
        int64_t ModifiedNs = 0;
        bool operator==(const FileStamp& o) const
        {
            return Valid && o.Valid && Size == o.Size && ModifiedNs == o.ModifiedNs;
        }
    };
    static FileStamp StampOf(const struct stat& st);
    static FileStamp StampOf(const std::string& file);

    // Connecting: a missing file may be made anew when the user agrees.
    void LoadTable(const std::string& file);
    // The file as the table; false when there is no such file.
    bool ReadTable(const std::string& file) const;
    void SaveTable(const std::string& file, const FlatTable& table);
    // Before a change or a lookup: a changed file, or one whose last load
    // failed, is loaded again (and a failure thrown); a vanished file is an
    // error.
    void ReloadIfChanged() const;
    // Saves the changed copy and only then takes it as the table.
    void Commit(FlatTable changed);
    void Log(const std::string& text) const;

    IApp* App;  // not owned
    KeyColumns Columns;
    // The file as last read; lookups read it again when it changed.
    mutable FlatTable Table;
    mutable FileStamp Loaded;
    // The last load failed: the table in memory is not the file's, so
    // nothing may be saved until a load succeeds.
    mutable bool LoadFailed = false;
    std::string Refused;
};
