// Lineup's main window under Xvfb with an application object of the test's
// own (no start-up), a connector fake and real photographs in scratch
// folders. Message boxes are answered through the modal-dialog hook;
// Workbench is a stub beside the test program that records its arguments.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "DBConnector.h"
#include "ErrorLog.h"
#include "LineupApp.h"
#include "ProgramFolder.h"
#include "Sorters.h"
#include "TempFolder.h"
#include "WndMain.h"
#include "gui_test_support.h"

namespace fs = std::filesystem;
using namespace lineup;

namespace {

// Refuses the pictures it is told to, throws at the one it is told to.
class FakeConnector : public cDBConnector {
public:
    std::string GetName() const override { return "Fake"; }
    std::string GetVersion() const override { return "v1.0"; }
    std::string GetDescription() const override { return "fake"; }
    std::string GetFileName() const override { return "Fake.so"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    void Connect(const std::string&, DBTYPE) override {}
    void SetDBFile(const std::string&, DBTYPE) override {}
    bool AddToDB(const cStomachPattern&) override { return true; }
    bool DeleteFromDB(const std::string&, std::string) override { return true; }
    int GetNumPicsOfAnimal(const std::string&) const override { return 0; }
    void GetAllPicsOfAnimal(const std::string&, std::vector<sPatternFile>&) const override {}
    std::string LastError() const override { return ""; }
    // Counts every call in Asked, throws for the path in ThrowAt, and returns 1 for a path in
    // Refused and 0 otherwise. The window keeps only pictures answered with 0.
    int CanBeAnalyzed(const std::string& picture) override
    {
        ++Asked;
        if (picture == ThrowAt)
            throw std::runtime_error("table unreadable");
        return Refused.count(picture) ? 1 : 0;
    }
    bool CheckDatabaseFormat() override { return true; }
    optPanel* GetOptionPanel(wxWindow*) override { return nullptr; }
    std::string getDefaultExtension() const override { return "txt"; }

    // Both Refused and ThrowAt hold full paths, as the window passes them.
    std::set<std::string> Refused;
    std::string ThrowAt;
    // Asked shows whether a folder's pictures were checked again.
    int Asked = 0;
};

// Only OnInit is overridden. It sets g_App, the log, the connector, a profile for module TST and a
// name sorter, and returning true lets the application run.
class TestApp : public luApp {
public:
    bool OnInit() override
    {
        g_App = this;
        Log = &Recorded;
        Connector = &Fake;
        Profile.ModuleFile = "TST";
        Profile.Name = "Test animals";
        Profile.ShowAs = "Analyse";
        Profile.SortType = SORT_ASC;
        Sorter = std::make_unique<luSortByName>();
        return true;
    }
    ErrorLog Recorded;
    FakeConnector Fake;
};

// Valid because wxTheApp is the TestApp given to RunWxTests in main.
TestApp& App() { return *static_cast<TestApp*>(wxTheApp); }

// Answers every box with OK and keeps its caption and text.
class Boxes : public wxModalDialogHook {
public:
    Boxes() { Register(); }
    ~Boxes() override { Unregister(); }
    std::vector<std::string> Shown;

protected:
    // Because it returns wxID_OK instead of wxID_NONE, wx doesn't show the dialog and ShowModal
    // returns OK. Each entry reads "caption | message", with nothing after the bar for dialogs
    // that aren't message boxes.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        Shown.push_back(dialog->GetTitle().utf8_string() + " | " + (box ? box->GetMessage().utf8_string() : ""));
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

void WriteJpeg(const fs::path& file)
{
    wxImage image(16, 12);
    // An ASSERT in this void helper ends only the helper, not the calling test.
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_JPEG));
}

class WndMainTest : public ::testing::Test {
protected:
    // The application object outlives each test, so the fake connector, errors, LastFile and
    // CmdOptions are reset before a new frame is created.
    void SetUp() override
    {
        App().Fake = FakeConnector();
        App().Recorded.Errors.clear();
        App().GetProfile().LastFile.clear();
        App().GetProfile().CmdOptions.clear();
        Frame = new luWndMain(nullptr, wxID_ANY, "Bellyprint Betrachter", wxDefaultPosition, wxSize(589, 587),
                              wxDEFAULT_FRAME_STYLE);
    }
    // The frame is released with Destroy, and pending events are processed before the next test.
    void TearDown() override { Frame->Destroy(); wxTheApp->ProcessPendingEvents(); }

