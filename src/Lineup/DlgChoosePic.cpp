/*
 * The picture chooser offers two choices: a path typed or browsed for, or the profile's last file.
 * The constructor builds the layout, preselects one choice, sets the focus and binds the handlers.
 * OnOK takes the path from whichever radio button is set and ends with wxID_OK only when it names
 * an existing regular file; otherwise it tells the user and posts a click of the browse button.
 * Cancel and the close box end with wxID_CANCEL. Every handler ends through EndModal, so the
 * dialog is shown with ShowModal.
 */
#include "DlgChoosePic.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "HelpFile.h"
#include "LineupApp.h"
#include "wxDlgShowHelp.h"

namespace lineup {

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

luDlgChoosePic::luDlgChoosePic(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Choose Picture"), wxDefaultPosition, wxSize(321, 226)),
      LastFile(g_App ? g_App->GetProfile().LastFile : std::string())
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* fresh = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts a group, so the two radio buttons exclude each other.
    NewPicture = new wxRadioButton(this, ID_NEW, _("Load new picture from"), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    fresh->Add(NewPicture);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    NewPath = new wxTextCtrl(this, wxID_ANY);
    row->Add(NewPath, 1, wxEXPAND);
    // This button's ID_CHOOSE binds it to OnChooseDir, and OnOK posts the same id.
    row->Add(new wxButton(this, ID_CHOOSE, "...", wxDefaultPosition, wxSize(40, -1), wxBU_EXACTFIT));
    fresh->Add(row, 0, wxEXPAND);
    column->Add(fresh, 0, wxEXPAND | wxTOP | wxLEFT | wxBOTTOM, 15);

    auto* last = new wxBoxSizer(wxVERTICAL);
    LastPicture = new wxRadioButton(this, ID_LAST, _("Work in last used directory"));
    last->Add(LastPicture);
    LastPath = new wxStaticText(this, wxID_ANY, FromUtf8(LastFile), wxDefaultPosition, wxSize(-1, 40),
                                wxBORDER_SUNKEN);
    last->Add(LastPath, 0, wxEXPAND);
    column->Add(last, 0, wxEXPAND | wxLEFT | wxBOTTOM, 15);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, _("Help")));
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")));
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);
    // Never smaller than its contents, whatever the theme's fonts need. Sized
    // as a window, not by its client area: asked for the client size it
    // already has, a dialog that cannot be resized is left with no size at
    // all by the toolkit and mapped at 1 x 1 (so at every start, when no
    // dialog has been shown yet and the decoration is not known).
    SetMinClientSize(column->GetMinSize());
    const wxSize min = GetMinSize();
    // The design size is kept unless the contents need more: a minimum of 300 x 260 gives 321 x
    // 260.
    SetSize(wxSize(std::max(321, min.x), std::max(226, min.y)));

    // With no last file, the new picture choice is preselected and the path field takes the focus;
    // otherwise OK has the focus, so Enter accepts the last file.
    if (LastFile.empty()) {
        NewPicture->SetValue(true);
        NewPath->SetFocus();
    } else {
        LastPicture->SetValue(true);
        ok->SetFocus();
    }

    Bind(wxEVT_BUTTON, &luDlgChoosePic::OnChooseDir, this, ID_CHOOSE);
    Bind(wxEVT_BUTTON, &luDlgChoosePic::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &luDlgChoosePic::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &luDlgChoosePic::OnHelp, this, wxID_HELP);
    // The close box also has to end the modal loop, with cancel.
    Bind(wxEVT_CLOSE_WINDOW, &luDlgChoosePic::OnClose, this);
}

void luDlgChoosePic::OnChooseDir(wxCommandEvent&)
{
    // The selector opens in the folder of the typed path, or of the last file when the field is
    // empty; GetPath drops the file name.
    const wxString start = NewPath->GetValue().empty() ? FromUtf8(LastFile) : NewPath->GetValue();
    // Photographs come from cameras in either letter case.
    const wxString chosen = wxFileSelector(_("Please choose a picture"), wxFileName(start).GetPath(), wxEmptyString,
                                           wxEmptyString, "*.jpg;*.JPG|*.jpg;*.JPG", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                           this);
    // An empty result means the selector was cancelled, and the field keeps its text.
    if (chosen.empty())
        return;
    NewPath->SetValue(chosen);
    // A browsed file switches to the new picture choice, so OK uses it.
    NewPicture->SetValue(true);
}

void luDlgChoosePic::OnOK(wxCommandEvent&)
{
    // The field's text is converted to UTF-8 so std::filesystem receives a std::string.
    ChosenPath = NewPicture->GetValue() ? NewPath->GetValue().utf8_string() : LastFile;
    std::error_code ec;
    // The error_code overload does not throw: a missing path, a directory or a failed check all
    // count as no picture.
    if (!ChosenPath.empty() && std::filesystem::is_regular_file(ChosenPath, ec)) {
        EndModal(wxID_OK);
        return;
    }
    wxMessageBox(_("Please choose an existing picture!"), _("Invalid entry"), wxOK | wxICON_INFORMATION);
    wxCommandEvent choose(wxEVT_BUTTON, ID_CHOOSE);
    // The click is queued rather than handled here, so the file selector opens after this handler
    // returns and the message box has closed.
    GetEventHandler()->AddPendingEvent(choose);
}

void luDlgChoosePic::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void luDlgChoosePic::OnClose(wxCloseEvent&) { EndModal(wxID_CANCEL); }

void luDlgChoosePic::OnHelp(wxCommandEvent&)
{
    const wxString title = _("Help for Dialog ") + "\"" + _("Choose Picture") + "\"";
    const wxString text = _("The dialog asks you to choose a directory to load pictures from. It remembers the file "
                            "and directory you have used last but lets you also choose to select another "
                            "directory.\nClick \"...\" to select a new directory.");
    wxDlgShowHelp help(this, wxString(_("Bellyprint Slider")), title, text,
                       wxString::FromUTF8(ResolveHelpFile(_("Help/Lineup Manual.pdf").utf8_string())));
    help.ShowModal();
}

}  // namespace lineup
