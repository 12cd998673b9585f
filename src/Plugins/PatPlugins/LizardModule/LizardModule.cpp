// The lizard plugin library: its two exports with C linkage.

#include "LZ_PPIConfig.h"

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "IgnoreAreaStomImageAlgorithm.h"
#include "LZSpeciesAlgorithm.h"

AlgorithmChain LZ_PPIConfig::Algorithm()
{
    // Each call builds new objects. The outline follows the species hook, and the painting follows
    // the outline and makes patterns through the template's patternFromImage.
    auto species = std::make_shared<LZSpeciesAlgorithm>();
    auto curved = std::make_shared<CurvedRegionZoomedWidgetAlgorithm>(species);
    auto stom = std::make_shared<IgnoreAreaStomImageAlgorithm>(
        curved, PatternFactory(&PPIConfig_Base<LZPattern, IgnoredAreasStomImagePainter>::patternFromImage));
    return AlgorithmChain(curved, stom);
}

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<LZ_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    // The text is built once, on the first call, so the returned pointer stays valid afterwards.
    static const std::string text = PluginDescriptionText<LZ_PPIConfig>("LZ_PPIConfig");
    return text.c_str();
}
