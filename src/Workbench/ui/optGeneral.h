#pragma once
// Workbench's own page of the options dialog: which settings files and which
// pattern database the running module works with. Read-only.

#include <string>

#include "optPanel.h"

class wxTextCtrl;

class optGeneral : public optPanel {
public:
    explicit optGeneral(wxWindow* parent);

    void SetupUI();
    void Fill();
    bool SaveSettings() override { return true; }

    wxTextCtrl* GetGlobalFileText() const { return GlobalFileText; }
    wxTextCtrl* GetModuleFileText() const { return ModuleFileText; }
    wxTextCtrl* GetDatabaseText() const { return DatabaseText; }

private:
    wxTextCtrl* GlobalFileText = nullptr;
    wxTextCtrl* ModuleFileText = nullptr;
    wxTextCtrl* DatabaseText = nullptr;
};

// The path a settings file was read from; for a settings object that cannot
// tell, the file in the common data folder. Exactly one separator stands
// between folder and name.
std::string SettingsFilePath(const std::string& cmnDataDir, const std::string& name,
                             const std::string& loadedPath);
