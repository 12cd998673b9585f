#pragma once
// The options page of the text-table connector: the table file it works on,
// with a button that opens it, and the names of its three key columns.
// Confirmed names also rename the columns in the table's header, so the
// records keep their cells under the new names.

#include "optPanel.h"

class Flatstore;
class wxTextCtrl;

class optFlatstore : public optPanel {
public:
    optFlatstore(wxWindow* parent, Flatstore* connector);

    bool SaveSettings() override;
    void Fill();

private:
    void OnOpenDB(wxCommandEvent& event);

    Flatstore* Connector;  // not owned; outlives the page
    wxTextCtrl* FileName = nullptr;
    wxTextCtrl* Picture = nullptr;
    wxTextCtrl* Animal = nullptr;
    wxTextCtrl* PatImage = nullptr;
};
