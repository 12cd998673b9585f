#pragma once
// One page of the options dialog. Workbench's own pages and the pages that
// connectors and analysis plugins create on request all derive from it; the
// dialog owns them through the window tree.

#include <wx/panel.h>

#include "HostVisibility.h"

class BP_VISIBLE optPanel : public wxPanel {
public:
    explicit optPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
    {
    }
    // Stores what the page shows. False keeps the dialog open; a failure
    // with a text for the user is thrown.
    virtual bool SaveSettings() = 0;
};
