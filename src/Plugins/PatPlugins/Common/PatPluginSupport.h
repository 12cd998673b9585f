#pragma once
// The parts of the plugin template that do not depend on the species: texts,
// resources found beside the program, and the event handler a plugin pushes
// onto a host view.

#include <string>

#include <wx/bitmap.h>
#include <wx/event.h>

class wxWindow;
class wxWindowDestroyEvent;

// The catalogue's translation of a UTF-8 source text, as UTF-8.
std::string TranslateUtf8(const char* source);

// Whether a relative path names a file inside the folder "Help": no absolute
// path, no ".." and "Help" as its first part.
bool IsPathInsideHelpFolder(const std::string& path);

// The manual to open for a plugin's help path: its translation when that
// stays inside the Help folder, otherwise the path itself; a relative path is
// taken relative to the program's folder.
std::string ResolveHelpFile(const std::string& helpFile);

// A bitmap from a path relative to the program's folder. A file that cannot be
// read gives a stock icon, since a tool without a bitmap is refused.
wxBitmap LoadProgramBitmap(const std::string& relativePath);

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
