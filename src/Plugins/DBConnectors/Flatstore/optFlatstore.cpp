/*
 * Builds the connector's options page from a shared layout, fills the file field and the three
 * key-column fields from the connector, and on confirmation hands the edited column names to the
 * connector. The connector renames those columns in the table's header. The open button passes the
 * file field's text on. ColumnUses pairs each field's text with the name the connector holds now,
 * so the dialog can compare the two.
 */
#include "optFlatstore.h"

#include <wx/textctrl.h>

#include "ConnectorPage.h"
#include "Flatstore.h"
#include "TranslatedFormat.h"

optFlatstore::optFlatstore(wxWindow* parent, Flatstore* connector) : optPanel(parent), Connector(connector)
{
    ConnectorPage layout(this, wxString::FromUTF8(TranslateUtf8("Filename")));
    FileName = layout.FileName;
    Picture = layout.AddField("Column Filename");
    Animal = layout.AddField("Column Animal Name");
    PatImage = layout.AddField("Column Patternfile");
    Bind(wxEVT_BUTTON, &optFlatstore::OnOpenDB, this, ConnectorPage::ID_OPEN_DB);
    Fill();
    layout.Finish();
}

void optFlatstore::Fill()
{
    FileName->SetValue(wxString::FromUTF8(Connector->GetDBFile()));
    Picture->SetValue(wxString::FromUTF8(Connector->Keys().Picture));
    Animal->SetValue(wxString::FromUTF8(Connector->Keys().Animal));
    PatImage->SetValue(wxString::FromUTF8(Connector->Keys().PatImage));
}

bool optFlatstore::SaveSettings()
{
    KeyColumns names;
    names.Picture = Picture->GetValue().utf8_string();
    names.Animal = Animal->GetValue().utf8_string();
    names.PatImage = PatImage->GetValue().utf8_string();
    // Checks every rename before it changes anything; a refusal is thrown
    // and the options dialog shows it.
    Connector->RenameKeyColumns(names);
    // Reached only when no rename was refused, because a refusal leaves by exception. Names left
    // as they were write nothing to the file, as the options test shows.
    return true;
}

std::vector<IColumnPage::ColumnUse> optFlatstore::ColumnUses() const
{
    // Each pair is the text the field holds after OK, then the name stored now, in the order
    // picture, animal, pattern image.
    return {{Picture->GetValue().utf8_string(), Connector->Keys().Picture},
            {Animal->GetValue().utf8_string(), Connector->Keys().Animal},
            {PatImage->GetValue().utf8_string(), Connector->Keys().PatImage}};
}

void optFlatstore::OnOpenDB(wxCommandEvent&)
{
    OpenDatabaseFile(FileName->GetValue());
}
