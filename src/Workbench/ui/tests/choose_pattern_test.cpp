// The choose-pattern dialog under Xvfb over a pattern database in a scratch
// folder; the settings are a map, message boxes and the help dialog are
// answered through the modal-dialog hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "DBViewLogic.h"
#include "DlgChooseCmpPattern.h"
#include "Globals.h"
#include "IApp.h"
#include "PatDisplay.h"
#include "PatWidget.h"
#include "WndScrolledPattern.h"
#include "dbview_fakes.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"
#include "wxDlgShowHelp.h"

namespace fs = std::filesystem;

namespace {

using TestApp = FakeApp;

// Holds only because main hands RunWxTests a TestApp; the static_cast checks nothing.
TestApp& app() { return *static_cast<TestApp*>(wxTheApp); }

// What ShowModal returns when the step left the dialog open.
constexpr int STAYED_OPEN = 99;

// Runs one step inside the dialog's modal loop, records the boxes and the
// help dialog it opens (answering them with OK) and ends a dialog that is
// still open afterwards with STAYED_OPEN.
class Driver : public wxModalDialogHook {
public:
    // The hook is live from construction to destruction, so one Driver answers every dialog opened
    // while it exists, and later tests' dialogs never reach this Step.
    explicit Driver(std::function<void(cDlgChooseCmpPattern&)> step) : Step(std::move(step)) { Register(); }
    ~Driver() override { Unregister(); }
    std::vector<std::string> Boxes;  // caption, newline, message
    std::vector<std::string> Helps;  // window title, newline, headline, newline, help text, newline, manual

protected:
    // wxWidgets calls this before each modal dialog runs; any return other than wxID_NONE ends
    // that dialog with that value without showing it, which is how boxes and help are answered
    // here.
    int Enter(wxDialog* dialog) override
    {
        // Boxes and the help dialog open from inside the step, while the chooser's own modal loop
        // is running, so they are checked before the chooser.
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            Boxes.push_back(box->GetTitle().utf8_string() + "\n" + box->GetMessage().utf8_string());
            return wxID_OK;
        }
        if (auto* help = dynamic_cast<wxDlgShowHelp*>(dialog)) {
            Helps.push_back(help->GetTitle().utf8_string() + "\n" +
                            help->GetTitleControl()->GetLabel().utf8_string() + "\n" + help->GetHelpText() + "\n" +
                            help->GetManualFile());
            return wxID_OK;
        }
        auto* chooser = dynamic_cast<cDlgChooseCmpPattern*>(dialog);
        if (!chooser) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        // The step is posted with CallAfter so it runs inside the chooser's modal loop; if the
        // step leaves the dialog open, EndModal stops the loop so ShowModal returns STAYED_OPEN
        // instead of hanging the test.
        chooser->CallAfter([this, chooser] {
            Step(*chooser);
            if (chooser->IsModal())
                chooser->EndModal(STAYED_OPEN);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(cDlgChooseCmpPattern&)> Step;
};

// The click event starts at the button and propagates up to the dialog's handlers as a real click
// would, without the platform being involved.
void Press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    // A failed ASSERT returns only from Press; the calling step carries on.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class ChoosePatternTest : public ::testing::Test {
protected:
    // g_PatPlugin and the module database source are process-wide, so each test sets them here and
    // TearDown clears them; the source hands out the scratch database.
    void SetUp() override
    {
        g_PatPlugin = &Scratch.Plugin;
        // Settings and log lines from the previous test would otherwise change limits and error
        // counts.
        app().Settings.Values.clear();
        app().Log.Lines.clear();
        SetModuleDatabaseSource([this] { return sModuleDatabase{Scratch.Db.get(), nullptr}; });
        Frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(1000, 700));
        Frame->Show();
    }
    void TearDown() override
    {
        // Destroy only schedules deletion of a top-level window; ProcessIdle carries it out before
        // the globals are cleared.
        Frame->Destroy();
        wxTheApp->ProcessIdle();
        SetModuleDatabaseSource(nullptr);
        g_PatPlugin = nullptr;
    }
    // Set("MaxPats", "3") stores "KM:MaxPats" = "3"; an empty optional removes the key, so the
    // dialog sees no setting at all.
    void Set(const std::string& key, const std::optional<std::string>& value)
    {
        if (value)
            app().Settings.Values["KM:" + key] = *value;
        else
            app().Settings.Values.erase("KM:" + key);
    }
    // Adds an animal whose patterns are each "{}" and returns its new id.
    std::uint32_t Animal(int patterns)
    {
        return Scratch.AddAnimal(std::vector<std::string>(std::size_t(patterns), "{}"));
    }
    // The dialog shown modally with one step; returns what ShowModal returned.
    int Run(std::uint32_t id, Driver&)
    {
        // The dialog lives on the stack and is destroyed when Run returns, so later checks of
        // Loads see what its destruction left.
        cDlgChooseCmpPattern dialog(Frame, id, wxDEFAULT_DIALOG_STYLE);
        return dialog.ShowModal();
    }
    // The photographs the database file on disk records for the animal.
    std::vector<std::string> PhotosOnDisk(std::uint32_t id)
    {
        // A second database object over the same file, so the check sees what reached the disk
        // rather than the open database's memory.
        cStomachDB reread(Scratch.Db->GetFileName(), nullptr, false, true, false, &Scratch.Host, &Scratch.Plugin);
        std::vector<std::string> photos;
        for (const auto& p : reread.GetAnimal(id).data.patterns)
            photos.push_back(fs::path(p.Filename).filename().string());
        return photos;
    }
    // The image loads the open database counts for the animal; a dialog holding none leaves zero.
    int Loads(std::uint32_t id) { return Scratch.Db->GetAnimal(id).imageLoads; }