    // Writes one small JPEG per name into Scratch/sub and returns the path with a trailing '/', so
    // tests can write d + name.
    std::string Folder(const std::vector<std::string>& names, const std::string& sub = "pics")
    {
        fs::create_directories(Scratch / sub);
        for (const std::string& name : names)
            WriteJpeg(Scratch / sub / name);
        return (Scratch / sub).string() + "/";
    }
    void Command(int id)
    {
        // Sends the menu event straight to the frame's handler; it returns once the handler has
        // run.
        wxCommandEvent event(wxEVT_MENU, id);
        Frame->GetEventHandler()->ProcessEvent(event);
    }

    testsupport::TempFolder Scratch{"lineup-window"};
    luWndMain* Frame = nullptr;
    Boxes boxes;
};

}  // namespace

// r.jpg is refused, so the list sorts to a.jpg, b.JPG, c.jpg, and the upper-case extension counts.
// The connector is asked once per file, four times, and index 1 appears in the title as 2 of 3.
TEST_F(WndMainTest, StepsThroughTheListAndStopsAtItsEnds)
{
    const std::string d = Folder({"c.jpg", "a.jpg", "r.jpg", "b.JPG"});
    App().Fake.Refused = {d + "r.jpg"};
    Frame->LoadPicture(d + "b.JPG");
    EXPECT_EQ(Frame->GetPictures(), (std::vector<std::string>{d + "a.jpg", d + "b.JPG", d + "c.jpg"}));
    EXPECT_EQ(App().Fake.Asked, 4);
    EXPECT_EQ(Frame->GetCurrentIndex(), 1);
    EXPECT_EQ(Frame->GetTitle().utf8_string(), "Bellyprint Betrachter   -   Datei b.JPG (2 von 3)");
    EXPECT_EQ(App().GetProfile().LastFile, d + "b.JPG");

    // Next goes from 1 to 2, and a second Next stays at 2 and shows a box. Two Previous steps
    // reach 0 and LastFile follows; a third stays at 0 and shows the second box.
    Command(luWndMain::ID_NEXTPIC);
    EXPECT_EQ(Frame->GetCurrentIndex(), 2);
    Command(luWndMain::ID_NEXTPIC);
    EXPECT_EQ(Frame->GetCurrentIndex(), 2);
    Command(luWndMain::ID_PREVPIC);
    Command(luWndMain::ID_PREVPIC);
    EXPECT_EQ(Frame->GetCurrentIndex(), 0);
    EXPECT_EQ(App().GetProfile().LastFile, d + "a.jpg");
    Command(luWndMain::ID_PREVPIC);
    EXPECT_EQ(Frame->GetCurrentIndex(), 0);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_NE(boxes.Shown[0].find("| Reached end of directory!"), std::string::npos);
    EXPECT_NE(boxes.Shown[1].find("| Reached begin of diretory!"), std::string::npos);

    // Another picture of the same folder: the connector is not asked again,
    // and a refused one is not in the list.
    Frame->LoadPicture(d + "r.jpg");
    EXPECT_EQ(App().Fake.Asked, 4);
    // The index stays at 0, where the stepping left it.
    EXPECT_EQ(Frame->GetCurrentIndex(), 0);
    EXPECT_TRUE(App().Recorded.Errors.empty());
}

