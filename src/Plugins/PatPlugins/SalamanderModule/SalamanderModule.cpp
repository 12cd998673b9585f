// The fire salamander plugin library: its two exports with C linkage.

#include "SA_PPIConfig.h"

#include "SASpeciesAlgorithm.h"

AlgorithmChain SA_PPIConfig::Algorithm()
{
    return CurvedRegionChain(std::make_shared<SASpeciesAlgorithm>());
}

namespace {

const char* const PluginDescription =
    "name = \"SalamanderModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of SALAMANDRA SALAMANDRA\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"SalamanderModule.so\"\n"
    "helpFile = 'Help/en/salamandra.pdf'\n"
    "\n"
    "_className = \"SA_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<SA_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    return PluginDescription;
}
