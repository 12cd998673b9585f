/*
 * Builds the options page from a ConnectorPage layout, with a read-only file field and four name
 * fields, and fills them from the connector. SaveSettings writes the field texts into the
 * connector's names and then checks them against the open table, putting the old names back if the
 * check fails. ColumnUses and SameColumn tell the options dialog how the key columns are renamed
 * and how names are matched.
 */
#include "optSqlbridge.h"

#include <stdexcept>

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "AnimalTable.h"
#include "ConnectorPage.h"
#include "Sqlbridge.h"
#include "TranslatedFormat.h"

namespace {

// Translates a UTF-8 source text and converts it for the widgets.
wxString Ui(const char* source)
{
    return wxString::FromUTF8(TranslateUtf8(source));
}

}  // namespace

optSqlbridge::optSqlbridge(wxWindow* parent, cSqlbridge* connector) : optPanel(parent), Connector(connector)
{
    ConnectorPage layout(this, Ui("Table"));
    FileName = layout.FileName;
    Table = layout.AddField("Table Name");
    Picture = layout.AddField("Column Filename");
    Animal = layout.AddField("Column Animal Name");
    PatImage = layout.AddField("Column Patternfile");
    Bind(wxEVT_BUTTON, &optSqlbridge::OnOpenDB, this, ConnectorPage::ID_OPEN_DB);
    // Fill runs before layout.Finish, so the fields already hold their values when the layout is
    // completed.
    Fill();
    layout.Finish();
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
    // The copy lets a refused set of names be restored whole.
    const TableNames kept = Connector->Names;
    // The names are assigned before the check because CheckDatabaseFormat reads Connector->Names.
    Connector->Names.Table = Table->GetValue().utf8_string();
    Connector->Names.Animal = Animal->GetValue().utf8_string();
    Connector->Names.PatImage = PatImage->GetValue().utf8_string();
    Connector->Names.Picture = Picture->GetValue().utf8_string();
    try {
        Connector->CheckDatabaseFormat();
    } catch (const std::exception& e) {
        wxMessageBox(wxString::FromUTF8(e.what()), Ui("Error in external Database"), wxOK | wxICON_ERROR, nullptr);
        // Restoring here keeps the connector's names working after a refusal, for example after a
        // table name the database lacks.
        Connector->Names = kept;
        return false;
    }
    return true;
}

std::vector<IColumnPage::ColumnUse> optSqlbridge::ColumnUses() const
{
    // Each pair is the name the field holds now and the name the connector stores. Only the three
    // key columns are listed, not the table.
    return {{Picture->GetValue().utf8_string(), Connector->Names.Picture},
            {Animal->GetValue().utf8_string(), Connector->Names.Animal},
            {PatImage->GetValue().utf8_string(), Connector->Names.PatImage}};
}

bool optSqlbridge::SameColumn(const std::string& a, const std::string& b) const
{
    return animaltable::SameColumnName(a, b);
}

void optSqlbridge::OnOpenDB(wxCommandEvent&)
{
    // Passes the field's text even when it is empty; with no connection the opener then logs an
    // error and launches nothing.
    OpenDatabaseFile(FileName->GetValue());
}
