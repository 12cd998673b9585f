#pragma once
// A small host for the connector tests: an application object with settings,
// a log and direct answers to the user's questions, and the real connector
// libraries loaded by path as Workbench loads them.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/modalhook.h>

#include "DBConnector.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "IUserPrompt.h"
#include "Properties.h"

class cStomachPattern;

struct LogLine {
    std::string kind;  // "journal", "message", "error", "warning"
    std::string text;
    std::string component;
};

class TestLog : public ILog {
public:
    void Journal(const std::string& text) override { Lines.push_back({"journal", text, ""}); }
    void Message(const std::string& text, const std::string& c) override { Lines.push_back({"message", text, c}); }
    void Error(const std::string& text, const std::string& c) override { Lines.push_back({"error", text, c}); }
    void Warning(const std::string& text, const std::string& c) override { Lines.push_back({"warning", text, c}); }
    bool Has(const std::string& kind, const std::string& text) const;
    // Everything logged, one line each, for searching.
    std::string All() const;
    std::vector<LogLine> Lines;
};

// Only the module settings file "TestModule"; other files are missing.
class TestSettings : public ISettings {
public:
    std::string GetOptionString(const std::string& file, const std::string& key) override;
    int GetOptionInt(const std::string& file, const std::string& key) override;
    std::string GetOptionString(const std::string& file, const std::string& key, const std::string& def) override;
    int GetOptionInt(const std::string& file, const std::string& key, int def) override;
    void SetOption(const std::string& file, const std::string& key, const std::string& value) override;
    void SetOption(const std::string& file, const std::string& key, int value) override;
    void LoadFile(const std::string&) override {}
    void SetModuleSettingsFileName(const std::string&) override {}
    std::string GetModuleSettingsFileName() const override { return "TestModule"; }
    std::string GetGlobalSettingsFile() const override { return "Bellyprint"; }
    void SaveAllSettings() override {}

    std::map<std::string, std::string> Module;
};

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

    TestSettings Settings;
    TestLog Log;
    std::deque<bool> Answers;
    std::vector<std::string> Questions;
};

TestApp& TheTestApp();

using ConnectorPtr = std::unique_ptr<cDBConnector, void (*)(cDBConnector*)>;

// A connector library of the program folder, loaded for the whole run.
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

// A pattern carrying the given properties, as the host hands it to AddToDB.
std::unique_ptr<cStomachPattern> PatternWith(
    const std::vector<std::pair<std::string, sVariant>>& properties);

// A fresh folder below the test run's temporary folder.
std::string MakeTempDir(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
