#pragma once
// A view of the host's main window. Views are panels; the compare view routes
// its tools' command events through its handler chain, so that a plugin can
// serve a command it added by pushing a handler onto the view.

#include <string>

#include <wx/panel.h>

#include "HostVisibility.h"

class wxBitmap;
class wxMouseEvent;
class wxSizer;

class BP_VISIBLE cView : public wxPanel {
public:
    using wxPanel::wxPanel;

    virtual void RegisterAtSizer(wxSizer* sizer) = 0;
    // Not const: wxWindow::GetName() const (a wxString) keeps its own slot.
    virtual std::string GetName() = 0;
    virtual void BecomeCurrent() = 0;
    // False: the view keeps its state and stays current.
    virtual bool ReleaseCurrent() = 0;
    // False when the view has no place for commands.
    virtual bool AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap) = 0;
    virtual bool DeleteCommand(int id) = 0;
    virtual void OnMouseWheel(wxMouseEvent& event) { (void)event; }
};
