/*
 * Tests how Windows module names map onto files beside the test program, and how translated
 * formats are checked and fall back to the source text. Most tests cover wxDisplayFile and
 * LaunchProgram: relative, dotted and $VAR paths all reach the opener as one absolute path.
 * Missing files and failing or absent openers are reported, and programs start from an argument
 * vector without inheriting open files. The document launcher, PATH and the working folder are
 * process-wide, so small guard objects swap them and restore them when they go out of scope.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/stdpaths.h>

#include "ModuleNames.h"
#include "TranslatedFormat.h"
#include "exceptions.h"
#include "gui_test_support.h"
#include "test_support.h"
#include "wxDisplayFile.h"

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

// This is the folder of the running test binary, which relative module names are expected to
// resolve against.
std::string ExeFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string();
}

// Records what wxDisplayFile would start, for the lifetime of the object.
struct FakeLauncher {
    explicit FakeLauncher(bool result = true)
    {
        // The lambda holds this, so the recorder must stay where it was built. Each call returns
        // result, and false stands for an opener that would not start.
        Previous = SetDocumentLauncher([this, result](const std::vector<std::string>& argv) {
            Calls.push_back(argv);
            return result;
        });
    }
    ~FakeLauncher() { SetDocumentLauncher(Previous); }
    std::vector<std::vector<std::string>> Calls;
    ProgramLauncher Previous;
};

// PATH holds only a scratch folder, where a test puts its own opener.
struct PathOnly {
    explicit PathOnly(const fs::path& dir) : Old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", dir.c_str(), 1);
    }
    ~PathOnly() { setenv("PATH", Old.c_str(), 1); }
    std::string Old;
};

void WriteScript(const fs::path& p, const std::string& body)
{
    WriteFile(p, "#!/bin/sh\n" + body);
    // Only the owner can read, write and execute it, which is enough to run it as the opener.
    fs::permissions(p, fs::perms::owner_all);
}

struct CwdGuard {
    explicit CwdGuard(const fs::path& p) : Old(fs::current_path()) { fs::current_path(p); }
    ~CwdGuard() { fs::current_path(Old); }
    fs::path Old;
};

}  // namespace

TEST(ModuleNames, WindowsNamesBecomeLoadableNamesBesideTheProgram)
{
    const std::string dir = ExeFolder();
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"NewtModule.dll", dir + "/NewtModule.so"},
        {"Flatstore.DLL", dir + "/Flatstore.so"},
        {"Workbench.exe", dir + "/Workbench"},
        {"Plugins/SizeTag.dll", dir + "/Plugins/SizeTag.so"},
        {"./Plugins/../Voidstore.dll", dir + "/Voidstore.so"},
        {"NewtModule.so", dir + "/NewtModule.so"},
        {"Lineup", dir + "/Lineup"},
        {"/opt/x/Sqlbridge.dll", "/opt/x/Sqlbridge.so"},
        {"/opt/x/Tool.exe", "/opt/x/Tool"},
        {"/opt/x/libfoo.so.1", "/opt/x/libfoo.so.1"},
        {"", ""},
    };
    // Relative names resolve against the program's folder with . and .. collapsed, while absolute
    // names keep their folder. .dll becomes .so, .exe loses its suffix, and other names are left
    // as given.
    for (const auto& c : cases)
        EXPECT_EQ(FindModuleInPath(c.in), c.out) << c.in;
    EXPECT_EQ(wxModuleFileName("NewtModule.dll"), "NewtModule.dll");
    EXPECT_EQ(wxModuleFileName("x"), "x");
}

TEST(ModuleNames, IgnoresTheWorkingFolder)
{
    ScratchDir tmp;
    CwdGuard cwd(tmp.Path);
    // The relative name still resolves beside the program after the working folder has moved.
    EXPECT_EQ(FindModuleInPath("a.dll"), ExeFolder() + "/a.so");
}

TEST(TranslatedFormat, PlaceholdersMustTakeTheSameArguments)
{
    const struct {
        const char* source;
        const char* translated;
        bool match;
    } cases[] = {
        {"Help for %s", "Hilfe zu %s", true},
        {"Help for %s", "%s: Hilfe, 100%%", true},
        {"%d of %s", "%5d von %-10s", true},
        {"%.*f", "%.*f", true},
        {"Help for %s", "Hilfe", false},
        {"Help for %s", "Hilfe zu %s %s", false},
        {"Help for %s", "Hilfe zu %d", false},
        {"%d of %s", "%s von %d", false},
        {"%ld", "%d", false},
        {"%s", "%1$s", false},
        {"%s", "%s %", false},
        {"%s", "%y", false},
        {"%s", "%n", false},
        {"no args", "keine Argumente", true},
    };
    // Flags, width and precision may differ and %% is skipped. The order, count and length
    // modifiers of the conversions must agree, and positional, unknown, dangling and %n
    // conversions do not match.
    for (const auto& c : cases)
        EXPECT_EQ(FormatPlaceholdersMatch(c.source, c.translated), c.match)
            << c.source << " | " << c.translated;
}

TEST(TranslatedFormat, FallsBackToTheSourceOnABadCatalogue)
{
    testsupport::ScopedCatalogue cat({{"File %s cannot be opened!", "Datei %d %s kaputt"},
                                      {"Help for %s", "Hilfe zu %s"}});
    // The first translation adds a %d, so the English text is formatted. The second matches and is
    // used.
    EXPECT_EQ(FormatTranslated("File %s cannot be opened!", "a.pdf").utf8_string(),
              "File a.pdf cannot be opened!");
    EXPECT_EQ(FormatTranslated("Help for %s", "X").utf8_string(), "Hilfe zu X");
}

TEST(DisplayFile, OpensTheAbsolutePathThroughTheDesktopOpener)
{
    ScratchDir tmp;
    WriteFile(tmp.Path / "Help/en/manual.pdf", "%PDF");
    CwdGuard cwd(tmp.Path);
    // The path is read back from the process after the change of folder, so the expected path has
    // the form the process reports.
    const std::string base = fs::current_path().string();

    FakeLauncher fake;
    wxDisplayFile("Help/en/manual.pdf");
    wxDisplayFile("Help/en/../en/./manual.pdf");
    wxSetEnv("BP_MANUAL_DIR", wxString::FromUTF8(base + "/Help"));
    wxDisplayFile("$BP_MANUAL_DIR/en/manual.pdf");
    wxUnsetEnv("BP_MANUAL_DIR");

    const std::vector<std::string> expected{"xdg-open", base + "/Help/en/manual.pdf"};
    ASSERT_EQ(fake.Calls.size(), 3u);
    for (const auto& argv : fake.Calls)
        EXPECT_EQ(argv, expected);
}

TEST(DisplayFile, MissingFileIsReportedWithTheCallersPath)
{
    FakeLauncher fake;
    // The message carries the path exactly as the caller passed it, even an empty one, and no
    // opener is started.
    for (const std::string path : {"Help/none.pdf", "/nonexistent/dir/manual.pdf", ""}) {
        try {
            wxDisplayFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const file_not_found& e) {
            EXPECT_EQ(std::string(e.what()), "Datei " + path + " nicht gefunden!");
        }
    }
    EXPECT_TRUE(fake.Calls.empty());
}

TEST(DisplayFile, OpenerThatCannotStartIsAFailure)
{
    ScratchDir tmp;
    // A shell would split or change this name, with its spaces, semicolon, quotes and ampersand.
    WriteFile(tmp.Path / "a b;'c' &.pdf", "x");
    const std::string file = (tmp.Path / "a b;'c' &.pdf").string();
    FakeLauncher fake(false);
    try {
        wxDisplayFile(file);
        ADD_FAILURE() << "no error";
    } catch (const file_not_found&) {
        ADD_FAILURE() << "the file exists";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "File " + file + " cannot be opened!");
    }
    ASSERT_EQ(fake.Calls.size(), 1u);
    EXPECT_EQ(fake.Calls[0].back(), file);  // one argument, never re-parsed
}

TEST(DisplayFile, MissingOrFailingOpenerIsReportedAndOneStillRunningIsNot)
{
    ScratchDir tmp;
    const fs::path bin = tmp.Path / "bin";
    fs::create_directories(bin);
    const std::string file = (tmp.Path / "manual.pdf").string();
    WriteFile(file, "%PDF");
    PathOnly path(bin);
    const auto failure = [&] {
        try {
            wxDisplayFile(file);
        } catch (const file_not_found&) {
            return std::string("the file exists");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string refused = "File " + file + " cannot be opened!";

    // PATH holds only the empty bin folder, so no opener can be found.
    EXPECT_EQ(failure(), refused) << "no opener on PATH";

    // Given all the time it needs to end, the opener's status decides.
    const auto patient = [](const std::vector<std::string>& argv) {
        // A three-minute wait lets the script finish, so its exit status alone decides the
        // verdict.
        return LaunchProgram(argv, std::chrono::minutes(3));
    };
    ProgramLauncher previous = SetDocumentLauncher(patient);
    WriteScript(bin / "xdg-open", "exit 3\n");
    EXPECT_EQ(failure(), refused) << "opener exits 3";
    WriteScript(bin / "xdg-open", "exit 0\n");
    EXPECT_EQ(failure(), "") << "opener exits 0";

    // An opener that cannot end before it is told to is still running when
    // the short verdict time is over, however slow the machine.
    const fs::path started = tmp.Path / "started", stop = tmp.Path / "stop";
    // It answers the stop by removing it, so the folder outlives it; it also
    // gives up once the folder is gone.
    WriteScript(bin / "xdg-open", "PATH=/usr/bin:/bin\ncd '" + tmp.Path.string() +
                                      "' || exit 1\necho \"$1\" > started.new\nmv started.new started\n"
                                      "until [ -e stop ] || [ ! -d bin ]; do sleep 0.05; done\nrm -f stop\nexit 3\n");
    // With a 100 ms verdict time, the waiting script is still running when LaunchProgram answers,
    // and that counts as success. The script writes started.new and renames it, so started never
    // appears half written.
    SetDocumentLauncher([](const std::vector<std::string>& argv) {
        return LaunchProgram(argv, std::chrono::milliseconds(100));
    });
    EXPECT_EQ(failure(), "") << "opener still running";
    // Waits up to 12000 times 10 ms, two minutes, for the script to report its argument.
    for (int i = 0; i < 12000 && !fs::exists(started); ++i)
        usleep(10000);
    // The script removes stop when it sees it, so its disappearance proves the opener was still
    // alive after the verdict.
    WriteFile(stop, "");
    for (int i = 0; i < 12000 && fs::exists(stop); ++i)
        usleep(10000);
    EXPECT_FALSE(fs::exists(stop));
    std::ifstream in(started);
    std::string argument;
    std::getline(in, argument);
    EXPECT_EQ(argument, file);
    SetDocumentLauncher(previous);
}

TEST(DisplayFile, LaunchProgramStartsByArgumentVector)
{
    ScratchDir tmp;
    // If the arguments went through a shell, the $(touch bad) part would create bad in the scratch
    // folder.
    const fs::path marker = tmp.Path / "it ran;$(touch bad)";
    ASSERT_TRUE(LaunchProgram({"touch", marker.string()}));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(marker); }));
    EXPECT_FALSE(fs::exists(tmp.Path / "bad"));
    EXPECT_FALSE(LaunchProgram({"/nonexistent/program"}));
    EXPECT_FALSE(LaunchProgram({}));
}

TEST(DisplayFile, LaunchedProgramsDoNotInheritOurFiles)
{
    ScratchDir tmp;
    // The file is opened without close-on-exec, so only LaunchProgram can keep it from the child.
    const int fd = ::open((tmp.Path / "held").c_str(), O_CREAT | O_RDWR, 0600);  // no O_CLOEXEC
    ASSERT_GE(fd, 0);
    const fs::path listing = tmp.Path / "fds";
    const fs::path done = tmp.Path / "done";
    // sh -c takes "sh" as $0 and the two paths as $1 and $2. $$ is the shell's own pid, so the
    // listing shows the launched process's descriptors.
    ASSERT_TRUE(LaunchProgram({"sh", "-c", "ls /proc/$$/fd > \"$1\"; touch \"$2\"", "sh", listing.string(),
                               done.string()}));
    // The close comes after the wait but before the ASSERT, so a failed wait does not leave the
    // descriptor open.
    const bool ran = WaitFor([&] { return fs::exists(done); });
    ::close(fd);
    ASSERT_TRUE(ran);
    std::ifstream in(listing);
    std::string entry;
    while (in >> entry)
        EXPECT_NE(entry, std::to_string(fd));
}
