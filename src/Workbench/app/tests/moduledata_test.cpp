// The module data without the program around it: an application object of
// the test's own (its few members the module data calls), the test
// connector beside the test program, and an existing, empty pattern
// database.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App.h"
#include "DBConnector.h"
#include "IAnalysisPlugin.h"
#include "ModuleData.h"
#include "PatPlugin.h"
#include "PluginBinding.h"
#include "WndMain.h"
#include "host_services_fakes.h"

// The module data reaches the application through this global; the test points it at its local app
// and clears it at the end.
cApp* g_App = nullptr;

cApp::cApp()
{
    // The fakes let the test write the module settings that the module data reads while it is
    // built.
    Settings = std::make_unique<FakeSettings>();
    Log = std::make_unique<FakeLog>();
}
cApp::~cApp() = default;
bool cApp::OnInit() { return true; }
int cApp::OnExit() { return 0; }
bool cApp::OnExceptionInMainLoop() { return false; }
wxWindow* cApp::GetWndMain() { return nullptr; }
std::string cApp::GetCmnDataDir() { return ""; }
// Every question the module data asks is answered no.
bool cApp::AskYesNo(const std::string&, const std::string&) { return false; }
void cApp::LoadLocaleForModule(const std::string&) {}
void cApp::MustExit(bool) {}

namespace {

class Plugin : public IAnalysisPlugin {
public:
    std::string GetName() const override { return "Added"; }
    std::string GetVersion() const override { return "v0"; }
    std::string GetDescription() const override { return ""; }
    std::string GetFileName() const override { return ""; }
    void DisplayHelp() const override {}
    // Counts shutdowns so the test can prove that the module data never ended the added plugin.
    void Shutdown() override { ++Ended; }
    void Execute(cStomachPattern&, const cImage&, std::string) override {}
    optPanel* GetOptionPanel(wxWindow*) override { return nullptr; }
    int Ended = 0;
};

}  // namespace

TEST(ModuleData, AnAddedAnalysisPluginIsListedAndNeverEnded)
{
    cApp app;
    g_App = &app;
    const std::string dir = MakeTempDir("moduledata");
    // An existing but empty file named by "Datafile" is the pattern database that gets opened.
    std::ofstream(dir + "/KM.db").close();
    auto& settings = static_cast<FakeSettings&>(*app.GetSettings());
    settings.Module = {{"DBConnector", "TestConnector.dll"},
                       {"Database/File", dir + "/table.txt"},
                       {"Datafile", dir + "/KM.db"},
                       {"ExclusiveLock", "0"}};
    Plugin plugin;
    {
        // Scoped so that the destructor runs before the checks after the block.
        cModuleData data("TestModule");
        data.AddAnalysisPlugin(&plugin);
        const std::vector<IPlugin*> plugins = data.GetLoadedPlugins();
        // Three entries: the pattern plugin, the connector and the added plugin, in that order.
        ASSERT_EQ(plugins.size(), 3u);
        EXPECT_EQ(plugins[1], data.GetConnector());
        EXPECT_EQ(plugins[2], &plugin);
    }
    // A plugin added without a library is neither shut down nor unloaded.
    EXPECT_EQ(plugin.Ended, 0);
    // The test connector records its own end in the module settings; "yes" shows the destructor
    // ended it.
    EXPECT_EQ(settings.Module["TestConnector/Ended"], "yes");
    g_App = nullptr;
}
