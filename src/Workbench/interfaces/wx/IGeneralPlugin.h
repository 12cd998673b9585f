#pragma once
// A general plugin: an optional extension started once at the end of
// Workbench's start-up. Its library exports GetGeneralPlugin(IApp*).

#include "HostVisibility.h"
#include "IPlugin.h"

class IApp;

class BP_VISIBLE IGeneralPlugin : public IPlugin {
public:
    virtual void Startup() = 0;
};

extern "C" {
typedef IGeneralPlugin* (*GetGeneralPluginFunc)(IApp* app);
}
