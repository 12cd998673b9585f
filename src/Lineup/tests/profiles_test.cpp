// Lineup's profiles over real settings files in a scratch common data folder:
// defaults for new module configurations, stored profiles, invalid values,
// and that "Lineup.xml" is the only file written.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ErrorLog.h"
#include "FifoDeadline.h"
#include "Profiles.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using lineup::luProfile;
using lineup::ProfileManager;

namespace {

// Reads the whole file in binary mode, so the byte-for-byte checks of module files see line
// endings exactly as written.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is flushed and closed at the end of the statement, so a manager created
// afterwards reads the full text.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Builds a module configuration whose root element carries the configuration's name, with a
// Description only when one is given. For example, Module("A", "NewtModule.dll") gives "<A>\n
// <PatternPlugin>NewtModule.dll</PatternPlugin>\n</A>\n".
std::string Module(const std::string& root, const std::string& plugin, const std::string& description = "")
{
    return "<" + root + ">\n  <PatternPlugin>" + plugin + "</PatternPlugin>\n" +
           (description.empty() ? "" : "  <Description>" + description + "</Description>\n") + "</" + root + ">\n";
}

// Builds one stored profile element, ProfileN, with name "Stored <module>", last file
// /pics/<module>.jpg and options -c. An empty showAs drops the ShowAs element completely, which
// the invalid-values test relies on.
std::string Stored(int n, const std::string& module, const std::string& sortBy = "Name",
                   const std::string& sortType = "Desc", const std::string& showAs = "Show")
{
    const std::string p = "Profile" + std::to_string(n);
    return "<" + p + "><Name>Stored " + module + "</Name><ModuleFile>" + module + "</ModuleFile>" +
           "<LastFile>/pics/" + module + ".jpg</LastFile>" +
           (showAs.empty() ? "" : "<ShowAs>" + showAs + "</ShowAs>") + "<CmdOptions>-c</CmdOptions>" +
           "<SortBy>" + sortBy + "</SortBy><SortType>" + sortType + "</SortType></" + p + ">";
}

class ProfilesTest : public ::testing::Test {
protected:
    // Returns the scratch path with a trailing '/', the form handed to every ProfileManager here.
    std::string Folder() const { return Scratch.path().string() + "/"; }
    fs::path File(const std::string& name) const { return Scratch / name; }
    testsupport::TempFolder Scratch{"lineup-profiles"};
    ErrorLog Log;
};

}  // namespace

// A and B are the only configurations that yield profiles. C.XML is skipped for its upper-case
// extension, D names the plugin NONE, Bellyprint.xml and Lineup.xml give no profile, and E.xml is
// a folder.
TEST_F(ProfilesTest, DefaultsForEveryModuleConfigurationWrittenAtTheEnd)
{
    const std::string a = Module("A", "NewtModule.dll");
    const std::string b =
        "<B>\n  <!-- layout and comment stay -->\n  <PatternPlugin>X.dll</PatternPlugin>\n"
        "     <Description>Bees</Description>\n</B>\n";
    Write(File("A.xml"), a);
    Write(File("B.xml"), b);
    Write(File("C.XML"), Module("C", "NewtModule.dll"));       // upper-case extension: not looked at
    Write(File("D.xml"), Module("D", "NONE"));                 // no module
    Write(File("Bellyprint.xml"), "<Bellyprint><NumCompareThreads>-1</NumCompareThreads></Bellyprint>");
    Write(File("Lineup.xml"), "<Lineup>\n</Lineup>\n");
    fs::create_directory(File("E.xml"));                        // a folder, not a file
    {
        // The manager lives in its own scope, so it is gone before files are read back and a
        // second manager starts fresh.
        ProfileManager manager(Folder(), &Log);
        const std::vector<luProfile> profiles = manager.loadProfiles();
        // Numbers start at 1 and follow A then B. A has no Description, so it gets the NewtModule
        // default name; B takes its name from its Description.
        ASSERT_EQ(profiles.size(), 2u);
        EXPECT_EQ(profiles[0].Number, 1);
        EXPECT_EQ(profiles[0].ModuleFile, "A");
        EXPECT_EQ(profiles[0].ShowAs, "A");
        EXPECT_EQ(profiles[0].Name, "Revuvarod");
        EXPECT_EQ(profiles[1].Number, 2);
        EXPECT_EQ(profiles[1].Name, "Bees");
        for (const luProfile& p : profiles) {
            // Default profiles all share sort key 2 in ascending order and have no last file or
            // options.
            EXPECT_EQ(p.SortBy, 2);
            EXPECT_EQ(p.SortType, lineup::SORT_ASC);
            EXPECT_EQ(p.LastFile, "");
            EXPECT_EQ(p.CmdOptions, "");
        }
        // A copy of B's profile with a new last file (which contains a space). saveProfile hands
        // it back to the manager before writeProfiles stores the whole list in Lineup.xml.
        luProfile current = profiles[1];
        current.LastFile = "/pics/b 1.jpg";
        manager.saveProfile(current);
        manager.writeProfiles();
    }
    EXPECT_TRUE(Log.Errors.empty());
    // Only Lineup.xml is written; the module files keep every byte.
    EXPECT_EQ(Read(File("A.xml")), a);
    EXPECT_EQ(Read(File("B.xml")), b);
    // A new manager reading only Lineup.xml finds both profiles, not just the changed one. B keeps
    // its default sort values along with the new last file.
    ProfileManager again(Folder(), &Log);
    const std::vector<luProfile> stored = again.loadProfilesFromConfigFile();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].ModuleFile, "A");
    EXPECT_EQ(stored[1].ModuleFile, "B");
    EXPECT_EQ(stored[1].LastFile, "/pics/b 1.jpg");
    EXPECT_EQ(stored[1].SortBy, 2);
    EXPECT_EQ(stored[1].SortType, lineup::SORT_ASC);
}

