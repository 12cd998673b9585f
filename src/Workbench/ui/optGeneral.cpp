/*
 * Builds and fills the read-only General page of the options dialog, three text fields showing the
 * global settings file, the module settings file and the pattern database file. The constructor
 * lays the fields out and then fills them once from the running application. Nothing is ever
 * written back. SettingsFilePath prefers the path the settings object reports it loaded from, and
 * otherwise puts the name plus ".xml" into the common data folder.
 */
#include "optGeneral.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "IApp.h"
#include "ISettings.h"
#include "Settings.h"
#include "WorkbenchServices.h"

std::string SettingsFilePath(const std::string& cmnDataDir, const std::string& name,
                             const std::string& loadedPath)
{
    // A non-empty loaded path wins outright; folder and name are then not looked at.
    if (!loadedPath.empty())
        return loadedPath;
    // A folder given with or without its trailing separator.
    wxFileName folder = wxFileName::DirName(wxString::FromUTF8(cmnDataDir));
    // On a POSIX system, folder "/data/" or "/data" with name "KM" both give "/data/KM.xml".
    folder.SetFullName(wxString::FromUTF8(name + ".xml"));
    return folder.GetFullPath().utf8_string();
}

optGeneral::optGeneral(wxWindow* parent) : optPanel(parent)
{
    SetupUI();
    // Must follow SetupUI, which creates the three fields Fill writes into.
    Fill();
}

void optGeneral::SetupUI()
{
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("General")), wxVERTICAL);
    wxWindow* boxWindow = box->GetStaticBox();
    auto* grid = new wxGridSizer(0, 2, 0, 0);
    auto addRow = [&](const wxString& label, wxTextCtrl*& field) {
        grid->Add(new wxStaticText(boxWindow, wxID_ANY, label), 0, wxALL, 5);
        field = new wxTextCtrl(boxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
        grid->Add(field, 0, wxALL | wxEXPAND, 5);
    };
    addRow(_("Global configuration file"), GlobalFileText);
    addRow(_("Module configuration file"), ModuleFileText);
    addRow(_("Internal database"), DatabaseText);
    box->Add(grid, 0, wxEXPAND);
    SetSizer(box);
    Layout();
    Hide();
}

void optGeneral::Fill()
{
    // An application that is not an IApp leaves all three fields empty.
    IApp* app = dynamic_cast<IApp*>(wxTheApp);
    if (!app)
        return;
    const std::string folder = app->GetCmnDataDir();
    if (ISettings* settings = app->GetSettings()) {
        // The files the running program actually read, wherever they came from.
        auto* loaded = dynamic_cast<cSettings*>(settings);
        const std::string global = settings->GetGlobalSettingsFile();
        const std::string module = settings->GetModuleSettingsFileName();
        GlobalFileText->SetValue(wxString::FromUTF8(SettingsFilePath(
            folder, global, loaded ? loaded->LoadedFilePath(cSettings::opGLOBAL) : std::string())));
        ModuleFileText->SetValue(wxString::FromUTF8(SettingsFilePath(
            folder, module, loaded ? loaded->LoadedFilePath(cSettings::opMODULE) : std::string())));
    }
    // Before the services are set, the database field stays empty while the settings fields are
    // still filled.
    if (IWorkbenchServices* services = WorkbenchServices())
        DatabaseText->SetValue(wxString::FromUTF8(services->GetDatabaseFile()));
}
