#pragma once
// The host's option store. An option is addressed by a settings file (its
// settings name, or the aliases "GLOBAL" and "MODULE") and a "/"-separated
// key path below the file's root element. Changes stay in memory until the
// host writes the files back.

#include <string>

#include "HostVisibility.h"

class BP_VISIBLE ISettings {
public:
    virtual ~ISettings() {}
    // Without a default: a file that cannot be loaded throws file_not_found,
    // a missing key a std::runtime_error.
    virtual std::string GetOptionString(const std::string& file, const std::string& key) = 0;
    virtual int GetOptionInt(const std::string& file, const std::string& key) = 0;
    // With a default: any failure while reading gives the default.
    virtual std::string GetOptionString(const std::string& file, const std::string& key, const std::string& def) = 0;
    virtual int GetOptionInt(const std::string& file, const std::string& key, int def) = 0;
    virtual void SetOption(const std::string& file, const std::string& key, const std::string& value) = 0;
    virtual void SetOption(const std::string& file, const std::string& key, int value) = 0;
    virtual void LoadFile(const std::string& name) = 0;
    virtual void SetModuleSettingsFileName(const std::string& name) = 0;
    virtual std::string GetModuleSettingsFileName() const = 0;
    virtual std::string GetGlobalSettingsFile() const = 0;
    virtual void SaveAllSettings() = 0;
};
