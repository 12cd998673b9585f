#pragma once
// Lineup's application object: the IApp that the connector receives. It
// reads the profiles, lets the user choose one (or takes the one the command
// line names), loads the profile's connector and, at the end, writes the
// profiles back. It never ends its connector.

#include <memory>
#include <string>
#include <vector>

#include <wx/intl.h>

#include "IApp.h"
#include "Profiles.h"

class cDBConnector;
class cSettings;

namespace lineup {

class luSortFiles;
class luWndMain;

class luApp : public IApp {
public:
    luApp();
    ~luApp() override;

    bool OnInit() override;
    int OnExit() override;

    ISettings* GetSettings() override;
    wxWindow* GetWndMain() override;
    // The user data folder + "/CmnData/", as Workbench has it without "-d".
    std::string GetCmnDataDir() override;
    ILog* GetLog() override { return Log; }

    void LoadSettings();
    std::vector<luProfile> loadProfiles();
    bool SetProfile(const std::string& moduleFile);
    bool ChooseProfile();
    void LoadDBPlugin();
    void LoadLocaleForModule(const std::string& name);

    luProfile& GetProfile() { return Profile; }
    cDBConnector* GetConnector() const { return Connector; }
    luSortFiles* GetSorter() const { return Sorter.get(); }

protected:
    std::unique_ptr<cSettings> Settings;
    std::unique_ptr<ProfileManager> Manager;
    ILog* Log = nullptr;  // lives until the process ends: the connector may still log
    luWndMain* MainFrame = nullptr;
    cDBConnector* Connector = nullptr;  // never ended, its library never unloaded
    std::vector<luProfile> Profiles;
    luProfile Profile;
    std::unique_ptr<luSortFiles> Sorter;
    wxLocale Locale;
};

// The one application object.
extern luApp* g_App;

}  // namespace lineup