// Profiles follow the configuration files A and B, not the stored order. A gets defaults, B takes
// its stored values but is numbered 2, and the profile for the missing Gone configuration is
// dropped.
TEST_F(ProfilesTest, StoredProfilesFollowTheOrderOfTheConfigurations)
{
    Write(File("A.xml"), Module("A", "NewtModule.dll"));
    Write(File("B.xml"), Module("B", "NewtModule.dll"));
    // B stored first, a profile of a configuration that is gone, no A.
    Write(File("Lineup.xml"), "<Lineup>" + Stored(1, "B") + Stored(2, "Gone") + "</Lineup>");
    ProfileManager manager(Folder(), &Log);
    const std::vector<luProfile> profiles = manager.loadProfiles();
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].ModuleFile, "A");
    EXPECT_EQ(profiles[0].Name, "Revuvarod");
    EXPECT_EQ(profiles[1].ModuleFile, "B");
    EXPECT_EQ(profiles[1].Number, 2);
    EXPECT_EQ(profiles[1].Name, "Stored B");
    EXPECT_EQ(profiles[1].ShowAs, "Show");
    EXPECT_EQ(profiles[1].LastFile, "/pics/B.jpg");
    EXPECT_EQ(profiles[1].CmdOptions, "-c");
    // A stored SortBy "Name" reads as 1 and a stored SortType "Desc" reads as SORT_DESC.
    EXPECT_EQ(profiles[1].SortBy, 1);
    EXPECT_EQ(profiles[1].SortType, lineup::SORT_DESC);
}

