/*
 * Provides shared pieces for analysis plugins: translated identity texts, help display, and access
 * to the app's settings, which throws when there are none. cOneColumnPlugin reads its column name
 * from the settings during construction, asking the user through a text dialog when LoadColumnName
 * calls for it. optOneColumn edits that name and writes it back through SetColumnName.
 * cAnalysisDialog lays out a picture with its file path, the caller's controls, and Help and OK
 * buttons. cChoiceDialog uses that layout to turn a radio selection into a code, which it stores
 * in the pattern's properties under the plugin's column name.
 */
#include "AnalysisPlugin.h"

#include <stdexcept>

#include <wx/button.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "IApp.h"
#include "ISettings.h"
#include "PatPluginSupport.h"
#include "ProgramFolder.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"
#include "wxDisplayFile.h"
#include "wxDlgShowHelp.h"
#include "wxZoomedPicWidget.h"

// Text is kept in std::string as UTF-8, and these two functions convert at the wx boundary.
wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

std::string ToUtf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

void ShowPluginError(const std::string& text)
{
    wxMessageBox(FromUtf8(text), _("Error!"), wxOK | wxICON_ERROR);
}

cAnalysisPluginBase::cAnalysisPluginBase(IApp* app, const AnalysisIdentity& identity) : App(app), Ident(identity) {}

std::string cAnalysisPluginBase::GetName() const
{
    return TranslateUtf8(Ident.Name);
}

std::string cAnalysisPluginBase::GetVersion() const
{
    return TranslateUtf8("v2.0");
}

std::string cAnalysisPluginBase::GetDescription() const
{
    return TranslateUtf8(Ident.Description);
}

std::string cAnalysisPluginBase::GetFileName() const
{
    return TranslateUtf8(Ident.FileName);
}

