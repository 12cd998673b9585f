// The newt plugin library: its two exports with C linkage.

#include "KM_PPIConfig.h"

#include "ImageTransformation.h"
#include "KMSpeciesAlgorithm.h"

AlgorithmChain KM_PPIConfig::Algorithm()
{
    return CurvedRegionChain(std::make_shared<KMSpeciesAlgorithm>());
}

namespace {

// The script's command "show" opens a window of its own in the plugin.
const bool ShowHookInstalled = [] {
    ImageTransformation::SetShowHook([](const cImage& image) { image.ShowInWindow(); });
    return true;
}();

}  // namespace

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<KM_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    static const std::string text = PluginDescriptionText<KM_PPIConfig>("KM_PPIConfig");
    return text.c_str();
}
