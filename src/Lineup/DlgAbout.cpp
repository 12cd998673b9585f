/*
 * Builds the about dialog entirely in its constructor from nested sizers: logo and title, a
 * wrapped description, a two-column grid of label and value rows, and an OK button. The connector
 * row takes its name and description from the application's connector when one is loaded. The OK
 * button uses wxID_OK, so the dialog's standard handling closes it.
 */
#include "DlgAbout.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "DBConnector.h"
#include "LineupApp.h"
#include "ProgramBitmap.h"

namespace lineup {

namespace {

// The connector's texts are std::string taken as UTF-8.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

luDlgAbout::luDlgAbout(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Info about Bellyprint Lineup"), wxDefaultPosition, wxSize(363, 356))
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, LoadProgramBitmap("bitmaps/logo.bmp")), 0, wxALL, 5);
    auto* title = new wxStaticText(this, wxID_ANY, _("Bellyprint v2.0\nLineup"));
    title->SetFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    // The title takes the colour of the theme's active window caption.
    title->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
    top->Add(title, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(top, 0, wxALL, 5);

    auto* description = new wxStaticText(
        this, wxID_ANY,
        _("Program to iterate through all pictures of a directory with integrated connection to Workbench."));
    // Wrapping at 350 keeps the text within the initial 363 pixel width.
    description->Wrap(350);
    column->Add(description, 0, wxLEFT, 20);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Each call adds a label cell and then a value cell, which fills one row of the two-column
    // grid; a wrap of 0 leaves the value unwrapped.
    auto row = [&](const wxString& label, const wxString& value, int wrap) {
        grid->Add(new wxStaticText(this, wxID_ANY, label));
        auto* text = new wxStaticText(this, wxID_ANY, value);
        if (wrap > 0)
            text->Wrap(wrap);
        grid->Add(text);
    };
    // Without the application object or a loaded connector, the row shows just "DBConnector" and
    // an empty value.
    cDBConnector* connector = g_App ? g_App->GetConnector() : nullptr;
    row("DBConnector\n" + (connector ? FromUtf8(connector->GetName()) : wxString()),
        connector ? FromUtf8(connector->GetDescription()) : wxString(), 250);
    row(_("Program"), "The Bellyprint developers", 0);
    row(_("Used") + "\n" + _("Libraries:"), "DevIL v1.6.6\nwxWidgets 2.8.3", 0);
    row(_("Caution!"),
        _("This program is provided as is, without warranty of any kind. Check the results before you rely on "
          "them."),
        250);
    column->Add(grid, 1, wxEXPAND | wxALL, 5);

    column->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(column);
    Layout();
    // Fit resizes the dialog to the sizer's minimum, replacing the size passed to the constructor.
    Fit();
}

}  // namespace lineup
