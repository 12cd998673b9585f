#pragma once
// The host's application object as plugins and connectors see it. It is the
// toolkit application itself; the four operations follow the toolkit's own.

#include <string>

#include <wx/app.h>

#include "HostVisibility.h"

class ILog;
class ISettings;
class wxWindow;

class BP_VISIBLE IApp : public wxApp {
public:
    // Null when the host has no settings object.
    virtual ISettings* GetSettings() = 0;
    // The main frame, null while there is none; cast it to IWndMain.
    virtual wxWindow* GetWndMain() = 0;
    // The common data folder, ending with "/".
    virtual std::string GetCmnDataDir() = 0;
    // Never null: the host always has a log.
    virtual ILog* GetLog() = 0;
};