// Manuals flagged as translated go through ResolveHelpFile; others are joined to the program
// folder as they are. Any std::exception becomes a logged error instead of leaving the method.
void cAnalysisPluginBase::DisplayHelp() const
{
    try {
        if (Ident.ManualTranslated)
            wxDisplayFile(ResolveHelpFile(Ident.ManualFile));
        else
            wxDisplayFile(ProgramFolder() + "/" + Ident.ManualFile);
    } catch (const std::exception& e) {
        wxLogError("%s", FromUtf8(e.what()));
    }
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void cAnalysisPluginBase::Shutdown()
{
    delete this;
}

// Throws std::runtime_error naming the plugin when there is no app or the app returns no settings.
// Every settings access in this file goes through this method.
ISettings& cAnalysisPluginBase::Settings() const
{
    ISettings* settings = App ? App->GetSettings() : nullptr;
    if (!settings)
        throw std::runtime_error(std::string(Ident.Name) + ": Settings object not found!");
    return *settings;
}

// Passed as the callback to LoadColumnName. Any result other than OK returns false and leaves
// answer unchanged; the dialog offers only an OK button.
bool AskColumnNameBox(const ColumnPrompt& prompt, std::string& answer)
{
    wxTextEntryDialog box(nullptr, FromUtf8(prompt.Message), _("Unknown column name!"), FromUtf8(prompt.Preset),
                          wxOK | wxCENTRE);
    if (box.ShowModal() != wxID_OK)
        return false;
    answer = ToUtf8(box.GetValue());
    return true;
}

// Settings() runs inside the constructor, so a missing settings object makes construction throw.
// The prompt texts are translated; the key and preset are passed as given.
cOneColumnPlugin::cOneColumnPlugin(IApp* app, const AnalysisIdentity& identity, const char* key, const char* preset,
                                   const char* prompt, const char* emptyText, const char* missingText)
    : cAnalysisPluginBase(app, identity), Key(key)
{
    const ColumnPrompt texts{key, preset, TranslateUtf8(prompt), TranslateUtf8(emptyText), TranslateUtf8(missingText)};
    Column = LoadColumnName(Settings(), texts, AskColumnNameBox);
}

// The member changes first, so it holds the new name even if Settings() then throws.
void cOneColumnPlugin::SetColumnName(const std::string& name)
{
    Column = name;
    ISettings& settings = Settings();
    settings.SetOption(settings.GetModuleSettingsFileName(), Key, name);
}

optPanel* cOneColumnPlugin::GetOptionPanel(wxWindow* parent)
{
    return new optOneColumn(parent, this);
}

// The title gets " - " plus the text after the last '/' or '\'; for example, "C:\pics\a.jpg" adds
// "a.jpg". A fixed frame's style leaves out wxCLOSE_BOX.
cAnalysisDialog::cAnalysisDialog(wxWindow* parent, const AnalysisIdentity& identity, const std::string& pictureFile)
    : wxDialog(parent, wxID_ANY, _(identity.DialogTitle), wxDefaultPosition, wxSize(800, 600)),
      Identity(identity),
      PictureFile(pictureFile)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    if (Identity.FixedFrame)
        SetWindowStyle(wxCAPTION | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    Centre(wxBOTH);
    const size_t slash = PictureFile.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? PictureFile : PictureFile.substr(slash + 1);
    SetTitle(GetTitle() + " - " + FromUtf8(name));

    Bind(wxEVT_BUTTON, &cAnalysisDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CLOSE_WINDOW, &cAnalysisDialog::OnClose, this);
}

// Stores the picture widget for LoadPicture, which must therefore run after this method. The path
// label does not resize itself, and its tooltip shows the full path.
void cAnalysisDialog::BuildFrame(wxZoomedPicWidget* picture, wxSizer* controls)
{
    Picture = picture;
    auto* mainRow = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(picture, 1, wxEXPAND);
    auto* path = new wxStaticText(this, wxID_ANY, FromUtf8(PictureFile), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE);
    path->SetToolTip(FromUtf8(PictureFile));
    left->Add(path, 0, wxEXPAND);
    mainRow->Add(left, 1, wxEXPAND | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(controls, 0, wxEXPAND);
    right->AddStretchSpacer(1);
    right->Add(new wxButton(this, wxID_HELP, _("Help")), 0, wxEXPAND | wxALL, 5);
    right->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxEXPAND | wxALL, 5);
    mainRow->Add(right, 0, wxEXPAND);

    SetSizer(mainRow);
    Layout();
}

void cAnalysisDialog::LoadPicture()
{
    Picture->SetPicture(PictureFile);
}

void cAnalysisDialog::OnHelp(wxCommandEvent&)
{
    wxDlgShowHelp help(this, TranslateUtf8(Identity.HelpName), TranslateUtf8(Identity.HelpTitle), std::string(),
                       ResolveHelpFile(Identity.HelpManual));
    help.SetHelpText(TranslateUtf8(Identity.HelpText));
    help.ShowModal();
}

void cAnalysisDialog::OnClose(wxCloseEvent&)
{
    // Neither passed on nor vetoed: only the plugin's OK ends the dialog.
    if (Identity.CloseText)
        wxMessageBox(_(Identity.CloseText), _("Invalid entry"), wxOK | wxICON_WARNING);
}

// Labels are translated and shown in one column; items must hold at least count entries.
// BuildFrame runs before LoadPicture because LoadPicture uses the picture it stores.
cChoiceDialog::cChoiceDialog(cOneColumnPlugin* plugin, cStomachPattern& pattern, const std::string& pictureFile,
                             const char* label, const char* const* items, int count)
    : cAnalysisDialog(nullptr, plugin->Identity(), pictureFile), Plugin(plugin), Pattern(pattern)
{
    wxArrayString choices;
    for (int i = 0; i < count; ++i)
        choices.Add(_(items[i]));
    Choice = new wxRadioBox(this, wxID_ANY, _(label), wxDefaultPosition, wxDefaultSize, choices, 1);
    auto* controls = new wxBoxSizer(wxVERTICAL);
    controls->Add(Choice, 0, wxALL, 5);
    BuildFrame(new wxZoomedPicWidget(this), controls);
    Bind(wxEVT_BUTTON, &cChoiceDialog::OnOK, this, wxID_OK);
    LoadPicture();
    Refresh();
}

int cChoiceDialog::GetSelection() const
{
    return Choice->GetSelection();
}

// When CodeForSelection refuses the selection, the dialog stays open and nothing is written. OnOK
// does not call Skip, so the dialog ends only through this EndModal.
void cChoiceDialog::OnOK(wxCommandEvent&)
{
    int code = 0;
    if (!CodeForSelection(Choice->GetSelection(), code))
        return;
    Pattern.GetProperties_nonconst().Set(Plugin->GetColumnName(), sVariant(code));
    EndModal(wxID_OK);
}

// Controls are parented to the static box. The group label is the raw identity name, untranslated,
// unlike GetName. The panel starts hidden.
optOneColumn::optOneColumn(wxWindow* parent, cOneColumnPlugin* plugin) : optPanel(parent), Plugin(plugin)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(plugin->Identity().Name));
    wxWindow* inner = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(inner, wxID_ANY, _("Column name:")), 0, wxALL, 5);
    ColumnField = new wxTextCtrl(inner, wxID_ANY, FromUtf8(plugin->GetColumnName()));
    row->Add(ColumnField, 0, wxALL, 5);
    box->Add(row, 1, wxEXPAND);
    SetSizer(box);
    Hide();
}

// Only an empty field is refused, with a message and false, and nothing is stored. Any other text,
// spaces included, is saved through SetColumnName.
bool optOneColumn::SaveSettings()
{
    const wxString text = ColumnField->GetValue();
    if (text.empty()) {
        wxMessageBox(_("Please enter a column name!"), _("Invalid entry"), wxOK | wxICON_ERROR);
        return false;
    }
    Plugin->SetColumnName(ToUtf8(text));
    return true;
}

// Pairs the text currently in the field with the name last stored; the two differ until
// SaveSettings succeeds.
std::vector<IColumnPage::ColumnUse> optOneColumn::ColumnUses() const
{
    return {{ToUtf8(ColumnField->GetValue()), Plugin->GetColumnName()}};
}
