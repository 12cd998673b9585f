#include "wxDlgShowHelp.h"

#include <exception>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "TranslatedFormat.h"
#include "wxDisplayFile.h"

wxDlgShowHelp::wxDlgShowHelp(wxWindow* parent, const std::string& name, const std::string& title,
                             const std::string& helpText, const std::string& manualFile)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, wxDialogNameStr)
{
    Create(name, title, helpText, manualFile);
}

wxDlgShowHelp::wxDlgShowHelp(wxWindow* parent, const wxString& name, const wxString& title,
                             const wxString& helpText, const wxString& manualFile)
    : wxDlgShowHelp(parent, name.utf8_string(), title.utf8_string(), helpText.utf8_string(),
                    manualFile.utf8_string())
{
}

wxDlgShowHelp::~wxDlgShowHelp()
{
    if (ManualButton)
        ManualButton->Unbind(wxEVT_BUTTON, &wxDlgShowHelp::OnShowManual, this);
}

void wxDlgShowHelp::Create(const std::string& name, const std::string& title,
                           const std::string& helpText, const std::string& manualFile)
{
    SetupUI();
    SetManualFile(manualFile);
    SetHelpText(helpText);
    // Label texts: an "&" in a help text is a character, not a mnemonic.
    TitleText->SetLabelText(wxString::FromUTF8(title));
    if (name.empty())
        SetTitle(wxGetTranslation("Help"));
    else
        SetTitle(FormatTranslated("Help for %s", wxString::FromUTF8(name)));
}

void wxDlgShowHelp::SetupUI()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    TitleText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    TitleText->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    TitleText->SetForegroundColour(wxColour("BLUE"));
    top->Add(TitleText, 0, wxEXPAND | wxALL, 15);

    HelpText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    top->Add(HelpText, 1, wxEXPAND | wxALL, 20);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    ManualButton = new wxButton(this, ID_SHOW_MANUAL, wxGetTranslation("Show Manual"));
    row->Add(ManualButton, 0, wxALL, 5);
    OkButton = new wxButton(this, wxID_OK, wxGetTranslation("OK"));
    OkButton->SetDefault();
    row->Add(OkButton, 0, wxALL, 5);  // the stretch spacer keeps it at the right
    top->Add(row, 0, wxEXPAND | wxALL, 5);

    SetSizer(top);
    Layout();
    Centre(wxBOTH);
    ManualButton->Bind(wxEVT_BUTTON, &wxDlgShowHelp::OnShowManual, this);
    // The toolkit focuses the first button, and Return presses the focused
    // one: start on OK so that Return does what the default button says.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        OkButton->SetFocus();
    });
}

void wxDlgShowHelp::SetHelpText(const std::string& text)
{
    HelpText->SetLabelText(wxString::FromUTF8(text));
    // The control has just sized itself to the unwrapped text: lay it out
    // into the dialog first, so that it is wrapped to the width it is shown
    // with. Wrapping to 0 would put every word on a line of its own.
    Layout();
    const int width = HelpText->GetSize().GetWidth();
    if (width > 0) {
        HelpText->Wrap(width);
        // The dialog cannot be resized by the user: grow it to show every
        // line of a long text.
        const wxSize need = GetSizer()->GetMinSize(), client = GetClientSize();
        if (need.y > client.y) {
            SetClientSize(client.x, need.y);
            Centre(wxBOTH);
        }
        Layout();
    }
}

std::string wxDlgShowHelp::GetHelpText() const
{
    return HelpText->GetLabelText().utf8_string();
}

void wxDlgShowHelp::SetManualFile(const std::string& file)
{
    ManualFile = file;
    ManualButton->Show(!file.empty());
    Layout();
}

std::string wxDlgShowHelp::GetManualFile() const
{
    return ManualFile;
}

void wxDlgShowHelp::OnShowManual(wxCommandEvent&)
{
    try {
        wxDisplayFile(ManualFile);
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

void wxDlgShowHelp::OnOK(wxCommandEvent&)
{
    Close(false);
}
