// General plugins for the binding tests: one that works, one whose factory
// gives nothing (built with BP_FACTORY_RETURNS_NULL), one without a factory.

#include <cstdio>
#include <string>

#include "IGeneralPlugin.h"

namespace {

class TestGeneral : public IGeneralPlugin {
public:
    std::string GetName() const override { return BP_PLUGIN_NAME; }
    std::string GetVersion() const override { return "v0"; }
    std::string GetDescription() const override { return "test"; }
    std::string GetFileName() const override { return BP_PLUGIN_NAME ".so"; }
    void DisplayHelp() const override {}
    void Shutdown() override { delete this; }
    void Startup() override { std::printf("started %s\n", BP_PLUGIN_NAME); }
};

}  // namespace

#ifndef BP_NO_FACTORY
extern "C" BP_VISIBLE IGeneralPlugin* GetGeneralPlugin(IApp*)
{
#ifdef BP_FACTORY_RETURNS_NULL
    return nullptr;
#else
    return new TestGeneral;
#endif
}
#endif
