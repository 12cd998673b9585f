/*
 * Builds the layout shared by connector options pages. The constructor creates both boxes and the
 * two-column grid, AddField appends one label and field row to the grid, and Finish lays the page
 * out and hides it, so fields are added between construction and Finish. OpenDatabaseFile shows a
 * file and logs failures.
 */
#include "ConnectorPage.h"

#include <exception>

#include <wx/bmpbuttn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ProgramBitmap.h"
#include "TranslatedFormat.h"
#include "optPanel.h"
#include "wxDisplayFile.h"

namespace {

// Translates UTF-8 source text and converts the result to a wxString.
wxString Ui(const char* source) { return wxString::FromUTF8(TranslateUtf8(source)); }

}  // namespace

ConnectorPage::ConnectorPage(optPanel* page, const wxString& fieldBoxLabel) : Page(page)
{
    auto* outer = new wxStaticBoxSizer(wxVERTICAL, page, Ui("External Database"));
    wxWindow* outerBox = outer->GetStaticBox();

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(outerBox, wxID_ANY, Ui("Filename")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Read-only; the page's owner fills in the name.
    FileName = new wxTextCtrl(outerBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxNO_BORDER);
    fileRow->Add(FileName, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // ID_OPEN_DB lets the owner bind the button's event.
    auto* open = new wxBitmapButton(outerBox, ID_OPEN_DB, LoadProgramBitmap("bitmaps/lnup_open.bmp", wxART_FILE_OPEN),
                                    wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    fileRow->Add(open, 0, wxALL, 5);
    outer->Add(fileRow, 0, wxEXPAND | wxALL, 5);

    auto* fields = new wxStaticBoxSizer(wxVERTICAL, outerBox, fieldBoxLabel);
    FieldBox = fields->GetStaticBox();
    // The label goes in column 0; column 1 grows so the fields stretch with the page.
    Fields = new wxFlexGridSizer(2);
    Fields->AddGrowableCol(1);
    fields->Add(Fields, 1, wxEXPAND);
    outer->Add(fields, 0, wxALL, 5);
    page->SetSizer(outer);
}

wxTextCtrl* ConnectorPage::AddField(const char* label)
{
    Fields->Add(new wxStaticText(FieldBox, wxID_ANY, Ui(label)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* field = new wxTextCtrl(FieldBox, wxID_ANY);
    Fields->Add(field, 0, wxALL | wxEXPAND, 5);
    return field;
}

void ConnectorPage::Finish()
{
    Page->Layout();
    Page->Hide();
}

void OpenDatabaseFile(const wxString& file)
{
    try {
        wxDisplayFile(file.utf8_string());
    } catch (const std::exception& e) {
        // The message is passed as a "%s" argument, so a '%' in it is not read as a format.
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}
