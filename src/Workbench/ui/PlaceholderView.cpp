/*
 * An empty, optionally hidden panel that fills its share of the sizer and refuses every command.
 */
#include "PlaceholderView.h"

#include <wx/sizer.h>

cPlaceholderView::cPlaceholderView(wxWindow* parent, const std::string& name, bool visible)
    : cView(parent, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxBORDER_RAISED), Name(name)
{
    if (!visible)
        Hide();
}

void cPlaceholderView::RegisterAtSizer(wxSizer* sizer)
{
    sizer->Add(this, 1, wxEXPAND);
}
