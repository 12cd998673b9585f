// The plugin inside a host: Startup against settings, main frame and compare
// view, the "Other areas" command with its striking-areas dialog, and how the
// plugin leaves the compare view when it is shut down.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DlgStrikingAreas.h"
#include "PixelCore.h"
#include "CompareParameters.h"
#include "StomachPattern.h"
#include "Image.h"
#include "host_fakes.h"
#include "wxZoomedPicWidget.h"

namespace {

const int OtherAreas = 6499;

// A host with settings, a main frame and a compare view, reset for every test.
class PluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app is a shared object reached through TheFakeApp(), so log lines left by an earlier
        // test would otherwise be found by ErrorLogged.
        app.Log.Lines.clear();
        settings.Module["Prefix"] = "KM";
        app.Settings = &settings;
        frame = new FakeMainFrame();
        // The view is created as a child of the frame and listed in frame->Views, which is where
        // Startup looks for the compare view.
        view = new FakeCompView(frame);
        frame->Views.push_back(view);
        app.WndMain = frame;
        // Each plugin comes with its own deleter, and the tests treat resetting the pointer as
        // Shutdown. SetApp has to be called before Startup.
        plugin = Library().NewPlugin();
        plugin->SetApp(&app);
    }

    // The plugin is released first, so its shutdown still finds the frame and the view. The shared
    // app is then stripped of the pointers into this test's objects. Destroy on a top-level window
    // only schedules the deletion, and ProcessIdle carries it out before the next test starts.
    void TearDown() override
    {
        plugin.reset();
        app.WndMain = nullptr;
        app.Settings = nullptr;
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();  // deletes the frame now
    }

    void ClickOtherAreas()
    {
        // The event goes through the view's topmost handler, so a handler the plugin pushed sees
        // it before the view does.
        wxCommandEvent event(wxEVT_MENU, OtherAreas);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }

    bool ErrorLogged(const std::string& text) const
    {
        // All three fields have to match exactly, so a message text logged by another component or
        // at another level does not count.
        for (const LogLine& line : app.Log.Lines)
            if (line.kind == "error" && line.text == text && line.component == "PatPlugin")
                return true;
        return false;
    }

    FakeApp& app = TheFakeApp();
    FakeSettings settings;
    FakeMainFrame* frame = nullptr;
    FakeCompView* view = nullptr;
    // The pointer starts out null with no deleter. SetUp replaces it with the plugin and its real
    // deleter.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> plugin{nullptr, nullptr};
};

}  // namespace

TEST_F(PluginHost, StartupReadsThePrefixAndAddsItsCommandToTheCompareView)
{
    plugin->Startup();
    EXPECT_EQ(plugin->GetAnimalPrefix(), "KM");
    ASSERT_EQ(view->Commands.size(), 1u);
    EXPECT_EQ(view->Commands[0].id, OtherAreas);
    EXPECT_EQ(view->Commands[0].label, "Other areas");
    EXPECT_EQ(view->Commands[0].help, "");
    EXPECT_TRUE(view->Commands[0].bitmapOk);
    // When the top handler is not the view itself, Startup has pushed a handler of its own onto
    // the view.
    EXPECT_NE(view->GetEventHandler(), view) << "no handler pushed";
}

TEST_F(PluginHost, StartupWithoutSettingsFailsAndChangesNothing)
{
    // Clearing the settings after SetUp makes Startup fail before it touches the view, so no
    // command is added and no handler is pushed.
    app.Settings = nullptr;
    try {
        plugin->Startup();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TemplatePatPlugin: Settings object not found!");
    }
    EXPECT_TRUE(view->Commands.empty());
    EXPECT_EQ(view->GetEventHandler(), view);
}

TEST_F(PluginHost, StartupWithoutPrefixPassesTheSettingsError)
{
    // With the key gone, reading the prefix throws. The error is passed on and the prefix stays
    // empty.
    settings.Module.erase("Prefix");
    EXPECT_THROW(plugin->Startup(), std::runtime_error);
    EXPECT_EQ(plugin->GetAnimalPrefix(), "");
    EXPECT_TRUE(view->Commands.empty());
    EXPECT_EQ(view->GetEventHandler(), view);
}

