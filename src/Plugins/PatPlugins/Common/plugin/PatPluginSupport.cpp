#include "PatPluginSupport.h"

#include <wx/window.h>

cViewEvtHandler::cViewEvtHandler() = default;

cViewEvtHandler::~cViewEvtHandler()
{
    Detach();
}

void cViewEvtHandler::AttachTo(wxWindow* view)
{
    Detach();
    if (!view)
        return;
    View = view;
    Bind(wxEVT_DESTROY, &cViewEvtHandler::OnViewDestroy, this);
    View->PushEventHandler(this);
}

void cViewEvtHandler::Detach()
{
    if (!View)
        return;
    Unbind(wxEVT_DESTROY, &cViewEvtHandler::OnViewDestroy, this);
    View->RemoveEventHandler(this);
    View = nullptr;
}

void cViewEvtHandler::OnViewDestroy(wxWindowDestroyEvent& event)
{
    // Only the view's own destruction reaches a handler pushed onto it, but a
    // child's destroy event could be forwarded by the host.
    if (event.GetEventObject() != View) {
        event.Skip();
        return;
    }
    wxWindow* view = View;
    Detach();
    // The view may want its own destroy event; the chain no longer holds us.
    view->ProcessWindowEventLocally(event);
}
