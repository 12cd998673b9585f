#pragma once
// The common base of every plugin object the host loads (pattern plugins,
// analysis plugins, database connectors).

#include <string>

#include "HostVisibility.h"

class BP_VISIBLE IPlugin {
public:
    virtual ~IPlugin() {}
    // The library's base name.
    virtual std::string GetName() const = 0;
    virtual std::string GetVersion() const = 0;
    virtual std::string GetDescription() const = 0;
    // The library's file name with extension.
    virtual std::string GetFileName() const = 0;
    virtual void DisplayHelp() const = 0;
    // Ends the object: it deletes itself, the caller must not touch it again.
    virtual void Shutdown() = 0;
};