TEST_F(PluginHost, StartupWithoutCompareViewOrMainWindowAddsNoCommand)
{
    frame->Views.clear();
    plugin->Startup();
    EXPECT_EQ(plugin->GetAnimalPrefix(), "KM");
    EXPECT_TRUE(view->Commands.empty());
    EXPECT_EQ(view->GetEventHandler(), view);

    frame->ThrowForUnknown = true;  // a host may refuse the name instead
    // Each of the remaining cases starts a new plugin, so none of them has started before.
    auto refused = Library().NewPlugin();
    refused->SetApp(&app);
    EXPECT_THROW(refused->Startup(), std::runtime_error);
    EXPECT_TRUE(view->Commands.empty());
    EXPECT_EQ(view->GetEventHandler(), view);

    auto second = Library().NewPlugin();
    second->SetApp(&app);
    // The main window is cleared after SetApp, so only Startup sees it missing, and the prefix is
    // still read.
    app.WndMain = nullptr;
    second->Startup();
    EXPECT_EQ(second->GetAnimalPrefix(), "KM");
    EXPECT_TRUE(view->Commands.empty());

    // A main window that is no IWndMain is asked nothing.
    wxFrame* plain = new wxFrame(nullptr, wxID_ANY, "plain");
    app.WndMain = plain;
    auto third = Library().NewPlugin();
    third->SetApp(&app);
    third->Startup();
    EXPECT_TRUE(view->Commands.empty());
    EXPECT_EQ(view->GetEventHandler(), view);
    // Like the fixture's frame, this top-level frame is deleted in the ProcessIdle call of
    // TearDown.
    plain->Destroy();
}

TEST_F(PluginHost, ShutdownTakesTheCommandAndHandlerOffTheView)
{
    plugin->Startup();
    plugin.reset();  // Shutdown
    EXPECT_EQ(view->GetEventHandler(), view);
    // Deleted records each DeleteCommand call on the view. Exactly one is expected, with the id
    // Startup registered.
    ASSERT_EQ(view->Deleted.size(), 1u);
    EXPECT_EQ(view->Deleted[0], OtherAreas);
    ClickOtherAreas();  // reaches only the view now
    // Searches stays at zero, which shows the click no longer reaches the plugin.
    EXPECT_EQ(view->Searches, 0);
}

TEST_F(PluginHost, CompareViewDestroyedBeforeThePluginLeavesNoDanglingHandler)
{
    plugin->Startup();
    frame->Views.clear();
    view->Destroy();  // a child window goes at once; no wx assertion may fire
    view = nullptr;
    // The test passes when shutting down after the view is gone touches nothing of the view.
    plugin.reset();
}

TEST_F(PluginHost, OtherAreasWithoutCurrentPatternDoesNothing)
{
    plugin->Startup();
    DialogDriver driver;
    ClickOtherAreas();
    // The fixture never sets a current pattern, so the command opens no dialog and starts no
    // search.
    EXPECT_TRUE(driver.DialogTitles.empty());
    EXPECT_EQ(view->Searches, 0);
}

// A view that is no compare view.
class PlainView : public cView {
public:
    // Deriving from cView only, with AddCommand and DeleteCommand refusing, gives the plugin a
    // view of the wrong type.
    PlainView(wxWindow* parent, std::string name) : cView(parent, wxID_ANY), Name(std::move(name)) {}
    void RegisterAtSizer(wxSizer*) override {}
    std::string GetName() override { return Name; }
    void BecomeCurrent() override {}
    bool ReleaseCurrent() override { return true; }
    bool AddCommand(int, const std::string&, const std::string&, const wxBitmap&) override { return false; }
    bool DeleteCommand(int) override { return false; }
    std::string Name;
};

TEST_F(PluginHost, OtherAreasRefusesAViewThatIsNoCompareView)
{
    plugin->Startup();
    // Both names are refused, including the compare view's own name, so the view's type decides
    // and not its name.
    for (const char* name : {"CompView", "DBView"}) {
        SCOPED_TRACE(name);
        app.Log.Lines.clear();
        PlainView* plain = new PlainView(frame, name);
        frame->Forced = plain;
        ClickOtherAreas();
        EXPECT_TRUE(ErrorLogged("PatPlugin: Invalid view!"));
        frame->Forced = nullptr;
        plain->Destroy();
    }
}

