#pragma once
// The options page of the text-table connector: the table file it works on,
// with a button that opens it, and the names of its three key columns.
// Confirmed names also rename the columns in the table's header, so the
// records keep their cells under the new names.

#include "optColumns.h"
#include "optPanel.h"

class Flatstore;
class wxTextCtrl;

class optFlatstore : public optPanel, public IKeyColumnPage {
public:
    optFlatstore(wxWindow* parent, Flatstore* connector);

    bool SaveSettings() override;
    std::vector<ColumnUse> ColumnUses() const override;
    // The table finds a column by its exact name.
    bool SameColumn(const std::string& a, const std::string& b) const override { return a == b; }
    void Fill();

private:
    void OnOpenDB(wxCommandEvent& event);

    Flatstore* Connector;  // not owned; outlives the page
    wxTextCtrl* FileName = nullptr;
    wxTextCtrl* Picture = nullptr;
    wxTextCtrl* Animal = nullptr;
    wxTextCtrl* PatImage = nullptr;
};
