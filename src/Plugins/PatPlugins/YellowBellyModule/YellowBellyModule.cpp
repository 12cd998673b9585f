// The yellow-bellied toad plugin library: its two exports with C linkage.

#include "GU_PPIConfig.h"

#include "GUSpeciesAlgorithm.h"
#include "ToadConfig.h"

AlgorithmChain GU_PPIConfig::Algorithm() {
    return RectRegionChain<cGUPattern>(std::make_shared<GUSpeciesAlgorithm>());
}

namespace {

const char* const PluginDescription =
    "name = \"YellowBellyModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of BOMBINA VARIEGETA\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"YellowBellyModule.so\"\n"
    "helpFile = 'Help/en/rotbauchunken.pdf'\n"
    "\n"
    "_className = \"GU_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin() {
    return new PatPluginImplementation<GU_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription() {
    return PluginDescription;
}
