// The newt plugin library: its two exports with C linkage.

#include "KM_PPIConfig.h"

#include "KMSpeciesAlgorithm.h"

AlgorithmChain KM_PPIConfig::Algorithm()
{
    return CurvedRegionChain(std::make_shared<KMSpeciesAlgorithm>());
}

namespace {

const char* const PluginDescription =
    "name = \"NewtModule\"\n"
    "version = \"v1.1\"\n"
    "description = \"Module for working with patterns of TRITURUS CRISTATUS\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"NewtModule.so\"\n"
    "helpFile = 'Help/en/revuvarod.pdf'\n"
    "\n"
    "_className = \"KM_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<KM_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    return PluginDescription;
}
