// The lizard plugin library: its two exports with C linkage.

#include "LZ_PPIConfig.h"

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "IgnoreAreaStomImageAlgorithm.h"
#include "LZSpeciesAlgorithm.h"

AlgorithmChain LZ_PPIConfig::Algorithm()
{
    auto species = std::make_shared<LZSpeciesAlgorithm>();
    auto curved = std::make_shared<CurvedRegionZoomedWidgetAlgorithm>(species);
    auto stom = std::make_shared<IgnoreAreaStomImageAlgorithm>(
        curved, PatternFactory(&PPIConfig_Base<LZPattern, IgnoredAreasStomImagePainter>::patternFromImage));
    return AlgorithmChain(curved, stom);
}

namespace {

const char* const PluginDescription =
    "name = \"LizardModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of Lizards\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"LizardModule.so\"\n"
    "helpFile = 'Help/en/lizards.pdf'\n"
    "\n"
    "_className = \"LZ_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<LZ_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    return PluginDescription;
}