    ScratchDatabase Scratch;
    wxFrame* Frame = nullptr;
};

}  // namespace

TEST_F(ChoosePatternTest, KeepAllEndsWithinTheLimitAndIsRefusedBeyondIt)
{
    struct Case {
        std::optional<std::string> maxPats;
        int patterns;
        bool ends;
    };
    // Worked cases: "3" with 4 patterns refuses because 4 exceeds 3, "-1" behaves like a missing
    // key, and "0" refuses even a single pattern.
    const Case cases[] = {
        {std::nullopt, 6, true},  // no key: no limit
        {"-1", 6, true},
        {"3", 4, false},
        {"4", 4, true},  // the limit is inclusive
        {"5", 4, true},
        {"0", 1, false},
        {"-2", 1, false},  // other negative values refuse always
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPats.value_or("missing") + " with " + std::to_string(c.patterns));
        Set("MaxPats", c.maxPats);
        // A fresh animal per case keeps one case's patterns and loads out of the next.
        const std::uint32_t id = Animal(c.patterns);
        Driver driver([](cDlgChooseCmpPattern& d) { Press(&d, cDlgChooseCmpPattern::ID_TAKE_ALL); });
        // A refused Take All leaves the dialog open after the box is answered, so the driver ends
        // it with STAYED_OPEN.
        EXPECT_EQ(Run(id, driver), c.ends ? cDlgChooseCmpPattern::ENDED : STAYED_OPEN);
        if (c.ends)
            EXPECT_TRUE(driver.Boxes.empty());
        else
            EXPECT_EQ(driver.Boxes, std::vector<std::string>{"Too many patterns!\nOnly " + *c.maxPats +
                                                             " patterns can be saved, you must delete one!"});
        // Neither outcome changes the file: every pattern is still recorded on disk.
        EXPECT_EQ(PhotosOnDisk(id).size(), std::size_t(c.patterns));
        EXPECT_EQ(Loads(id), 0);
    }
    // A refusal is shown as a box, never logged as an error.
    EXPECT_TRUE(app().Log.Errors().empty());
}

