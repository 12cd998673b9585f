#pragma once
// Application objects for Workbench's GUI tests: a recording log, the module
// settings as a map (or none), and a main window only when a test sets one.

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

// Without settings: what reads them takes its defaults.
class SettinglessApp : public IApp {
public:
    ISettings* GetSettings() override { return nullptr; }
    wxWindow* GetWndMain() override { return WndMain; }
    std::string GetCmnDataDir() override { return "/nonexistent/"; }
    ILog* GetLog() override { return &Log; }
    RecordingLog Log;
    wxWindow* WndMain = nullptr;
};
