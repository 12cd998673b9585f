#include "DlgAbout.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/version.h>

#include "DlgAboutPlugins.h"
#include "ProgramFolder.h"
#include "Revision.h"
#include "TranslatedFormat.h"

wxBEGIN_EVENT_TABLE(cDlgAbout, wxDialog)
    EVT_BUTTON(cDlgAbout::ID_ABOUT_PLUGINS, cDlgAbout::OnAboutPlugins)
wxEND_EVENT_TABLE()

wxString AboutTitle(const char* version, const char* buildDate)
{
    return FormatTranslated("About Bellyprint v%s           Built on %s", wxString::FromUTF8(version),
                            wxString::FromUTF8(buildDate));
}

cDlgAbout::cDlgAbout(wxWindow* parent, wxWindowID id, wxString title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    auto* root = new wxBoxSizer(wxHORIZONTAL);
    root->Add(20, 0, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    // A missing logo leaves the picture empty; the toolkit reports the load.
    wxBitmap logo;
    logo.LoadFile(wxString::FromUTF8(ProgramFolder() + "/bitmaps/logo.bmp"), wxBITMAP_TYPE_ANY);
    auto* logoImage = new wxStaticBitmap(this, wxID_ANY, logo);
    head->Add(logoImage, 0, wxALL, 5);
    auto* headingBox = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, _("Bellyprint v2.0"), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL);
    heading->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
    heading->SetFont(wxFont(20, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    headingBox->Add(heading, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    head->Add(headingBox, 1, wxEXPAND);
    column->Add(head, 0, wxEXPAND);

    column->Add(0, 20, 0, wxEXPAND);
    auto* description =
        new wxStaticText(this, wxID_ANY, _("Program to create, compare and manage specific patterns of Amphibia."));
    column->Add(description, 0, wxALL, 5);
    column->Add(0, 10, 0, wxEXPAND);

    auto* facts = new wxFlexGridSizer(0, 2, 0, 0);
    auto* programLabel = new wxStaticText(this, wxID_ANY, _("Program:"));
    facts->Add(programLabel, 0, wxALL, 5);
    auto* authorText = new wxStaticText(this, wxID_ANY, _("The Bellyprint developers, bellyprint@example.org"));
    facts->Add(authorText, 0, wxALL, 5);
    auto* toolkitLabel = new wxStaticText(this, wxID_ANY, _("Used\nToolkit"));
    facts->Add(toolkitLabel, 0, wxALL, 5);
    // The toolkit the program was really built with.
    auto* toolkitText = new wxStaticText(
        this, wxID_ANY, wxString::Format("wxWidgets %d.%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER));
    facts->Add(toolkitText, 0, wxALL, 5);
    facts->Add(0, 0, 0, wxEXPAND);
    facts->Add(0, 10, 0, wxEXPAND);
    auto* warningLabel = new wxStaticText(this, wxID_ANY, _("Warning!"));
    facts->Add(warningLabel, 0, wxALL, 5);
    // The paragraph is empty: an empty text is never looked up, since a
    // catalogue answers "" with its own header.
    auto* warningText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    warningText->Wrap(250);
    facts->Add(warningText, 0, wxALL, 5);
    column->Add(facts, 0, wxEXPAND);

    column->Add(0, 0, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(0, 0, 1, wxEXPAND);
    buttons->Add(new wxButton(this, ID_ABOUT_PLUGINS, _("About Plugins...")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);

    outer->Add(column, 1, wxEXPAND);
    root->Add(outer, 1, wxEXPAND);

    SetTitle(AboutTitle(bp::ProgramVersion(), bp::BuildDate()));
    SetSizer(root);
    Layout();
    Fit();
    // Fitted before it is first shown, the dialog's size counts no window
    // frame, which is not known yet. Under a window manager the toolkit then
    // holds the dialog back until the frame is reported, and keeps the outer
    // size by taking the frame's width and height from the content (the
    // description cut, the buttons slivers without labels, GTK warnings),
    // unless that outer size is below the dialog's minimum: then it adds the
    // frame around the content. A minimum one pixel above the fitted height
    // takes that way; the content gets the one pixel as spare room.
    SetMinSize(GetSize() + wxSize(0, 1));
}

cDlgAbout::~cDlgAbout() = default;

void cDlgAbout::OnAboutPlugins(wxCommandEvent&)
{
    cDlgAboutPlugins plugins(this, wxID_ANY, wxString::FromUTF8("Über geladene Plugins"), wxDefaultPosition,
                             wxSize(524, 350), wxDEFAULT_DIALOG_STYLE);
    plugins.ShowModal();
}
