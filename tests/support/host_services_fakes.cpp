/*
 * Implements the test fakes. FakeLog records each call as a LogLine and lets tests search or dump
 * them. FakeSettings keeps one in-memory map for the module file and rejects other file names.
 * MakeTempDir hands out fresh folders under a single base per run. The defaulting getters wrap the
 * throwing ones, so every lookup shares one path and one set of failures.
 */
#include "host_services_fakes.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "exceptions.h"

// Matches kind and text exactly; the component is ignored.
bool FakeLog::Has(const std::string& kind, const std::string& text) const
{
    for (const LogLine& line : Lines)
        if (line.kind == kind && line.text == text)
            return true;
    return false;
}

// An error from component c reads as "error: [c] text".
std::string FakeLog::All() const
{
    std::string all;
    for (const LogLine& line : Lines)
        all += line.kind + ": [" + line.component + "] " + line.text + "\n";
    return all;
}

namespace {

// Accepts only TestModule and MODULE; any other name throws file_not_found carrying that name.
void CheckModuleFile(const std::string& file)
{
    if (file != "TestModule" && file != "MODULE")
        throw file_not_found(file);
}

}  // namespace

std::string FakeSettings::GetOptionString(const std::string& file, const std::string& key)
{
    CheckModuleFile(file);
    auto it = Module.find(key);
    if (it == Module.end())
        throw std::runtime_error("Element " + key + " not found");
    return it->second;
}

// atoi gives 0 for text that is not a number, so a non-numeric value reads as 0 instead of
// failing.
int FakeSettings::GetOptionInt(const std::string& file, const std::string& key)
{
    return std::atoi(GetOptionString(file, key).c_str());
}

// Any std::exception from the lookup, such as a missing key, yields def.
std::string FakeSettings::GetOptionString(const std::string& file, const std::string& key, const std::string& def)
{
    try {
        return GetOptionString(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

int FakeSettings::GetOptionInt(const std::string& file, const std::string& key, int def)
{
    try {
        return GetOptionInt(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

void FakeSettings::SetOption(const std::string& file, const std::string& key, const std::string& value)
{
    CheckModuleFile(file);
    Module[key] = value;
}

// Stored as its decimal text, so GetOptionInt reads it back.
void FakeSettings::SetOption(const std::string& file, const std::string& key, int value)
{
    SetOption(file, key, std::to_string(value));
}

std::string MakeTempDir(const std::string& name)
{
    // The base is made once per process and removed at exit by the handler below.
    static std::string base;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plugin_tests.XXXXXX";
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("cannot make a temporary folder");
        base = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(base, ec);
        });
    }
    const std::string dir = base + "/" + name;
    // Clearing first means a name used twice in one run still gives an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
