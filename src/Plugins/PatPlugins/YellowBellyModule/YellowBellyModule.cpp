// The yellow-bellied toad plugin library: its two exports with C linkage.

#include "GU_PPIConfig.h"

#include "GUSpeciesAlgorithm.h"
#include "ToadConfig.h"

AlgorithmChain GU_PPIConfig::Algorithm() {
    return RectRegionChain<cGUPattern>(std::make_shared<GUSpeciesAlgorithm>());
}

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin() {
    return new PatPluginImplementation<GU_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription() {
    static const std::string text = PluginDescriptionText<GU_PPIConfig>("GU_PPIConfig");
    return text.c_str();
}
