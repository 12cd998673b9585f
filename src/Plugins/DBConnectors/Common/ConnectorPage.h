#pragma once
// The layout both connector options pages share: a box "External Database"
// with the row of the table file (a read-only name and a button that opens
// the file) and, below it, a second box with a grid of labelled fields.

#include <wx/string.h>

class optPanel;
class wxFlexGridSizer;
class wxTextCtrl;
class wxWindow;

class ConnectorPage {
public:
    enum { ID_OPEN_DB = 1000 };

    // Builds the boxes on the page; the second box carries fieldBoxLabel.
    ConnectorPage(optPanel* page, const wxString& fieldBoxLabel);
    // A new row of the grid: the translated label and an editable field.
    wxTextCtrl* AddField(const char* label);
    // Lays the page out and hides it, as every options page starts.
    void Finish();

    wxTextCtrl* FileName = nullptr;

private:
    optPanel* Page;
    wxWindow* FieldBox = nullptr;
    wxFlexGridSizer* Fields = nullptr;
};

// Opens the file in the program the desktop associates with it; a failure
// goes to the toolkit's error log.
void OpenDatabaseFile(const wxString& file);
