#pragma once
// Fakes of the host services that plugins reach through IApp (the log and the
// settings), and a capture of what goes to the toolkit's log, shared by the
// tests that load plugin libraries.

#include <map>
#include <string>
#include <vector>

#include <wx/log.h>

#include "ILog.h"
#include "ISettings.h"

struct LogLine {
    std::string kind;  // "journal", "message", "error", "warning"
    std::string text;
    std::string component;
    bool operator==(const LogLine& o) const { return kind == o.kind && text == o.text && component == o.component; }
};

class FakeLog : public ILog {
public:
    void Journal(const std::string& text) override { Lines.push_back({"journal", text, ""}); }
    void Message(const std::string& text, const std::string& c) override { Lines.push_back({"message", text, c}); }
    void Error(const std::string& text, const std::string& c) override { Lines.push_back({"error", text, c}); }
    void Warning(const std::string& text, const std::string& c) override { Lines.push_back({"warning", text, c}); }
    bool Has(const std::string& kind, const std::string& text) const;
    // Everything logged, one line each, for searching and for messages.
    std::string All() const;
    std::vector<LogLine> Lines;
};

// Options of the module file "TestModule" (alias "MODULE") and nothing else.
class FakeSettings : public ISettings {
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

// Collects what is logged through the toolkit while it lives.
class CapturedLog : public wxLog {
public:
    CapturedLog() : Previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(Previous); }
    std::string Text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { Text += msg.utf8_string() + "\n"; }

private:
    wxLog* Previous;
};

// A fresh, empty folder below the test run's temporary folder, which is
// removed when the run ends.
std::string MakeTempDir(const std::string& name);
