/*
 * Builds Lineup's list of profiles: the XML files of the data folder that name a PatternPlugin are
 * the module configurations, and each one gets the profile stored for it in the profile file or a
 * default one. ModuleConfigList finds and tests the files. ProfileManager reads the numbered
 * "ProfileN/" keys through one cSettings object, matches them to the configurations by ModuleFile
 * and renumbers them by position. loadProfiles must run before saveProfile and writeProfiles,
 * because both work on the list it keeps in Profiles; saveProfile changes only that list, and
 * writeProfile sets the keys in Settings.
 */
#include "Profiles.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "ILog.h"
#include "Settings.h"
#include "Translation.h"

namespace fs = std::filesystem;

namespace lineup {

namespace {

// Settings name of the profile file, given without extension just as the module names are given as
// file stems.
const char* const kProfileFile = "Lineup";

// Key prefix for profile number n: 3 gives "Profile3/", so the name key is "Profile3/Name".
std::string Prefix(int number) { return "Profile" + std::to_string(number) + "/"; }

// The translated text with the profile's number in place of its "%d".
std::string WithNumber(const char* source, int number)
{
    std::string text = bp::TranslateText(source);
    // Only the first "%d" is replaced, and only after translation, so the translated text must
    // keep it; a text without one comes back unchanged. With "Profile %d has invalid sort type!"
    // and 3, the result names profile 3.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return text;
}

}  // namespace

std::vector<std::string> ModuleConfigList::getXMLFiles() const
{
    std::vector<std::string> stems;
    std::error_code ec;
    // Iteration stops at the first error, leaving whatever stems were found so far; a folder that
    // cannot be opened gives an empty list.
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        // A file whose status cannot be read counts as no regular file and is skipped. The
        // extension test is case-sensitive, so "a.XML" is left out.
        if (it->is_regular_file(fileEc) && it->path().extension() == ".xml")
            stems.push_back(it->path().stem().string());
    }
    // Sorted so that profile numbers follow the order of the file names.
    std::sort(stems.begin(), stems.end());
    return stems;
}

bool ModuleConfigList::isModuleConfigFile(const std::string& name) const
{
    // The file is opened on its own with an empty WriteBackOnly list, whereas the manager's own
    // settings list only the profile file there.
    cSettings settings(Folder, name, "");
    settings.WriteBackOnly({});
    // A missing PatternPlugin key yields the default "NONE", so both a missing key and the literal
    // value "NONE" mean the file is no module configuration.
    return settings.GetOptionString(name, "PatternPlugin", "NONE") != "NONE";
}

std::vector<std::string> ModuleConfigList::getModuleConfigNames() const
{
    std::vector<std::string> names;
    // A file that cannot be read makes isModuleConfigFile throw, and that ends the whole listing
    // here.
    for (const std::string& name : getXMLFiles())
        if (isModuleConfigFile(name))
            names.push_back(name);
    return names;
}

ProfileManager::ProfileManager(std::string folder, ILog* log)
    : Folder(std::move(folder)), Settings(std::make_unique<cSettings>(Folder, "", "")), Log(log)
{
    Settings->SetLog(log);
    // Only the profile file is listed for write-back, matching the header's rule that no other
    // settings file is written.
    Settings->WriteBackOnly({kProfileFile});
    Settings->LoadFile(kProfileFile);
}

ProfileManager::~ProfileManager() = default;

std::vector<luProfile> ProfileManager::loadProfilesFromConfigFile()
{
    std::vector<luProfile> profiles;
    try {
        // Numbers count up until a required key is missing. Name, ModuleFile, ShowAs, SortBy and
        // SortType have no default, so their lookup throws and the catch below ends the loop;
        // LastFile and CmdOptions fall back to empty.
        for (int n = 1;; ++n) {
            const std::string prefix = Prefix(n);
            luProfile p;
            p.Name = Settings->GetOptionString(kProfileFile, prefix + "Name");
            p.ModuleFile = Settings->GetOptionString(kProfileFile, prefix + "ModuleFile");
            p.LastFile = Settings->GetOptionString(kProfileFile, prefix + "LastFile", "");
            p.ShowAs = Settings->GetOptionString(kProfileFile, prefix + "ShowAs");
            p.CmdOptions = Settings->GetOptionString(kProfileFile, prefix + "CmdOptions", "");
            const std::string sortBy = Settings->GetOptionString(kProfileFile, prefix + "SortBy");
            const std::string sortType = Settings->GetOptionString(kProfileFile, prefix + "SortType");
            const char* invalid = nullptr;
            // Only the first invalid value of a profile is reported: when SortBy fails, SortType
            // is not checked.
            if (sortBy == "Name" || sortBy == "Date")
                p.SortBy = sortBy == "Name" ? 1 : 2;
            else
                invalid = "Profile %d has invalid sort type!";
            if (!invalid && (sortType == "Asc" || sortType == "Desc"))
                p.SortType = sortType == "Asc" ? SORT_ASC : SORT_DESC;
            else if (!invalid)
                invalid = "Profile %d has invalid sort type! Allowed: Asc and Desc";
            // An invalid profile is skipped but counting goes on, so its number stays unused: with
            // Profile2 invalid, the list holds numbers 1 and 3.
            if (invalid) {
                if (Log)
                    Log->Error(WithNumber(invalid, n), "");
                continue;
            }
            p.Number = n;
            profiles.push_back(p);
        }
    } catch (const std::exception&) {
        // The first profile with a required key missing ends the list.
    }
    return profiles;
}

