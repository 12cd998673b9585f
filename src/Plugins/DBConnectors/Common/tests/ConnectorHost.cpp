/*
 * Scaffolding for connector tests. TestApp, installed as wxTheApp, records every question and
 * answers from a queue, and Reset clears that state between tests. ConnectorLibrary opens a
 * connector library from BP_BIN_DIR, and LoadedConnector keeps one per file name for the whole
 * run. MessageBoxes intercepts modal message dialogs, while PatternWith, ErrorOf and WriteFile
 * build inputs and catch outcomes.
 */
#include "ConnectorHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "StomachPattern.h"
#include "exceptions.h"

bool TestApp::AskYesNo(const std::string& text, const std::string& title)
{
    // Recorded even when unexpected, so a test can still inspect it.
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
    // Requires that the running application object is a TestApp; the cast is not checked.
    return *static_cast<TestApp*>(wxTheApp);
}

ConnectorLibrary::ConnectorLibrary(const std::string& fileName) : Path(std::string(BP_BIN_DIR) + "/" + fileName)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here. RTLD_LOCAL keeps
    // one library's symbols from serving another.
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
    // Ends the connector with Shutdown instead of delete; a null connector is skipped.
    return ConnectorPtr(factory(app), [](cDBConnector* c) {
        if (c)
            c->Shutdown();
    });
}

int MessageBoxes::Enter(wxDialog* dialog)
{
    // Dialogs other than message boxes get wxID_NONE and are shown normally. Message boxes are
    // answered with wxID_OK.
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box)
        return wxID_NONE;
    Texts.push_back(box->GetMessage().utf8_string());
    Captions.push_back(box->GetTitle().utf8_string());
    return wxID_OK;
}

const ConnectorLibrary& LoadedConnector(const std::string& fileName)
{
    // Never unloaded, and never destroyed: windows and objects of the
    // libraries may still exist while the program ends.
    static auto* loaded = new std::map<std::string, ConnectorLibrary*>();
    // The first request inserts a null pointer, which the next line replaces with the loaded
    // library.
    ConnectorLibrary*& library = (*loaded)[fileName];
    if (!library)
        library = new ConnectorLibrary(fileName);
    return *library;
}

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

namespace {

class RecordPattern : public cStomachPattern {
public:
    // Storage always fails and metadata is empty; only the properties carry data.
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

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Truncates any old content; a failed write shows at the flush and throws.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
