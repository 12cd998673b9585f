// The fire-bellied toad plugin library: its two exports with C linkage.

#include "RU_PPIConfig.h"

#include "ToadConfig.h"
#include "ToadSpeciesAlgorithm.h"

AlgorithmChain RU_PPIConfig::Algorithm() {
    return RectRegionChain<cRUPattern>(std::make_shared<RUSpeciesAlgorithm>());
}

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin() {
    return new PatPluginImplementation<RU_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription() {
    static const std::string text = PluginDescriptionText<RU_PPIConfig>("RU_PPIConfig");
    return text.c_str();
}