// A varied Profile2 sits between a valid Profile1 for X and a valid Profile3 for Z. A bad sort
// value skips only Profile2 and logs one error. A Profile2 without ShowAs stops reading without an
// error, so Z is lost as well.
TEST_F(ProfilesTest, InvalidValuesSkipOneProfileAMissingKeyEndsTheList)
{
    using Read = std::vector<std::pair<std::string, int>>;  // module, number
    struct Case {
        std::string second;
        Read read;
        std::vector<std::string> errors;
    };
    // An unknown SortBy ("Size", or lower-case "name") gives the short message, and an unknown
    // SortType ("Up") gives the one naming Asc and Desc. With both values lower-case only the
    // short message appears; "Date" is accepted.
    const Case cases[] = {
        {Stored(2, "Y", "Size"), {{"X", 1}, {"Z", 3}}, {"Profile 2 has invalid sort type!"}},
        {Stored(2, "Y", "Date", "Up"), {{"X", 1}, {"Z", 3}}, {"Profile 2 has invalid sort type! Allowed: Asc and Desc"}},
        {Stored(2, "Y", "name", "asc"), {{"X", 1}, {"Z", 3}}, {"Profile 2 has invalid sort type!"}},
        {Stored(2, "Y", "Date", "Asc", ""), {{"X", 1}}, {}},  // no ShowAs: nothing after it is read
        {Stored(2, "Y", "Date", "Asc"), {{"X", 1}, {"Y", 2}, {"Z", 3}}, {}},
    };
    for (const Case& c : cases) {
        Write(File("Lineup.xml"), "<Lineup>" + Stored(1, "X") + c.second + Stored(3, "Z") + "</Lineup>");
        // A fresh log and manager for each case keep errors and read profiles from carrying over
        // between cases.
        ErrorLog log;
        ProfileManager manager(Folder(), &log);
        Read read;
        for (const luProfile& p : manager.loadProfilesFromConfigFile())
            read.emplace_back(p.ModuleFile, p.Number);
        EXPECT_EQ(read, c.read) << c.second;
        EXPECT_EQ(log.Errors, c.errors) << c.second;
    }
}

// A Description always wins. Otherwise the name depends on the exact PatternPlugin, matched
// case-sensitively, and any other plugin gets "Unknown". createDefaultProfile uses the same name
// and sets ModuleFile and ShowAs to the configuration name.
TEST_F(ProfilesTest, DefaultNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {Module("M", "NewtModule.dll", "Kammmolche"), "Kammmolche"},
        {Module("M", "NewtModule.dll"), "Revuvarod"},
        {Module("M", "FireBellyModule.dll"), "Rotbauchunken"},
        {Module("M", "SalamanderModule.dll"), "Feuersalamander"},
        {Module("M", "LizardModule.dll"), "Zauneidechsen"},
        {Module("M", "YellowBellyModule.dll"), "Unknown"},
        {Module("M", "newtmodule.dll"), "Unknown"},
    };
    // Lineup.xml has to exist, or the constructor throws.
    Write(File("Lineup.xml"), "<Lineup/>");
    int n = 0;
    for (const auto& [file, name] : cases) {
        // The configurations are named M1, M2, and so on up to M7.
        const std::string config = "M" + std::to_string(++n);  // a fresh file: the manager keeps what it read
        Write(File(config + ".xml"), file);
        ProfileManager manager(Folder(), &Log);
        EXPECT_EQ(manager.calcProfileName(config), name) << file;
        const luProfile p = manager.createDefaultProfile(config);
        EXPECT_EQ(p.Name, name);
        EXPECT_EQ(p.ModuleFile, config);
        EXPECT_EQ(p.ShowAs, config);
    }
}

// Without Lineup.xml the constructor throws. Once it exists, a configuration whose PatternPlugin
// element is never closed makes loadProfiles throw.
TEST_F(ProfilesTest, MissingOrBrokenFilesThrow)
{
    EXPECT_THROW(ProfileManager(Folder(), &Log), std::exception);  // no Lineup.xml
    Write(File("Lineup.xml"), "<Lineup/>");
    Write(File("A.xml"), "<A><PatternPlugin>x</A>");
    ProfileManager manager(Folder(), &Log);
    EXPECT_THROW(manager.loadProfiles(), std::exception);
}

// Lineup.xml is replaced by a named pipe. The constructor runs inside
// testsupport::EndsWithoutWriter, which must report true, and it must throw naming Lineup.xml as
// not a regular file.
TEST_F(ProfilesTest, FifoAsProfileFileIsRefused)
{
    // The scratch folder has no Lineup.xml yet, so this removal finds nothing and mkfifo can
    // create the name.
    fs::remove(File("Lineup.xml"));
    ASSERT_EQ(mkfifo(File("Lineup.xml").c_str(), 0600), 0);
    EXPECT_TRUE(testsupport::EndsWithoutWriter(File("Lineup.xml"), [&] {
        try {
            ProfileManager manager(Folder(), &Log);
            ADD_FAILURE() << "a FIFO was taken for the profile file";
        } catch (const std::exception& e) {
            // Only the end of the message is compared, so the folder part of the path may vary.
            EXPECT_NE(std::string(e.what()).find("Lineup.xml': not a regular file"), std::string::npos) << e.what();
        }
    }));
}
