#pragma once
// An application object for Workbench's GUI tests: a recording log, the
// module settings as a map, and a main window only when a test sets one.

#include <string>

#include "IApp.h"
#include "host_fakes.h"

class FakeApp : public IApp {
public:
    ISettings* GetSettings() override { return &Settings; }
    wxWindow* GetWndMain() override { return WndMain; }
    std::string GetCmnDataDir() override { return "/nonexistent/"; }
    ILog* GetLog() override { return &Log; }
    RecordingLog Log;
    MapSettings Settings;
    wxWindow* WndMain = nullptr;
};