TEST_F(ChoosePatternTest, CloseBoxIsRefusedAndTheDialogStays)
{
    Set("MaxPats", "3");
    const std::uint32_t id = Animal(4);
    Driver driver([](cDlgChooseCmpPattern& d) {
        // Closing through the window's close box is answered with the error box, and the dialog is
        // still modal and shown straight afterwards.
        d.Close();
        EXPECT_TRUE(d.IsModal());
        EXPECT_TRUE(d.IsShown());
    });
    EXPECT_EQ(Run(id, driver), STAYED_OPEN);
    EXPECT_EQ(driver.Boxes, std::vector<std::string>{"Error!\nPlease close the dialog with the two buttons!"});
    // The refused close leaves all four patterns on disk, though MaxPats 3 is exceeded.
    EXPECT_EQ(PhotosOnDisk(id).size(), 4u);
}

TEST_F(ChoosePatternTest, DeleteRemovesTheSelectedPatternFromTheFileAtOnce)
{
    // Without a click the first pattern goes; the limit is not checked again.
    struct Case {
        int select;  // -1: no click
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {-1, {"photo2.png", "photo3.png", "photo4.png"}},
        {2, {"photo5.png", "photo6.png", "photo8.png"}},
    };
    Set("MaxPats", "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        // The scratch database numbers photographs across animals: the first animal gets photo1 to
        // photo4 and the second photo5 to photo8, so selecting index 2 in the second case removes
        // photo7.
        const std::uint32_t id = Animal(4);
        int loadsWhileOpen = -1;
        Driver driver([&](cDlgChooseCmpPattern& d) {
            // Read inside the step: while open, the dialog holds exactly one load of the animal.
            loadsWhileOpen = Loads(id);
            if (c.select >= 0)
                d.GetStrip()->SetSelection(c.select);
            Press(&d, cDlgChooseCmpPattern::ID_DELETE_SELECTED);
        });
        EXPECT_EQ(Run(id, driver), cDlgChooseCmpPattern::ENDED);
        EXPECT_TRUE(driver.Boxes.empty());
        EXPECT_EQ(loadsWhileOpen, 1);
        EXPECT_EQ(Loads(id), 0);
        EXPECT_EQ(PhotosOnDisk(id), c.left);
        // With four patterns stored as _0 to _3, no _3 file remains after one deletion, whichever
        // pattern was chosen.
        EXPECT_FALSE(fs::exists(Scratch.Data(std::to_string(id) + "_3.pat")));
    }
    EXPECT_TRUE(app().Log.Errors().empty());
}

TEST_F(ChoosePatternTest, FailedDeletionKeepsEveryPatternAndTheDialogOpen)
{
    const std::uint32_t id = Animal(3);
    const fs::path file = Scratch.Db->GetFileName();
    Driver driver([&](cDlgChooseCmpPattern& d) {
        // A folder in the file's place: the database file cannot be replaced.
        fs::remove(file);
        // The child folder keeps the directory non-empty, so nothing can be renamed over or remove
        // it.
        fs::create_directories(file / "blocker");
        Press(&d, cDlgChooseCmpPattern::ID_DELETE_SELECTED);
        // After the failed deletion the strip and the dialog's animal still show all three
        // patterns.
        EXPECT_EQ(d.GetStrip()->GetCount(), 3);
        EXPECT_EQ(d.GetAnimal().patterns.size(), 3u);
    });
    EXPECT_EQ(Run(id, driver), STAYED_OPEN);
    // The failure is logged exactly once.
    EXPECT_EQ(app().Log.Errors().size(), 1u);
    // The open database also keeps three patterns, and each of the three pattern files stays on
    // disk.
    EXPECT_EQ(Scratch.Db->GetAnimal(id).data.patterns.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(Scratch.Data(std::to_string(id) + "_" + std::to_string(i) + ".pat"))) << i;
    EXPECT_EQ(Loads(id), 0);
}

