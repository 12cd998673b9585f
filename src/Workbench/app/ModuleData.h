#pragma once
// The species module's data: its database connector and the external table
// it keeps, the internal pattern database under its folder lock, and the
// analysis plugins that add their data to every new pattern.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseHost.h"

class IAnalysisPlugin;
class IPlugin;
class cDBConnector;
class cImage;
class cPluginLibrary;
class cStomachDB;
class cStomachPattern;

class cModuleData : public IDatabaseHost {
public:
    explicit cModuleData(const std::string& moduleSettingsName);
    ~cModuleData() override;
    cModuleData(const cModuleData&) = delete;
    cModuleData& operator=(const cModuleData&) = delete;

    cDBConnector* GetConnector() const { return Connector; }
    cStomachDB* GetStomachDB() const { return StomachDB.get(); }

    void AddAnalysisPlugin(IAnalysisPlugin* plugin);
    void ExecuteAnalyzePlugins(cStomachPattern& pattern, const cImage& image,
                               const std::string& fileName);
    // The pattern plugin, the connector, then the analysis plugins.
    std::vector<IPlugin*> GetLoadedPlugins() const;

    // Where the external table lies: the module's "Database/File", or the
    // global one for "USECOMMON", or (first start) the user's choice.
    std::string GetDatabaseFileName() const;
    // The File menu's change of the internal database (takes effect at the
    // next start).
    void SelectNewIntDB();

    // IDatabaseHost: the pattern database's questions and the connector.
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowWarning(const std::string& caption, const std::string& text) override;
    bool AddToExternalDB(const cStomachPattern& pattern, std::string& lastError) override;

private:
    void LoadDBConnector();
    void LoadStomachDB();
    std::unique_ptr<cStomachDB> createStomachDB(std::string path);
    std::string GetNewIntDBLocation();
    void LoadPlugins();
    void LoadPlugin(const std::string& name);

    cDBConnector* Connector = nullptr;
    std::unique_ptr<cPluginLibrary> ConnectorLibrary;
    std::string ModuleSettingsName;
    std::unique_ptr<cStomachDB> StomachDB;
    std::vector<std::pair<IAnalysisPlugin*, std::shared_ptr<cPluginLibrary>>> AnalysisPlugins;
};

// True for a folder a database must not be put in: not writable, or inside
// the program's installation (where "C:\Program" pointed originally).
bool IsProtectedDatabaseFolder(const std::string& folder);
