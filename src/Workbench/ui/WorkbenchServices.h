#pragma once
// What the frame's commands and dialogs need of the running program beyond
// IApp: the loaded plugins, the module's connector page, the pattern
// database's file and the module data's two commands. The application object
// provides it once the module data exists; tests put in fakes.

#include <string>
#include <vector>

class IPlugin;
class optPanel;
class wxWindow;

class IWorkbenchServices {
public:
    virtual ~IWorkbenchServices() {}
    // The pattern plugin, the connector, the analysis plugins in load order,
    // then the general plugins.
    virtual std::vector<IPlugin*> GetLoadedPlugins() = 0;
    // The connector's new hidden page on parent, or null when it has none.
    virtual optPanel* GetConnectorOptionPanel(wxWindow* parent) = 0;
    // The pattern database's file, as the database was opened with it.
    virtual std::string GetDatabaseFile() = 0;
    virtual void SelectNewIntDB() = 0;
    virtual void DoSelfCheck(const std::string& file) = 0;
};

// Null until the application sets it; the commands that need it then do nothing.
IWorkbenchServices* WorkbenchServices();
void SetWorkbenchServices(IWorkbenchServices* services);
