#include "ConnectorHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "StomachPattern.h"
#include "exceptions.h"

bool TestLog::Has(const std::string& kind, const std::string& text) const
{
    for (const LogLine& line : Lines)
        if (line.kind == kind && line.text == text)
            return true;
    return false;
}

std::string TestLog::All() const
{
    std::string all;
    for (const LogLine& line : Lines)
        all += line.kind + ": [" + line.component + "] " + line.text + "\n";
    return all;
}

std::string TestSettings::GetOptionString(const std::string& file, const std::string& key)
{
    if (file != "TestModule" && file != "MODULE")
        throw file_not_found(file);
    auto it = Module.find(key);
    if (it == Module.end())
        throw std::runtime_error("Element " + key + " not found");
    return it->second;
}

int TestSettings::GetOptionInt(const std::string& file, const std::string& key)
{
    return std::atoi(GetOptionString(file, key).c_str());
}

std::string TestSettings::GetOptionString(const std::string& file, const std::string& key, const std::string& def)
{
    try {
        return GetOptionString(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

int TestSettings::GetOptionInt(const std::string& file, const std::string& key, int def)
{
    try {
        return GetOptionInt(file, key);
    } catch (const std::exception&) {
        return def;
    }
}

void TestSettings::SetOption(const std::string& file, const std::string& key, const std::string& value)
{
    if (file != "TestModule" && file != "MODULE")
        throw file_not_found(file);
    Module[key] = value;
}

void TestSettings::SetOption(const std::string& file, const std::string& key, int value)
{
    SetOption(file, key, std::to_string(value));
}

bool TestApp::AskYesNo(const std::string& text, const std::string& title)
{
    Questions.push_back(title + ": " + text);
    if (Answers.empty()) {
        ADD_FAILURE() << "unexpected question " << title << ": " << text;
        return false;
    }
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TestApp::Reset()
{
    Settings.Module.clear();
    Log.Lines.clear();
    Answers.clear();
    Questions.clear();
}

TestApp& TheTestApp()
{
    return *static_cast<TestApp*>(wxTheApp);
}

ConnectorLibrary::ConnectorLibrary(const std::string& fileName) : Path(std::string(BP_BIN_DIR) + "/" + fileName)
{
    Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        throw std::runtime_error("cannot load " + Path + ": " + dlerror());
}

void* ConnectorLibrary::Symbol(const char* name) const
{
    return dlsym(Handle, name);
}

ConnectorPtr ConnectorLibrary::NewConnector(IApp* app) const
{
    auto factory = reinterpret_cast<GetDBConnectorFunction>(Symbol("GetDBConnector"));
    if (!factory)
        throw std::runtime_error("GetDBConnector not exported by " + Path);
    return ConnectorPtr(factory(app), [](cDBConnector* c) {
        if (c)
            c->Shutdown();
    });
}

int MessageBoxes::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box)
        return wxID_NONE;
    Texts.push_back(box->GetMessage().utf8_string());
    Captions.push_back(box->GetTitle().utf8_string());
    return wxID_OK;
}

namespace {

class RecordPattern : public cStomachPattern {
public:
    bool Save(const std::string&) override { return false; }
    bool Load(const std::string&) override { return false; }
    bool SaveAsSize(const std::string&, sPoint) override { return false; }
    std::string GetMetaString(const std::string&) const override { return ""; }
    void SetMetaString(const std::string&, const std::string&) override {}
};

}  // namespace

std::unique_ptr<cStomachPattern> PatternWith(const std::vector<std::pair<std::string, sVariant>>& properties)
{
    auto pattern = std::make_unique<RecordPattern>();
    for (const auto& p : properties)
        pattern->GetProperties_nonconst().Set(p.first, p.second);
    return pattern;
}

std::string MakeTempDir(const std::string& name)
{
    static std::string base;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/connector_tests.XXXXXX";
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("cannot make a temporary folder");
        base = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(base, ec);
        });
    }
    const std::string dir = base + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
