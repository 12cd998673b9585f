#pragma once
// An analysis plugin: adds one kind of data about the animal to every new
// pattern through a modal dialog, and offers one page of options. Its library
// exports GetPlugin(IApp*) and GetPluginDescription() with C linkage.

#include <string>

#include "HostVisibility.h"
#include "IPlugin.h"

class IApp;
class cImage;
class cStomachPattern;
class optPanel;
class wxWindow;

class BP_VISIBLE IAnalysisPlugin : public IPlugin {
public:
    ~IAnalysisPlugin() override {}
    virtual void Execute(cStomachPattern& pattern, const cImage& image, std::string pictureFile) = 0;
    // A new hidden page on parent; the caller owns it.
    virtual optPanel* GetOptionPanel(wxWindow* parent) = 0;
};

extern "C" {
typedef IAnalysisPlugin* (*GetPluginFunc)(IApp* app);
}
