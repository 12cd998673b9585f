#pragma once
// The species module's data: its database connector and the external table
// it keeps, the internal pattern database under its folder lock, and the
// analysis plugins that add their data to every new pattern.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompViewRoad.h"
#include "DatabaseHost.h"

class IAnalysisPlugin;
class cRanking;
class IPlugin;
class cDBConnector;
class cImage;
class cPluginLibrary;
class cStomachDB;
class cStomachPattern;

class cModuleData : public IDatabaseHost, public ICompViewData {
public:
    explicit cModuleData(const std::string& moduleSettingsName);
    ~cModuleData() override;
    cModuleData(const cModuleData&) = delete;
    cModuleData& operator=(const cModuleData&) = delete;

    cDBConnector* GetConnector() const { return Connector; }
    cStomachDB* GetStomachDB() const { return StomachDB.get(); }

    // A plugin that comes from no library of ours: the module data neither
    // ends it nor unloads anything for it.
    void AddAnalysisPlugin(IAnalysisPlugin* plugin);
    void ExecuteAnalyzePlugins(cStomachPattern& pattern, const cImage& image,
                               const std::string& fileName) override;
    // The pattern plugin, the connector, then the analysis plugins.
    std::vector<IPlugin*> GetLoadedPlugins() const;

    // Ranks the pattern against every stored pattern on all cores behind a
    // progress dialog; the first count pattern IDs, best first.
    std::vector<PatternID> GetMostSimiliar(const cStomachPattern* pattern, unsigned count) override;
    // The whole ranking of the latest search, best first.
    const std::vector<PatternID>& GetLastResult() const;
    // The number of searches since the module data was made.
    int GetNumComparisons() const;
    // The database self check, its questions and its export.
    void DoSelfCheck(const std::string& file);

    // Where the external table lies: the module's "Database/File", or the
    // global one for "USECOMMON", or (first start) the user's choice. A
    // drive-letter path from older settings makes the user choose.
    std::string GetDatabaseFileName() const;
    // The File menu's change of the internal database (takes effect at the
    // next start).
    void SelectNewIntDB();

    // IDatabaseHost: the pattern database's questions and the connector.
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowWarning(const std::string& caption, const std::string& text) override;
    bool AddToExternalDB(const cStomachPattern& pattern, std::string& lastError) override;

    // The compare view's stores go to the pattern database, its question to
    // the connector (none: every picture may be processed).
    std::string AddNewAnimal(const sAnimalData::Pattern& record) override;
    void AddPatternToAnimal(std::uint32_t animalID, const sAnimalData::Pattern& record) override;
    std::string GetAnimalName(std::uint32_t animalID) override;
    int CanBeAnalyzed(const std::string& picture) override;

    // IAnimalLoads: the pattern database's loads as the compare view holds them.
    sShownAnimal LoadAnimal(std::uint32_t id) override;
    void FreeAnimal(std::uint32_t id) override;

private:
    // Throws when no pattern database is open.
    cStomachDB& OpenStomachDB() const;
    void LoadDBConnector();
    void LoadStomachDB();
    std::unique_ptr<cStomachDB> createStomachDB(std::string path);
    std::string GetNewIntDBLocation();
    void LoadPlugins();
    void LoadPlugin(const std::string& name);
    // The global setting "ComparisonCacheMB" for the pattern database's
    // comparison cache.
    void ApplyComparisonCacheBudget();

    cDBConnector* Connector = nullptr;
    std::unique_ptr<cPluginLibrary> ConnectorLibrary;
    std::string ModuleSettingsName;
    std::unique_ptr<cStomachDB> StomachDB;
    std::vector<std::pair<IAnalysisPlugin*, std::shared_ptr<cPluginLibrary>>> AnalysisPlugins;
    std::unique_ptr<cRanking> Ranking;
};

// True for a folder a database must not be put in: not writable, or inside
// the program's installation (where "C:\Program" pointed originally).
bool IsProtectedDatabaseFolder(const std::string& folder);
