#include "optSqlbridge.h"

#include <stdexcept>

#include <wx/bmpbuttn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ProgramBitmap.h"
#include "Sqlbridge.h"
#include "TranslatedFormat.h"
#include "wxDisplayFile.h"

namespace {

const int OpenButtonId = 1000;

wxString Ui(const char* source)
{
    return wxString::FromUTF8(TranslateUtf8(source));
}

}  // namespace

optSqlbridge::optSqlbridge(wxWindow* parent, cSqlbridge* connector) : optPanel(parent), Connector(connector)
{
    auto* outer = new wxStaticBoxSizer(wxVERTICAL, this, Ui("External Database"));
    wxWindow* outerBox = outer->GetStaticBox();

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(outerBox, wxID_ANY, Ui("Filename")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    FileName = new wxTextCtrl(outerBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxNO_BORDER);
    fileRow->Add(FileName, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* open = new wxBitmapButton(outerBox, OpenButtonId, LoadProgramBitmap("bitmaps/lnup_open.bmp", wxART_FILE_OPEN),
                                    wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    fileRow->Add(open, 0, wxALL, 5);
    outer->Add(fileRow, 0, wxEXPAND | wxALL, 5);

    auto* table = new wxStaticBoxSizer(wxVERTICAL, outerBox, Ui("Table"));
    wxWindow* tableBox = table->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    auto addRow = [&](const char* label, wxTextCtrl*& field) {
        grid->Add(new wxStaticText(tableBox, wxID_ANY, Ui(label)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        field = new wxTextCtrl(tableBox, wxID_ANY);
        grid->Add(field, 0, wxALL | wxEXPAND, 5);
    };
    addRow("Table Name", Table);
    addRow("Column Filename", Picture);
    addRow("Column Animal Name", Animal);
    addRow("Column Patternfile", PatImage);
    table->Add(grid, 1, wxEXPAND);
    outer->Add(table, 0, wxALL, 5);

    SetSizer(outer);
    Bind(wxEVT_BUTTON, &optSqlbridge::OnOpenDB, this, OpenButtonId);
    Fill();
    Layout();
    Hide();
}

void optSqlbridge::Fill()
{
    FileName->SetValue(wxString::FromUTF8(Connector->GetDBFile()));
    Table->SetValue(wxString::FromUTF8(Connector->Names.Table));
    Picture->SetValue(wxString::FromUTF8(Connector->Names.Picture));
    Animal->SetValue(wxString::FromUTF8(Connector->Names.Animal));
    PatImage->SetValue(wxString::FromUTF8(Connector->Names.PatImage));
}

bool optSqlbridge::SaveSettings()
{
    const TableNames kept = Connector->Names;
    Connector->Names.Table = Table->GetValue().utf8_string();
    Connector->Names.Animal = Animal->GetValue().utf8_string();
    Connector->Names.PatImage = PatImage->GetValue().utf8_string();
    Connector->Names.Picture = Picture->GetValue().utf8_string();
    try {
        Connector->CheckDatabase();
    } catch (const std::exception& e) {
        wxMessageBox(wxString::FromUTF8(e.what()), Ui("Error in external Database"), wxOK | wxICON_ERROR, nullptr);
        Connector->Names = kept;
        return false;
    }
    return true;
}

void optSqlbridge::OnOpenDB(wxCommandEvent&)
{
    try {
        wxDisplayFile(FileName->GetValue().utf8_string());
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}
