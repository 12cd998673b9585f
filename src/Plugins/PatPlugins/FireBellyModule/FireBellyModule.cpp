// The fire-bellied toad plugin library: its two exports with C linkage.

#include "RU_PPIConfig.h"

#include "ToadConfig.h"
#include "ToadSpeciesAlgorithm.h"

AlgorithmChain RU_PPIConfig::Algorithm() {
    return RectRegionChain<cRUPattern>(std::make_shared<RUSpeciesAlgorithm>());
}

namespace {

const char* const PluginDescription =
    "name = \"FireBellyModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of BOMBINA BOMBINA\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"FireBellyModule.so\"\n"
    "helpFile = 'Help/en/rotbauchunken.pdf'\n"
    "\n"
    "_className = \"RU_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin() {
    return new PatPluginImplementation<RU_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription() {
    return PluginDescription;
}
