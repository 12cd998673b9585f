// The empty connector: keeps nothing, accepts everything and lets every
// photograph be processed. For species modules without an external table.

#include <wx/msgdlg.h>

#include "ConnectorSupport.h"
#include "DBConnector.h"
#include "TranslatedFormat.h"

namespace {

// Every method either ignores its input or returns a fixed value, so no state is kept and any
// number of instances behave alike.
class Voidstore : public cDBConnector {
public:
    std::string GetName() const override { return "Voidstore"; }
    std::string GetVersion() const override { return "v1.0"; }
    std::string GetDescription() const override
    {
        return TranslateUtf8("This DBConnector does not do anything. It is used, if you\n"
                  "do not want to have a real connection to a database.");
    }
    std::string GetFileName() const override { return "Voidstore.dll"; }
    void DisplayHelp() const override
    {
        wxMessageBox(wxString::FromUTF8(TranslateUtf8("The Voidstores does nothing, use it, if you do not want to have a "
                                           "connection to an external database")),
                     wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
    }
    // The connector frees itself, so it must be made with new, as GetDBConnector makes it, and
    // must not be used after this call.
    void Shutdown() override { delete this; }

    void Connect(const std::string&, DBTYPE) override {}
    void SetDBFile(const std::string&, DBTYPE) override {}
    // Reports success without writing anything, and LastError stays "".
    bool AddToDB(const cStomachPattern&) override { return true; }
    bool DeleteFromDB(const std::string&, std::string) override { return true; }
    int GetNumPicsOfAnimal(const std::string&) const override { return 0; }
    void GetAllPicsOfAnimal(const std::string&, std::vector<sPatternFile>&) const override {}
    std::string LastError() const override { return ""; }
    // Gives the same answer for every file name, empty ones included.
    int CanBeAnalyzed(const std::string&) override { return 0; }
    bool CheckDatabaseFormat() override { return true; }
    // There is no option panel; the host gets nullptr.
    optPanel* GetOptionPanel(wxWindow*) override { return nullptr; }
    std::string getDefaultExtension() const override { return ""; }
};

}  // namespace

// Exported with C linkage, so the host can find it by this name in the loaded library. The app
// pointer is not used, and each call returns a new instance.
extern "C" BP_VISIBLE cDBConnector* GetDBConnector(IApp*)
{
    return new Voidstore();
}