TEST_F(ChoosePatternTest, DisplayChoiceFollowsShowOrigAndSwitchingWritesNoSetting)
{
    struct Case {
        std::optional<std::string> showOrig;
        int selection;  // 0 "Two-color", 1 "Original"
    };
    // A missing key and "1" select Original; "0" and "2" select Two-color, so only "1" or no key
    // at all counts as showing originals.
    const Case cases[] = {{std::nullopt, 1}, {"1", 1}, {"0", 0}, {"2", 0}};
    const std::uint32_t id = Animal(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showOrig.value_or("missing"));
        Set("DlgchoosePattern/ShowOrig", c.showOrig);
        // Snapshot of the settings, to prove later that switching the display wrote nothing.
        const auto settings = app().Settings.Values;
        cDlgChooseCmpPattern dialog(Frame, id, wxDEFAULT_DIALOG_STYLE);
        EXPECT_EQ(dialog.GetTitle(), "Choose pattern to delete");
        cWndScrolledPattern* strip = dialog.GetStrip();
        ASSERT_EQ(strip->GetCount(), 2);
        EXPECT_FALSE(strip->GetDisplayFlag(cWndScrolledPattern::SHOW_ANIMALNAME));
        EXPECT_EQ(dialog.GetDisplayBox()->GetSelection(), c.selection);
        for (int switched = 0; switched < 2; ++switched) {
            // Image mode is the start choice flipped once per switch: starting on Original gives
            // images on the first pass and two-color on the second.
            const bool images = (c.selection == 1) != (switched == 1);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(strip->GetCell(i)->GetWidget()->IsImageMode(), images) << switched;
            // SetSelection raises no event, so the radio-box event the dialog listens for is built
            // and sent by hand.
            dialog.GetDisplayBox()->SetSelection(1 - dialog.GetDisplayBox()->GetSelection());
            wxCommandEvent event(wxEVT_RADIOBOX, cDlgChooseCmpPattern::ID_DISPLAY);
            event.SetInt(dialog.GetDisplayBox()->GetSelection());
            event.SetEventObject(dialog.GetDisplayBox());
            dialog.GetDisplayBox()->ProcessWindowEvent(event);
        }
        EXPECT_EQ(app().Settings.Values, settings);
    }
}

TEST_F(ChoosePatternTest, HelpShowsTheDialogsHelpAndLeavesItOpen)
{
    const std::uint32_t id = Animal(1);
    Driver driver([](cDlgChooseCmpPattern& d) { Press(&d, wxID_HELP); });
    EXPECT_EQ(Run(id, driver), STAYED_OPEN);
    ASSERT_EQ(driver.Helps.size(), 1u);
    // The help dialog wraps its text; the sentences are compared unwrapped.
    std::string help = driver.Helps[0];
    // The newlines Driver put between the fields also become spaces, which is why the expected
    // text runs title, headline and body together.
    std::replace(help.begin(), help.end(), '\n', ' ');
    // rfind from position 0 that returns 0 is a starts-with test on the joined text.
    EXPECT_EQ(help.rfind("Help for Dialog Help for dialog \"Choose pattern to delete\" "
                         "The dialog shows all patterns that are associated to the currently selected animal. "
                         "It lets you choose to delete one of these patterns or take all patterns for next "
                         "comparison process. Recommended: Take all patterns until you have about 3 or 4 patterns "
                         "of the animal. Then choose the worst pattern with the mouse and delete it. ",
                         0),
              0u)
        << help;
    // The manual file path is the last field Driver joined, so it ends the text.
    EXPECT_TRUE(wxString::FromUTF8(help).EndsWith("/Help/Bellyprint Manual.pdf")) << help;
}

TEST_F(ChoosePatternTest, UnknownAnimalFailsTheConstructionAndHoldsNothing)
{
    const std::uint32_t id = Animal(1);
    // An id the database does not hold makes the constructor throw, and so does an empty module
    // database on the next line.
    EXPECT_ANY_THROW(cDlgChooseCmpPattern(Frame, id + 100, wxDEFAULT_DIALOG_STYLE));
    SetModuleDatabaseSource([] { return sModuleDatabase{}; });
    EXPECT_ANY_THROW(cDlgChooseCmpPattern(Frame, id, wxDEFAULT_DIALOG_STYLE));
    EXPECT_EQ(Loads(id), 0);
    // Idle processing first runs any deferred destruction, so a half-built dialog left behind
    // would still be found among the top-level windows.
    wxTheApp->ProcessIdle();
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<cDlgChooseCmpPattern*>(window), nullptr);
}

int main(int argc, char** argv)
{
    // app() casts wxTheApp to TestApp, which holds because this object is the one handed over
    // here.
    return RunWxTests(argc, argv, new TestApp);
}
