// The newt plugin library: its two exports with C linkage.

#include "KM_PPIConfig.h"

#include <string>

#include "ImageTransformation.h"
#include "KMSpeciesAlgorithm.h"

AlgorithmChain KM_PPIConfig::Algorithm()
{
    return CurvedRegionChain(std::make_shared<KMSpeciesAlgorithm>());
}

namespace {

// The description file's text, made from the configuration so that name,
// version and description are kept once.
std::string describe()
{
    std::string description;
    for (const char* c = KM_PPIConfig::Description(); *c; ++c)
        description += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return std::string("name = \"") + KM_PPIConfig::Name() + "\"\n" + "version = \"" + KM_PPIConfig::Version() +
           "\"\n" + "description = \"" + description + "\"\n" + "filename = \"" + KM_PPIConfig::FileName() + "\"\n" +
           "helpFile = '" + KM_PPIConfig::HelpFile() +
           "'\n"
           "\n"
           "_className = \"KM_PPIConfig\"\n"
           "_piType = \"PatPlugin\"\n";
}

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
    static const std::string text = describe();
    return text.c_str();
}
