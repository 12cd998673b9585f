#pragma once
// The database connector: how Workbench and Lineup reach the external table
// of animal data that the field workers keep beside the pattern database.
// A connector library exports only GetDBConnector; the object it makes is
// ended by its own Shutdown, before the library is unloaded.

#include <string>
#include <vector>

#include "HostVisibility.h"
#include "IPlugin.h"

class IApp;
class cStomachPattern;
class optPanel;
class wxWindow;

class BP_VISIBLE cDBConnector : public IPlugin {
public:
    // The kind of external database; every host passes DBTYPE_MSACCESS.
    enum DBTYPE { DBTYPE_MSACCESS = 0 };

    // One record of an animal as the single-animal view lists it.
    struct sPatternFile {
        std::string PictureFile;
        std::string PatternImageFile;
    };

    virtual ~cDBConnector() {}

    // Failures are thrown with a text meant for the user.
    virtual void Connect(const std::string& file, DBTYPE type) = 0;
    virtual void SetDBFile(const std::string& file, DBTYPE type) = 0;
    // False: not recorded, LastError tells why.
    virtual bool AddToDB(const cStomachPattern& pattern) = 0;
    virtual bool DeleteFromDB(const std::string& picture, std::string animal) = 0;
    virtual int GetNumPicsOfAnimal(const std::string& animal) const = 0;
    // Puts one entry per record of the animal into the list, in table order.
    virtual void GetAllPicsOfAnimal(const std::string& animal, std::vector<sPatternFile>& list) const = 0;
    virtual std::string LastError() const = 0;
    // 0: may be processed; 1: already recorded with an animal; 2: not in the table.
    virtual int CanBeAnalyzed(const std::string& picture) = 0;
    // Throws naming the first key column the table lacks.
    virtual bool CheckDatabaseFormat() = 0;
    // A new options page the caller owns, or null.
    virtual optPanel* GetOptionPanel(wxWindow* parent) = 0;
    // Without the dot.
    virtual std::string getDefaultExtension() const = 0;

    // The external database file; empty until a connect succeeds.
    const std::string& GetDBFile() const { return DBFile; }

protected:
    std::string DBFile;
};

// The export of every connector library, with C linkage.
typedef cDBConnector* (*GetDBConnectorFunction)(IApp* app);
