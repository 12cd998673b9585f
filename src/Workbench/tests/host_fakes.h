/*
 * Test doubles for the log, the settings store and the pattern plugin, so that window code runs
 * without the real services. RecordingLog turns each call into one prefixed line that a test reads
 * through Lines or Errors. MapSettings keeps every option in one map under "file:key", and its
 * defaulting getters fall back by catching the throw of the strict ones. StubPatPlugin makes no
 * patterns and counts FreePattern and DisplayHelp calls, so a test can check that patterns are
 * handed back and help is asked for.
 */
#pragma once
// Fakes of what Workbench's windows and the plugin binding reach through the
// application object: a log that records its lines, the module settings "KM"
// as a map, and a pattern plugin that makes nothing.

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ILog.h"
#include "ISettings.h"
#include "PatPlugin.h"
#include "StomachPattern.h"

// Lines as "J text", "M [component] text", "E [component] text", "W [component] text".
class RecordingLog : public ILog {
public:
    void Journal(const std::string& t) override { Lines.push_back("J " + t); }
    void Message(const std::string& t, const std::string& c) override { Lines.push_back("M [" + c + "] " + t); }
    void Error(const std::string& t, const std::string& c) override { Lines.push_back("E [" + c + "] " + t); }
    void Warning(const std::string& t, const std::string& c) override { Lines.push_back("W [" + c + "] " + t); }
    // Keeps only lines that begin with "E ", so warnings, messages and journal lines whose text
    // merely contains "E " are not counted.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : Lines)
            if (line.rfind("E ", 0) == 0)
                errors.push_back(line);
        return errors;
    }
    std::vector<std::string> Lines;
};

// The module file "KM" as a map; a missing key throws like the real store.
class MapSettings : public ISettings {
public:
    // With file "KM" and key "Prefix" the entry looked up is "KM:Prefix"; a missing entry throws
    // std::runtime_error, which the defaulting overloads below depend on.
    std::string GetOptionString(const std::string& file, const std::string& key) override
    {
        auto it = Values.find(file + ":" + key);
        if (it == Values.end())
            throw std::runtime_error("missing " + key);
        return it->second;
    }
    // atoi gives 0 for text that is not a number, such as "abc", instead of throwing; only a
    // missing key throws here.
    int GetOptionInt(const std::string& f, const std::string& k) override { return std::atoi(GetOptionString(f, k).c_str()); }
    std::string GetOptionString(const std::string& f, const std::string& k, const std::string& d) override
    {
        // Any std::exception from the strict getter yields the default, so a missing key returns
        // d.
        try { return GetOptionString(f, k); } catch (const std::exception&) { return d; }
    }
    int GetOptionInt(const std::string& f, const std::string& k, int d) override
    {
        // Since atoi never throws, a stored value that is not numeric gives 0 here, not d.
        try { return GetOptionInt(f, k); } catch (const std::exception&) { return d; }
    }
    void SetOption(const std::string& f, const std::string& k, const std::string& v) override { Values[f + ":" + k] = v; }
    // Integers are stored as decimal text, so SetOption(f, k, 5) followed by GetOptionString(f, k)
    // returns "5".
    void SetOption(const std::string& f, const std::string& k, int v) override { SetOption(f, k, std::to_string(v)); }
    void LoadFile(const std::string&) override {}
    void SetModuleSettingsFileName(const std::string&) override {}
    std::string GetModuleSettingsFileName() const override { return "KM"; }
    std::string GetGlobalSettingsFile() const override { return "Bellyprint"; }
    void SaveAllSettings() override {}
    std::map<std::string, std::string> Values;
};

// Named and sized as a test needs; counts the patterns handed back.
class StubPatPlugin : public cPatPlugin {
public:
    std::string GetName() const override { return Name; }
    std::string GetVersion() const override { return "v1"; }
    std::string GetDescription() const override { return ""; }
    std::string GetFileName() const override { return Name + ".so"; }
    void DisplayHelp() const override
    {
        // Counted before the possible throw, so a test also sees a help request that failed; the
        // counter is mutable because this method is const.
        ++Helps;
        if (!HelpError.empty())
            throw std::runtime_error(HelpError);
    }
    void Shutdown() override {}
    sPoint GetPatSize() override { return PatSize; }
    // Always reports that no pattern was made and leaves all three out-parameters untouched.
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>&, cImage*&, cImage*&) override
    {
        return false;
    }
    std::unique_ptr<cStomachPattern> GetPattern() override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string&) override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern&) override { return nullptr; }
    float ComparePatterns(const cStomachPattern&, const cStomachPattern&) const override { return 0; }
    bool FreePattern(std::shared_ptr<cStomachPattern> pattern) override
    {
        // Every call counts, an empty pointer included; the return value tells whether a pattern
        // was actually handed over.
        ++Freed;
        return bool(pattern);
    }
    std::string GetAnimalPrefix() const override { return "TST"; }
    std::string getImageExtension() const override { return "jpg"; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return nullptr; }
    void Startup() override {}
    std::string GetParameterString() const override { return ""; }

    std::string Name = "NewtModule";
    sPoint PatSize = sPoint(1, 1);
    int Freed = 0;
    mutable int Helps = 0;
    std::string HelpError;  // thrown by DisplayHelp when set
};
