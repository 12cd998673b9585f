#pragma once
// The options page of the ODBC connector: the database file it works on,
// with a button that opens it, and the names of the table and of its three
// key columns. Confirmed names are checked against the table before the
// connector keeps them.

#include "optColumns.h"
#include "optPanel.h"

class cSqlbridge;
class wxTextCtrl;

class optSqlbridge : public optPanel, public IKeyColumnPage {
public:
    optSqlbridge(wxWindow* parent, cSqlbridge* connector);

    bool SaveSettings() override;
    std::vector<ColumnUse> ColumnUses() const override;
    bool SameColumn(const std::string& a, const std::string& b) const override;
    void Fill();

private:
    void OnOpenDB(wxCommandEvent& event);

    cSqlbridge* Connector;  // not owned; outlives the page
    wxTextCtrl* FileName = nullptr;
    wxTextCtrl* Table = nullptr;
    wxTextCtrl* Picture = nullptr;
    wxTextCtrl* Animal = nullptr;
    wxTextCtrl* PatImage = nullptr;
};
