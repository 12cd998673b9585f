#pragma once
// The parts of the plugin template that do not depend on the species: texts,
// resources found beside the program, and the event handler a plugin pushes
// onto a host view.

#include <string>

#include <wx/bitmap.h>
#include <wx/event.h>

#include "HelpFile.h"
#include "ProgramBitmap.h"
#include "TranslatedFormat.h"

class wxWindow;
class wxWindowDestroyEvent;

// An event handler that lives on a host view's handler chain. It takes itself
// off the chain when it is detached or when the view is destroyed first, so
// neither a dangling handler nor a click to a deleted object can happen.
class cViewEvtHandler : public wxEvtHandler {
public:
    cViewEvtHandler();
    ~cViewEvtHandler() override;

    void AttachTo(wxWindow* view);
    void Detach();
    wxWindow* GetView() const { return View; }

private:
    void OnViewDestroy(wxWindowDestroyEvent& event);

    wxWindow* View = nullptr;
};
