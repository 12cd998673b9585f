#include "PatPluginSupport.h"

#include <sstream>
#include <vector>

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/window.h>

#include "ModuleNames.h"

std::string TranslateUtf8(const char* source)
{
    return std::string(wxGetTranslation(wxString::FromUTF8(source)).utf8_str());
}

bool IsPathInsideHelpFolder(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    if (parts.size() < 2 || parts.front() != "Help" || parts.back().empty())
        return false;
    for (const std::string& p : parts)
        if (p == ".." || p.empty())
            return false;
    return true;
}

std::string ResolveHelpFile(const std::string& helpFile)
{
    std::string path = TranslateUtf8(helpFile.c_str());
    // A catalogue must not send the viewer outside the manuals.
    if (path != helpFile && !IsPathInsideHelpFolder(path))
        path = helpFile;
    if (!path.empty() && path[0] != '/')
        path = ProgramFolder() + "/" + path;
    return path;
}

wxBitmap LoadProgramBitmap(const std::string& relativePath)
{
    const std::string path = ProgramFolder() + "/" + relativePath;
    wxBitmap bitmap;
    if (wxFileName::FileExists(wxString::FromUTF8(path.c_str()))) {
        wxLogNull quiet;  // a damaged file falls back below
        bitmap.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_ANY);
    }
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(wxART_FIND, wxART_TOOLBAR);
    return bitmap;
}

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
