/*
 * A modal dialog that loads one animal's patterns into a scrolled strip. The user either keeps
 * them all or deletes the selected one, and either choice ends the dialog. The constructor loads
 * the animal from the module database and holds it until ReleaseAnimal gives it back; the
 * destructor and a failed construction both call it. Held is the database the load came from, and
 * it is null while nothing is held. A close that can be vetoed is refused, so the two buttons end
 * the dialog, and the MaxPats module setting caps how many patterns "Keep all" accepts.
 */
#include "DlgChooseCmpPattern.h"

#include <exception>
#include <stdexcept>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "DBViewLogic.h"
#include "Globals.h"
#include "HelpFile.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "PatPlugin.h"
#include "TranslatedFormat.h"
#include "WndScrolledPattern.h"
#include "wxDlgShowHelp.h"

namespace {

ISettings* ModuleSettings()
{
    // dynamic_cast yields null when the running app is no IApp, and then every setting falls back
    // to its default.
    IApp* app = dynamic_cast<IApp*>(wxTheApp);
    return app ? app->GetSettings() : nullptr;
}

int ReadModuleInt(const char* key, int def)
{
    ISettings* settings = ModuleSettings();
    return settings ? settings->GetOptionInt(settings->GetModuleSettingsFileName(), key, def) : def;
}

}  // namespace

wxBEGIN_EVENT_TABLE(cDlgChooseCmpPattern, wxDialog)
    EVT_BUTTON(cDlgChooseCmpPattern::ID_TAKE_ALL, cDlgChooseCmpPattern::OnTakeAll)
    EVT_BUTTON(cDlgChooseCmpPattern::ID_DELETE_SELECTED, cDlgChooseCmpPattern::OnDeleteSelected)
    EVT_BUTTON(wxID_HELP, cDlgChooseCmpPattern::OnHelp)
    EVT_CLOSE(cDlgChooseCmpPattern::OnClose)
    EVT_RADIOBOX(cDlgChooseCmpPattern::ID_DISPLAY, cDlgChooseCmpPattern::OnChangeView)
wxEND_EVENT_TABLE()

cDlgChooseCmpPattern::cDlgChooseCmpPattern(wxWindow* parent, unsigned int animalID, int style)
    : wxDialog(parent, wxID_ANY, _("Choose pattern to delete"), wxDefaultPosition, wxSize(900, 500), style),
      ShowOrigKey("DlgchoosePattern/ShowOrig")
{
    // SetupUI must run first, because LoadPatterns fills the strip that SetupUI creates.
    SetupUI();
    try {
        LoadPatterns(animalID);
        // A module file without the key sets no limit: refusing here would
        // fail an association whose pattern is already stored.
        MaxPats = ReadModuleInt("MaxPats", -1);
    } catch (...) {
        // A throwing constructor gets no destructor call, so any load taken is given back here
        // before the exception leaves.
        ReleaseAnimal();
        throw;
    }
}

cDlgChooseCmpPattern::~cDlgChooseCmpPattern()
{
    ReleaseAnimal();
}

void cDlgChooseCmpPattern::ReleaseAnimal()
{
    if (!Held)
        return;
    // Held is cleared before FreeAnimal, so a later call, such as the destructor's after a failed
    // free, does nothing.
    cStomachDB* db = Held;
    Held = nullptr;
    try {
        db->FreeAnimal(Animal.ID);
    } catch (const std::exception& e) {
        // Only reached when the animal went elsewhere; its load went with it.
        if (ILog* log = HostLog())
            log->Warning(e.what(), "");
    }
}

void cDlgChooseCmpPattern::SetupUI()
{
    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    mainSizer->Add(left, 1, wxEXPAND);
    mainSizer->Add(right, 0, wxEXPAND);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Existing patterns")), wxVERTICAL);
    left->Add(box, 1, wxEXPAND);
    Strip = new cWndScrolledPattern(this, wxHSCROLL | wxVSCROLL,
                                    g_PatPlugin ? g_PatPlugin->getStomImagePainter() : nullptr);
    Strip->RemoveDisplay(cWndScrolledPattern::SHOW_ANIMALNAME);
    box->Add(Strip, 1, wxEXPAND | wxALL, 5);

    const wxString choices[] = {_("Two-color"), _("Original")};
    DisplayBox = new wxRadioBox(this, ID_DISPLAY, _("Display"), wxDefaultPosition, wxDefaultSize, 2, choices, 1,
                                wxRA_SPECIFY_COLS);
    right->Add(DisplayBox, 0, wxEXPAND | wxALL, 5);
    right->AddStretchSpacer(1);
    right->Add(new wxButton(this, wxID_HELP, _("Help")), 0, wxEXPAND | wxALL, 5);
    right->AddSpacer(10);
    right->Add(new wxButton(this, ID_TAKE_ALL, _("Keep all patterns")), 0, wxEXPAND | wxALL, 5);
    right->Add(new wxButton(this, ID_DELETE_SELECTED, _("Delete selected pattern")), 0, wxEXPAND | wxALL, 5);

    // A stored value of 1, or no stored value (the default is 1), selects Original; any other
    // value selects Two-color.
    DisplayBox->SetSelection(ReadModuleInt(ShowOrigKey.c_str(), 1) == 1 ? 1 : 0);
    wxCommandEvent none;
    // The handler runs once by hand so the strip starts in the chosen mode; its event argument is
    // never read.
    OnChangeView(none);
    SetSizer(mainSizer);
    Layout();
}

