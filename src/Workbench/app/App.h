#pragma once
// Workbench's application object: owns what lives as long as the program
// (log, settings, pattern plugin and its library, the module data, the
// command line, the single-instance guard, the locale) and runs start-up,
// batch mode and shut-down.

#include <memory>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/snglinst.h>
#include <wx/weakref.h>

#include "CmdLineParams.h"
#include "IApp.h"
#include "IUserPrompt.h"

class IGeneralPlugin;
class IPlugin;
class cModuleData;
class cPatPlugin;
class cPluginLibrary;
class cWndMain;
class wxIdleEvent;

class cApp : public IApp, public IUserPrompt {
public:
    cApp();
    ~cApp() override;

    bool OnInit() override;
    int OnExit() override;
    bool OnExceptionInMainLoop() override;

    ISettings* GetSettings() override { return Settings.get(); }
    wxWindow* GetWndMain() override;
    std::string GetCmnDataDir() override;
    ILog* GetLog() override { return Log.get(); }

    bool AskYesNo(const std::string& text, const std::string& title) override;

    std::string GetModuleSettingsFileName() const { return ModuleSettingsName; }
    cModuleData* GetModuleData() const { return ModuleData.get(); }
    cWndMain* GetMainFrame() const { return MainFrame; }
    // The module data's plugins, then the general plugins.
    std::vector<IPlugin*> GetLoadedPlugins() const;
    void LoadLocaleForModule(const std::string& name);

    void OnPictureSaved(const std::string& picture, const std::string& animal);
    void MustExit(bool exit);

private:
    void CheckInstances();
    void ParseCommandLine();
    void LoadSettings();
    void CreateGUI();
    void LoadPatternPlugin();
    void LoadModule();
    void LoadGeneralPlugins();
    void InitPythonAPI();
    void OnIdle(wxIdleEvent& event);
    void StartLog();

    std::unique_ptr<ILog> Log;
    std::unique_ptr<ISettings> Settings;
    std::unique_ptr<cPatPlugin> PatPlugin;
    std::unique_ptr<cPluginLibrary> PatPluginLibrary;
    std::unique_ptr<cModuleData> ModuleData;
    // Empty once the frame is destroyed: plugins and the module data ask
    // for it while the program ends.
    wxWeakRef<cWndMain> MainFrame;
    std::string ModuleSettingsName;
    std::string PictureFile;
    bool FirstPictureLoaded = false;
    CmdLineParams CommandLine;
    bool CommandLineRead = false;
    std::vector<IGeneralPlugin*> GeneralPlugins;
    bool MustExitFlag = false;
    std::unique_ptr<wxSingleInstanceChecker> InstanceChecker;
    bool InstanceGuarded = false;
    wxLocale Locale;
};

extern cApp* g_App;

wxDECLARE_APP(cApp);