TEST_F(PluginHost, OtherAreasRefusesAPatternOfAnotherClass)
{
    plugin->Startup();
    // Foreign is a cContinousPattern but not the plugin's cStomachPattern, so the command logs an
    // error instead of opening the dialog.
    class Foreign : public cContinousPattern {
    public:
        CompareParameters GetCompareParameters() const override { return CompareParameters(); }
    } foreign;
    cImage belly(cPixelCore(sPoint(80, 320)));
    view->CurrentPattern = &foreign;
    view->CurrentImage = &belly;
    DialogDriver driver;
    ClickOtherAreas();
    EXPECT_TRUE(ErrorLogged("PatPlugin: Invalid pattern!"));
    EXPECT_TRUE(driver.DialogTitles.empty());
}

namespace {

// The striking-areas dialog on the compare view's current pattern.
class StrikingAreas : public PluginHost {
protected:
    void SetUp() override
    {
        // Startup runs before GetPattern, so the pattern comes from a started plugin.
        PluginHost::SetUp();
        plugin->Startup();
        pattern = plugin->GetPattern();
        cPixelCore image(sPoint(80, 320));
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 80; ++x)
                image.SetPixel(sPoint(x, y), sColor(x * 3, y % 256, 128));
        belly.reset(new cImage(image));
        // The view only points at the pattern and image owned by the fixture, and both live until
        // the test ends.
        view->CurrentPattern = pattern.get();
        view->CurrentImage = belly.get();
    }

    // A reference dynamic_cast throws std::bad_cast instead of returning null if the pattern has
    // another type.
    cContinousPattern& Pattern() { return dynamic_cast<cContinousPattern&>(*pattern); }

    static wxZoomedPicWidget* AreaWidget(wxDialog* dialog)
    {
        std::vector<wxWindow*> widgets = PictureWidgets(dialog);
        // Null unless the dialog holds exactly one picture widget, so a layout with extra pictures
        // fails the test.
        return widgets.size() == 1 ? dynamic_cast<wxZoomedPicWidget*>(widgets[0]) : nullptr;
    }

    // The area a drag from a to b (widget pixels) stores, in comparison cells.
    static sRect CellsOf(wxZoomedPicWidget* w, const wxPoint& a, const wxPoint& b)
    {
        // Both ends are converted with the widget's own ClickedToRel and then scaled by 20 across
        // and 80 down. The rectangle keeps a as its first corner and b as its second.
        const sPoint ra = w->ClickedToRel(sPoint(a.x, a.y)), rb = w->ClickedToRel(sPoint(b.x, b.y));
        return sRect(sPoint(ra.x * 20, ra.y * 80), sPoint(rb.x * 20, rb.y * 80));
    }

    std::unique_ptr<cStomachPattern> pattern;
    std::unique_ptr<cImage> belly;
};

void ExpectRect(const sRect& actual, const sRect& expected)
{
    // EXPECT_FLOAT_EQ allows a few units in the last place, so scaled coordinates that differ only
    // by rounding still match.
    EXPECT_FLOAT_EQ(actual.tl.x, expected.tl.x);
    EXPECT_FLOAT_EQ(actual.tl.y, expected.tl.y);
    EXPECT_FLOAT_EQ(actual.br.x, expected.br.x);
    EXPECT_FLOAT_EQ(actual.br.y, expected.br.y);
}

const char* const NoAreaMessage = "You have to specify at least one special area!";

}  // namespace

