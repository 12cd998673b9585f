// The fire salamander plugin library: its two exports with C linkage.

#include "SA_PPIConfig.h"

#include "SASpeciesAlgorithm.h"

AlgorithmChain SA_PPIConfig::Algorithm()
{
    return CurvedRegionChain(std::make_shared<SASpeciesAlgorithm>());
}

extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin()
{
    return new PatPluginImplementation<SA_PPIConfig>();
}

extern "C" BP_VISIBLE const char* GetPluginDescription()
{
    static const std::string text = PluginDescriptionText<SA_PPIConfig>("SA_PPIConfig");
    return text.c_str();
}
