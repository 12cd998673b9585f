// General plugins for the binding tests: one that works, one whose factory
// gives nothing (built with BP_FACTORY_RETURNS_NULL), one without a factory.
// A working one logs its Startup, so that the program's test sees it.

#include <string>

#include "IApp.h"
#include "IGeneralPlugin.h"
#include "ILog.h"

namespace {

class TestGeneral : public IGeneralPlugin {
public:
    explicit TestGeneral(IApp* app) : App(app) {}
    std::string GetName() const override { return BP_PLUGIN_NAME; }
    std::string GetVersion() const override { return "v0"; }
    std::string GetDescription() const override { return "test"; }
    std::string GetFileName() const override { return BP_PLUGIN_NAME ".so"; }
    void DisplayHelp() const override {}
    void Shutdown() override { delete this; }
    void Startup() override
    {
        if (ILog* log = App ? App->GetLog() : nullptr)
            log->Message("Startup " BP_PLUGIN_NAME, BP_PLUGIN_NAME);
    }

private:
    IApp* App;
};

}  // namespace

#ifndef BP_NO_FACTORY
extern "C" BP_VISIBLE IGeneralPlugin* GetGeneralPlugin(IApp* app)
{
#ifdef BP_FACTORY_RETURNS_NULL
    (void)app;
    return nullptr;
#else
    return new TestGeneral(app);
#endif
}
#endif
