#pragma once
// The option store: XML settings files, one global file named after the
// product and one per species module, each named by its settings name (the
// file name without ".xml"). A file is loaded on first use, changed in
// memory, and written back by SaveAllSettings and on destruction.
//
// Settings files name libraries that are loaded later, so they are looked up
// only in the program's own folder and in the common data folder, never in
// the working folder.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ISettings.h"
#include "ProgramFolder.h"

class ILog;
class TiXmlNode;
namespace bp::xml {
class Document;
}

class cSettings : public ISettings {
public:
    inline static const std::string opGLOBAL = "GLOBAL";
    inline static const std::string opMODULE = "MODULE";

    // Loads the global, then the module settings file (each unless its name
    // is empty). Throws file_not_found or std::runtime_error.
    cSettings(std::string cmnDataDir, const std::string& moduleSettingsName,
              const std::string& globalSettingsName, std::string programDir = ProgramFolder());
    // Writes every loaded document back; failures go to the log, if one is set.
    ~cSettings() override;
    cSettings(const cSettings&) = delete;
    cSettings& operator=(const cSettings&) = delete;

    std::string GetOptionString(const std::string& file, const std::string& key) override;
    int GetOptionInt(const std::string& file, const std::string& key) override;
    std::string GetOptionString(const std::string& file, const std::string& key,
                                const std::string& def) override;
    int GetOptionInt(const std::string& file, const std::string& key, int def) override;
    void SetOption(const std::string& file, const std::string& key, const std::string& value) override;
    void SetOption(const std::string& file, const std::string& key, int value) override;
    void LoadFile(const std::string& name) override;
    void SetModuleSettingsFileName(const std::string& name) override;
    std::string GetModuleSettingsFileName() const override { return ModuleName; }
    std::string GetGlobalSettingsFile() const override { return GlobalName; }
    // Writes every loaded document, each atomically. A document that cannot
    // be written does not keep the others from being written: the failures
    // are collected and thrown together as one std::runtime_error.
    void SaveAllSettings() override;
    // From now on SaveAllSettings (and so the destructor) writes only the
    // documents of these settings names, and leaves every other file as it
    // is on disk: a program that only reads a file must not overwrite what
    // another program wrote into it meanwhile.
    void WriteBackOnly(std::set<std::string> names) { WrittenBack = std::move(names); }

    // The path a settings file ("GLOBAL", "MODULE" or a settings name) was
    // read from; empty while it is not loaded.
    std::string LoadedFilePath(const std::string& file) const;

    // Where the destructor reports a failed write.
    void SetLog(ILog* log) { Log = log; }

    void LoadXmlSetting(const std::string& name);
    // The node a "/"-separated key names below node (empty segments are
    // ignored). Throws bp::xml::MissingChild naming the missing segment.
    TiXmlNode* FindNode(TiXmlNode* node, const std::string& key);
    // Finds or appends the elements of path below node.
    TiXmlNode* CreateNode(TiXmlNode* node, const std::string& path);
    // "GLOBAL" and "MODULE" (exact spelling) become the two settings names.
    std::string SettingFileName(const std::string& file) const;

private:
    bp::xml::Document& Loaded(const std::string& file);

    std::string ModuleName;
    std::string GlobalName;
    std::string CmnDataDir;
    std::string ProgramDir;
    std::map<std::string, std::unique_ptr<bp::xml::Document>> Documents;
    ILog* Log = nullptr;
    std::optional<std::set<std::string>> WrittenBack;
};

// The first of folder/fileName, in folder order, under which anything exists.
// Throws file_not_found with the file name alone.
std::string locateFile(const std::string& fileName, const std::vector<std::string>& folders);

// Copies the "*.xml" files of source (relative: below the program's folder)
// into target, creating target when it is missing and never overwriting a
// file there. Throws std::runtime_error "Could not create directory %s!";
// a copy that fails is skipped.
void CopyDefaultSettingFiles(const std::string& source, const std::string& target);

// The external table of a species module: its "Database/File", or for
// "USECOMMON" (also when the module names none) the global "Database/File";
// nothing when that is missing too.
std::optional<std::string> ExternalDatabaseFile(ISettings& settings, const std::string& module);
