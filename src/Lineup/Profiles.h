#pragma once
// Lineup's profiles: one per species module configuration of the common data
// folder, telling how Lineup presents it (name, label of the analyse tool,
// extra options for Workbench, last picture, sort order). They live in
// "Lineup.xml", which is the only settings file Lineup ever writes.

#include <memory>
#include <string>
#include <vector>

class ILog;
class cSettings;

namespace lineup {

enum SORTTYPE { SORT_ASC = 1, SORT_DESC = 2 };

struct luProfile {
    int Number = 0;  // position in the list, from 1: "Profile%d/"
    std::string Name;
    std::string ShowAs;
    std::string ModuleFile;  // module settings name, without ".xml"
    std::string LastFile;
    std::string CmdOptions;
    int SortBy = 2;  // 1 by name, 2 by date
    SORTTYPE SortType = SORT_ASC;
};

// The module configurations of a folder: XML files with a "PatternPlugin".
class ModuleConfigList {
public:
    explicit ModuleConfigList(std::string folder) : Folder(std::move(folder)) {}
    // Stems of the folder's regular files ending exactly in ".xml", sorted.
    std::vector<std::string> getXMLFiles() const;
    // Throws when the file cannot be read or parsed.
    bool isModuleConfigFile(const std::string& name) const;
    std::vector<std::string> getModuleConfigNames() const;

private:
    std::string Folder;
};

class ProfileManager {
public:
    // folder: the common data folder, ending in "/". Throws when "Lineup.xml"
    // is missing or unreadable. Invalid profiles are reported to the log.
    ProfileManager(std::string folder, ILog* log);
    // Writes "Lineup.xml" back; no other file.
    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    std::vector<luProfile> loadProfiles();
    std::vector<luProfile> loadProfilesFromConfigFile();
    luProfile createDefaultProfile(const std::string& config);
    std::string calcProfileName(const std::string& config);
    void saveProfile(const luProfile& profile);
    void writeProfile(const luProfile& profile);
    void writeProfiles();

private:
    std::string Folder;
    std::unique_ptr<cSettings> Settings;
    std::vector<luProfile> Profiles;
    ILog* Log;
};

}  // namespace lineup