// First a picture from the folder "first" is shown. Then a folder with every picture refused shows
// one box, and a connector exception logs one error without a box. Either way the list is emptied,
// the index is -1 and LastFile still names first/a.jpg.
TEST_F(WndMainTest, NoListAfterAnEmptyFolderOrAConnectorError)
{
    const std::string shown = Folder({"a.jpg"}, "first");
    Frame->LoadPicture(shown + "a.jpg");
    ASSERT_EQ(Frame->GetCurrentIndex(), 0);

    struct Case {
        std::vector<std::string> refused;
        std::string throwAt;
        const char* box;
        size_t errors;
    };
    const Case cases[] = {
        {{"x.jpg", "y.jpg"}, "", "No picture available! | In this directory is no picture that can be analyzed!", 0},
        {{}, "y.jpg", nullptr, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so the refused paths from case 1 don't affect case 2.
        const std::string d = Folder({"x.jpg", "y.jpg"}, "case" + std::to_string(++n));
        for (const std::string& r : c.refused)
            App().Fake.Refused.insert(d + r);
        // ThrowAt is a full path, or empty when nothing should throw.
        App().Fake.ThrowAt = c.throwAt.empty() ? "" : d + c.throwAt;
        boxes.Shown.clear();
        App().Recorded.Errors.clear();
        Frame->LoadPicture(d + "x.jpg");
        EXPECT_EQ(Frame->GetCurrentIndex(), -1);
        EXPECT_TRUE(Frame->GetPictures().empty());
        EXPECT_EQ(App().Recorded.Errors.size(), c.errors);
        ASSERT_EQ(boxes.Shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Shown[0], c.box);
        }
        // Next and previous report the ends; analyse does nothing.
        boxes.Shown.clear();
        // Sends the Workbench stub's record to a file that must never appear; that proves analyse
        // starts nothing.
        setenv("BP_STUB_RECORD", (Scratch / "never").c_str(), 1);
        Command(luWndMain::ID_NEXTPIC);
        Command(luWndMain::ID_PREVPIC);
        Command(luWndMain::ID_ANALYZE);
        ASSERT_EQ(boxes.Shown.size(), 2u);
        EXPECT_NE(boxes.Shown[0].find("Reached end of directory!"), std::string::npos);
        EXPECT_NE(boxes.Shown[1].find("Reached begin of diretory!"), std::string::npos);
        EXPECT_EQ(App().GetProfile().LastFile, shown + "a.jpg");
    }
    // A started Workbench would write its record later, so the test waits before checking that no
    // record exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(Scratch / "never"));
}

// b.jpg is listed but isn't a picture. Stepping onto it and choosing it directly each log one
// error and leave the index, LastFile and title at a.jpg. c.jpg at index 2 shows that b.jpg still
// holds its place in the list.
TEST_F(WndMainTest, PictureThatCannotBeLoadedLeavesIndexAndLastFile)
{
    const std::string d = Folder({"a.jpg", "c.jpg"});
    std::ofstream(d + "b.jpg") << "not a picture";
    Frame->LoadPicture(d + "a.jpg");
    ASSERT_EQ(Frame->GetCurrentIndex(), 0);
    const wxString title = Frame->GetTitle();
    Command(luWndMain::ID_NEXTPIC);
    EXPECT_EQ(Frame->GetCurrentIndex(), 0);
    EXPECT_EQ(App().GetProfile().LastFile, d + "a.jpg");
    EXPECT_EQ(Frame->GetTitle(), title);
    EXPECT_EQ(App().Recorded.Errors.size(), 1u);
    // Chosen directly: the same.
    Frame->LoadPicture(d + "b.jpg");
    EXPECT_EQ(Frame->GetCurrentIndex(), 0);
    EXPECT_EQ(App().Recorded.Errors.size(), 2u);
    // The picture after it is still reached.
    Frame->LoadPicture(d + "c.jpg");
    EXPECT_EQ(Frame->GetCurrentIndex(), 2);
}

// The file name contains quotes and a dash, the folder name has a space, and the options contain a
// quoted group. The stub must receive the name as a single argument and the options split as a
// shell would split them.
TEST_F(WndMainTest, AnalyseStartsWorkbenchWithOneArgumentPerPiece)
{
    const std::string name = "newt \" -d \"evil.jpg";
    const std::string d = Folder({name}, "field trip");
    const fs::path record = Scratch / "args";
    setenv("BP_STUB_RECORD", record.c_str(), 1);
    App().GetProfile().CmdOptions = "-c 'x y'";
    Frame->LoadPicture(d + name);
    ASSERT_EQ(Frame->GetCurrentIndex(), 0);
    Command(luWndMain::ID_ANALYZE);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record); })) << "the stub was not started";
    std::ifstream in(record, std::ios::binary);
    std::vector<std::string> args;
    // The stub separates the arguments it records with '\0'; the first is the program path.
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    EXPECT_EQ(args, (std::vector<std::string>{ProgramFolder() + "/Workbench", "-s", "TST", "-f", d + name, "-c",
                                              "x y"}));
    EXPECT_TRUE(boxes.Shown.empty());

    // Refused by now: the message, nothing started.
    fs::remove(record);
    // The connector is asked again at analyse time, so a picture refused now brings up the box and
    // starts nothing.
    App().Fake.Refused = {d + name};
    Command(luWndMain::ID_ANALYZE);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0], "Action not possible! | This picture cannot be analyzed anymore!");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(record));
}

// RunWxTests takes ownership of the TestApp and runs the tests inside it.
int main(int argc, char** argv) { return RunWxTests(argc, argv, new TestApp); }
