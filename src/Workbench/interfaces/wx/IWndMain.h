#pragma once
// The host's main frame as plugins see it, beside its toolkit frame class:
// reached by casting IApp::GetWndMain().

#include <string>

#include "HostVisibility.h"

class cView;
class wxMenu;
class wxMenuItem;

class BP_VISIBLE IWndMain {
public:
    virtual ~IWndMain() {}
    // The view of that name; the host may throw for a name it does not know.
    virtual cView* GetView(const std::string& name) const = 0;
    // Hangs the menu into the menu bar at a "/"-separated path.
    virtual wxMenuItem* AddMenu(const std::string& path, wxMenu* menu) = 0;
    virtual void RemoveMenu(wxMenuItem* item) = 0;
};
