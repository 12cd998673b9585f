#pragma once
// A small host for the connector tests: an application object with settings,
// a log and direct answers to the user's questions, and the real connector
// libraries loaded by path as Workbench loads them.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/modalhook.h>

#include "DBConnector.h"
#include "IApp.h"
#include "IUserPrompt.h"
#include "Properties.h"
#include "host_services_fakes.h"

class cStomachPattern;

class TestApp : public IApp, public IUserPrompt {
public:
    bool OnInit() override { return true; }
    ISettings* GetSettings() override { return &Settings; }
    wxWindow* GetWndMain() override { return nullptr; }
    std::string GetCmnDataDir() override { return ""; }
    ILog* GetLog() override { return &Log; }
    // Answers from the queue; a question nobody expected fails the test.
    bool AskYesNo(const std::string& text, const std::string& title) override;

    // A fresh state for the next test.
    void Reset();

    FakeSettings Settings;
    FakeLog Log;
    std::deque<bool> Answers;
    std::vector<std::string> Questions;
};

TestApp& TheTestApp();

using ConnectorPtr = std::unique_ptr<cDBConnector, void (*)(cDBConnector*)>;

// A connector library of the program folder.
class ConnectorLibrary {
public:
    explicit ConnectorLibrary(const std::string& fileName);
    void* Symbol(const char* name) const;
    // A new connector from the factory, ended by Shutdown when released.
    ConnectorPtr NewConnector(IApp* app) const;

private:
    std::string Path;
    void* Handle = nullptr;
};

// Answers message boxes without showing them, keeping their texts.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    std::vector<std::string> Texts;
    std::vector<std::string> Captions;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// The library of that file name, loaded once and for the whole run: objects
// and windows of a connector must never outlive their library.
const ConnectorLibrary& LoadedConnector(const std::string& fileName);

// The text of the exception the action throws, or "(no error)".
std::string ErrorOf(const std::function<void()>& action);

// A pattern carrying the given properties, as the host hands it to AddToDB.
std::unique_ptr<cStomachPattern> PatternWith(
    const std::vector<std::pair<std::string, sVariant>>& properties);

void WriteFile(const std::string& path, const std::string& bytes);
