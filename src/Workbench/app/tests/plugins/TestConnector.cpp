// A database connector for the start-up tests of the real program: it logs
// the file it is connected to and sets an option when it ends, so that a
// test sees both. Built with BP_FORMAT_REFUSED its table check fails.

#include <stdexcept>
#include <string>

#include "DBConnector.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"

namespace {

class TestConnector : public cDBConnector {
public:
    explicit TestConnector(IApp* app) : App(app) {}
    std::string GetName() const override { return "TestConnector"; }
    std::string GetVersion() const override { return "v0"; }
    std::string GetDescription() const override { return "test"; }
    std::string GetFileName() const override { return "TestConnector.dll"; }
    void DisplayHelp() const override {}
    void Shutdown() override
    {
        ISettings* settings = App->GetSettings();
        settings->SetOption(settings->GetModuleSettingsFileName(), "TestConnector/Ended", "yes");
        // Ended after the main frame is gone: the host must not name it any more.
        settings->SetOption(settings->GetModuleSettingsFileName(), "TestConnector/MainFrame",
                            App->GetWndMain() ? "present" : "gone");
        delete this;
    }

    void Connect(const std::string& file, DBTYPE) override
    {
        DBFile = file;
        App->GetLog()->Message("Connected to " + file, "TestConnector");
    }
    void SetDBFile(const std::string& file, DBTYPE type) override { Connect(file, type); }
    bool AddToDB(const cStomachPattern&) override { return true; }
    bool DeleteFromDB(const std::string&, std::string) override { return true; }
    int GetNumPicsOfAnimal(const std::string&) const override { return 0; }
    void GetAllPicsOfAnimal(const std::string&, std::vector<sPatternFile>&) const override {}
    std::string LastError() const override { return ""; }
    int CanBeAnalyzed(const std::string&) override { return 0; }
    bool CheckDatabaseFormat() override
    {
#ifdef BP_FORMAT_REFUSED
        throw std::runtime_error("Column 'Tiername' is not contained within the external database!");
#endif
        return true;
    }
    optPanel* GetOptionPanel(wxWindow*) override { return nullptr; }
    std::string getDefaultExtension() const override { return "txt"; }

private:
    IApp* App;
};

}  // namespace

extern "C" BP_VISIBLE cDBConnector* GetDBConnector(IApp* app)
{
    return new TestConnector(app);
}