TEST_F(StrikingAreas, DragsLongerThanTenPixelsAddAreasAndMarkedAreasEndsTheDialog)
{
    DialogDriver driver;
    sRect expected;
    driver.Then([&](wxDialog* dialog) {
        wxZoomedPicWidget* w = AreaWidget(dialog);
        ASSERT_NE(w, nullptr);
        // The widget is 1.5 times the 80 x 320 image in each direction.
        EXPECT_EQ(w->GetSize(), wxSize(120, 480));
        // 6001 is the button that ends the dialog with a search for the marked areas.
        ClickButton(dialog, 6001);  // no area yet: message, dialog stays
        LeftDrag(w, wxPoint(30, 40), wxPoint(36, 48));  // exactly 10 pixels
        EXPECT_TRUE(Pattern().GetStrikingAreas().empty());
        ClickButton(dialog, 6001);
        // Lower right to upper left, 10.63 pixels.
        LeftDrag(w, wxPoint(58, 67), wxPoint(50, 60));
        // The corners are passed in the opposite order to the drag, so the stored area is expected
        // with its upper left corner first.
        expected = CellsOf(w, wxPoint(50, 60), wxPoint(58, 67));
        // A release whose press lay elsewhere adds nothing either.
        SendMouse(w, wxEVT_MOTION, wxPoint(100, 400), false);
        SendMouse(w, wxEVT_LEFT_UP, wxPoint(100, 400), false);
        ASSERT_EQ(Pattern().GetStrikingAreas().size(), 1u);
        dialog->Close();  // neither the close box nor Escape ends the dialog
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(escape);
        // The dialog is still modal after Close and Escape, so it is only ended by a button.
        EXPECT_TRUE(dialog->IsModal());
        // Now that one area exists, this click ends the dialog.
        ClickButton(dialog, 6001);
    });
    ClickOtherAreas();

    ASSERT_EQ(driver.DialogTitles.size(), 1u);
    EXPECT_EQ(driver.DialogTitles[0], "Mark special areas");
    // One message for each of the two clicks made before any area existed.
    EXPECT_EQ(driver.MessageBoxes, (std::vector<std::string>{NoAreaMessage, NoAreaMessage}));
    ASSERT_EQ(Pattern().GetStrikingAreas().size(), 1u);
    ExpectRect(Pattern().GetStrikingAreas()[0], expected);
    // Ending with 6001 sets __LookForAreas to "1".
    EXPECT_EQ(Pattern().GetProperties().Get("__LookForAreas").ToString(), "1");
    EXPECT_EQ(view->Searches, 1);
    EXPECT_EQ(app.Log.Lines.back(), (LogLine{"message", "Should look for marked areas", "PatPlugin"}));
}

TEST_F(StrikingAreas, RightClickRemovesTheNewestAreaUnderThePointer)
{
    DialogDriver driver;
    sRect first;
    driver.Then([&](wxDialog* dialog) {
        wxZoomedPicWidget* w = AreaWidget(dialog);
        ASSERT_NE(w, nullptr);
        LeftDrag(w, wxPoint(20, 20), wxPoint(80, 200));
        first = CellsOf(w, wxPoint(20, 20), wxPoint(80, 200));
        // This second area overlaps the first, so a point can lie inside both.
        LeftDrag(w, wxPoint(50, 100), wxPoint(110, 300));
        ASSERT_EQ(Pattern().GetStrikingAreas().size(), 2u);
        RightClick(w, wxPoint(115, 470));  // outside both
        EXPECT_EQ(Pattern().GetStrikingAreas().size(), 2u);
        RightClick(w, wxPoint(60, 150));  // inside both: the newer goes
        // 6000 ends the dialog without limiting the search to the marked areas.
        ClickButton(dialog, 6000);
    });
    ClickOtherAreas();

    ASSERT_EQ(Pattern().GetStrikingAreas().size(), 1u);
    ExpectRect(Pattern().GetStrikingAreas()[0], first);
    // The whole pattern is compared again; the area stays with the pattern.
    EXPECT_EQ(Pattern().GetProperties().Get("__LookForAreas").ToString(), "0");
    // Ending with either button starts exactly one search.
    EXPECT_EQ(view->Searches, 1);
}

TEST(StrikingAreasDialog, RefusesMissingImageOrPattern)
{
    cImage belly(cPixelCore(sPoint(80, 320)));
    class Plain : public cContinousPattern {
    public:
        Plain() { SetSize(sPoint(80, 320)); }
        CompareParameters GetCompareParameters() const override { return CompareParameters(); }
    } pattern;
    const size_t windows = wxTopLevelWindows.GetCount();
    // The constructor throws when either the image or the pattern is null.
    EXPECT_THROW(cDlgStrikingAreas(&TheFakeApp(), nullptr, nullptr, &pattern, nullptr), std::runtime_error);
    EXPECT_THROW(cDlgStrikingAreas(&TheFakeApp(), nullptr, &belly, nullptr, nullptr), std::runtime_error);
    // The failed constructions leave no top-level window behind.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
}