void cDlgChooseCmpPattern::LoadPatterns(unsigned int animalID)
{
    cStomachDB* db = ModuleDatabase().Database;
    if (!db)
        throw std::runtime_error(_("StomachDB does not exist!").utf8_string());
    // The new animal is loaded before the old load is released, so a throwing LoadAnimal leaves
    // the previous state untouched.
    sAnimalData animal = db->LoadAnimal(animalID);
    ReleaseAnimal();
    Held = db;
    Animal = std::move(animal);
    Strip->Clear();
    Strip->Add(Animal.patterns);
    // The new cells take the display choice made before they existed.
    Strip->UpdateDisplay();
}

void cDlgChooseCmpPattern::OnChangeView(wxCommandEvent&)
{
    if (DisplayBox->GetSelection() == 0)
        Strip->DrawPatterns();
    else
        Strip->DrawImages();
    Strip->UpdateDisplay();
    Refresh(true);
}

void cDlgChooseCmpPattern::OnTakeAll(wxCommandEvent&)
{
    const auto count = static_cast<std::int32_t>(Animal.patterns.size());
    // A MaxPats of -1 means no limit. With MaxPats 4 and 5 patterns, the user is told to delete
    // one and the dialog stays open.
    if (MaxPats < count && MaxPats != -1) {
        wxMessageBox(FormatTranslated("Only %d patterns can be saved, you must delete one!", MaxPats),
                     _("Too many patterns!"), wxOK | wxICON_ERROR, this);
        return;
    }
    EndModal(ENDED);
}

void cDlgChooseCmpPattern::OnDeleteSelected(wxCommandEvent&)
{
    // The selection is read before Clear empties the strip.
    const int index = Strip->GetCurrSelection();
    // The cells must not paint the belly image that the deletion frees.
    Strip->Clear();
    try {
        if (!Held)
            throw std::runtime_error(_("StomachDB does not exist!").utf8_string());
        // Removes the files and record and saves the database file at once.
        Held->DeletePatternFromAnimal(Animal.ID, index);
    } catch (const std::exception& e) {
        // The database took the deletion back; show the animal as it stands.
        Strip->Add(Animal.patterns);
        Strip->Refresh();
        if (ILog* log = HostLog())
            log->Error(e.what(), "");
        else
            wxMessageBox(wxString::FromUTF8(e.what()), _("Error!"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The same index is dropped from the local copy, so it matches the database.
    Animal.patterns.erase(Animal.patterns.begin() + index);
    EndModal(ENDED);
}

void cDlgChooseCmpPattern::OnClose(wxCloseEvent& event)
{
    // A forced close cannot be vetoed and is let through.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    wxMessageBox(_("Please close the dialog with the two buttons!"), _("Error!"), wxOK | wxICON_ERROR, this);
}

void cDlgChooseCmpPattern::OnHelp(wxCommandEvent&)
{
    // The manual's path comes from ResolveHelpFile.
    wxDlgShowHelp help(this, _("Dialog"), _("Help for dialog ") + "\"" + _("Choose pattern to delete") + "\"",
                       wxString(), wxString::FromUTF8(ResolveHelpFile("Help/Bellyprint Manual.pdf")));
    help.SetHelpText(
        _("The dialog shows all patterns that are associated to the currently selected animal.\n"
          "It lets you choose to delete one of these patterns or take all patterns for next comparison process.\n"
          "Recommended: Take all patterns until you have about 3 or 4 patterns of the animal. Then choose the worst "
          "pattern with the mouse and delete it.")
            .utf8_string());
    help.ShowModal();
}