std::vector<luProfile> ProfileManager::loadProfiles()
{
    const std::vector<luProfile> stored = loadProfilesFromConfigFile();
    std::vector<luProfile> profiles;
    // Each module configuration, in file-name order, takes the first stored profile with the same
    // ModuleFile, or else a default one. Stored profiles whose file is no longer a module
    // configuration are dropped.
    for (const std::string& name : ModuleConfigList(Folder).getModuleConfigNames()) {
        auto it = std::find_if(stored.begin(), stored.end(),
                               [&](const luProfile& p) { return p.ModuleFile == name; });
        luProfile profile = it != stored.end() ? *it : createDefaultProfile(name);
        // Numbers are reassigned by position, so a stored Profile1 for the second configuration
        // becomes number 2 and writeProfiles puts it under "Profile2/".
        profile.Number = static_cast<int>(profiles.size()) + 1;
        profiles.push_back(profile);
    }
    // This kept copy is what saveProfile and writeProfiles work on.
    Profiles = profiles;
    return profiles;
}

luProfile ProfileManager::createDefaultProfile(const std::string& config)
{
    luProfile p;
    p.Name = calcProfileName(config);
    p.ShowAs = p.ModuleFile = config;
    // Defaults: sorted by date (2), oldest first.
    p.SortBy = 2;
    p.SortType = SORT_ASC;
    return p;
}

std::string ProfileManager::calcProfileName(const std::string& config)
{
    try {
        // A configuration without a Description falls back to its PatternPlugin. That lookup has
        // no default, so a missing PatternPlugin throws out of this method.
        return Settings->GetOptionString(config, "Description");
    } catch (const std::exception&) {
    }
    const std::string plugin = Settings->GetOptionString(config, "PatternPlugin");
    static const std::pair<const char*, const char*> names[] = {
        {"NewtModule.dll", "Revuvarod"},
        {"FireBellyModule.dll", "Rotbauchunken"},
        {"SalamanderModule.dll", "Feuersalamander"},
        {"LizardModule.dll", "Zauneidechsen"},
    };
    // A plugin not in the table gives "Unknown".
    for (const auto& [library, name] : names)
        if (plugin == library)
            return name;
    return "Unknown";
}

void ProfileManager::saveProfile(const luProfile& profile)
{
    const std::size_t at = static_cast<std::size_t>(profile.Number - 1);
    // Number is checked before the index is used, so 0 (which would wrap to the largest size_t) or
    // a number past the list is ignored. Only the in-memory list changes.
    if (profile.Number >= 1 && at < Profiles.size())
        Profiles[at] = profile;
}

void ProfileManager::writeProfile(const luProfile& p)
{
    const std::string prefix = Prefix(p.Number);
    Settings->SetOption(kProfileFile, prefix + "Name", p.Name);
    Settings->SetOption(kProfileFile, prefix + "ModuleFile", p.ModuleFile);
    Settings->SetOption(kProfileFile, prefix + "LastFile", p.LastFile);
    Settings->SetOption(kProfileFile, prefix + "ShowAs", p.ShowAs);
    Settings->SetOption(kProfileFile, prefix + "CmdOptions", p.CmdOptions);
    // A SortBy other than 1 or 2, or a SortType other than the two enum values, is written as an
    // empty string, which loadProfilesFromConfigFile later rejects as invalid.
    Settings->SetOption(kProfileFile, prefix + "SortBy", p.SortBy == 1 ? "Name" : p.SortBy == 2 ? "Date" : "");
    Settings->SetOption(kProfileFile, prefix + "SortType",
                        p.SortType == SORT_ASC ? "Asc" : p.SortType == SORT_DESC ? "Desc" : "");
}

void ProfileManager::writeProfiles()
{
    // Each profile goes to the keys of its own number; keys of higher numbers from an earlier,
    // longer list are not removed here.
    for (const luProfile& p : Profiles)
        writeProfile(p);
}

}  // namespace lineup
