#pragma once
// An options page of the host's options dialog, which plugins and connectors
// contribute. The dialog owns the pages and calls SaveSettings on each when
// the user confirms it; false keeps the dialog open on that page.

#include <wx/panel.h>

#include "HostVisibility.h"

class BP_VISIBLE optPanel : public wxPanel {
public:
    explicit optPanel(wxWindow* parent)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
    {
    }
    virtual bool SaveSettings() = 0;
};
