// The main frame under Xvfb: views by name, view switching by command, the
// menu operations that plugins use, and closing.

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/app.h>
#include <wx/toolbar.h>


#include "Globals.h"
#include "IApp.h"
#include "ILog.h"
#include "WndMain.h"
#include "cView.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"

namespace {

using TestApp = SettinglessApp;

// Casts the global wx application to the fake app type so tests can read the log lines it
// collects; this holds only because main hands a TestApp to RunWxTests.
TestApp* testApp() { return static_cast<TestApp*>(wxTheApp); }

// Flattens a menu into one string: each item gives its label, or "-" for a separator, then ">" if
// it has a submenu, then "|". For example, a separator followed by an item "Extra" with a submenu
// gives "-|Extra>|".
std::string menuShape(wxMenu* menu)
{
    std::string shape;
    for (wxMenuItem* item : menu->GetMenuItems())
        shape += (item->IsSeparator() ? std::string("-") : item->GetItemLabelText().utf8_string()) +
                 (item->GetSubMenu() ? ">" : "") + "|";
    return shape;
}

class WndMainTest : public ::testing::Test {
protected:
    // Each test gets a fresh frame and an empty log, so Lines.back() only sees lines written
    // during that test.
    void SetUp() override
    {
        // Static so the stub plugin outlives every frame that g_PatPlugin serves during the run.
        static StubPatPlugin plugin;
        g_PatPlugin = &plugin;
        testApp()->Log.Lines.clear();
        Frame = new cWndMain("Bellyprint - KM");
    }
    void TearDown() override
    {
        // Frame is null when a test has already closed it, as ExitClosesTheFrame does, so Destroy
        // is skipped then.
        if (Frame)
            Frame->Destroy();
        // Destroying a top-level window is deferred until idle time, so idle processing makes the
        // frame actually go away before the next test.
        wxTheApp->ProcessIdle();
    }
    // Index 1 is the View menu, as MenusAndAcceleratorsAsBuilt checks.
    wxMenu* viewMenu() { return Frame->GetMenuBar()->GetMenu(1); }
    // Sends a menu command straight to the frame's handlers without a shown menu.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        Frame->ProcessWindowEvent(event);
    }
    cWndMain* Frame = nullptr;
};

// Every character of the second argument acts as a separator and empty pieces are dropped, so
// leading, trailing and doubled slashes vanish; a backslash only splits when it is listed as a
// separator.
TEST(Split, DropsEmptyPiecesAndKeepsOrder)
{
    const struct { const char* text; std::vector<std::string> pieces; } cases[] = {
        {"View/Pattern", {"View", "Pattern"}},
        {"/View//Pattern/", {"View", "Pattern"}},
        {"", {}},
        {"///", {}},
        {"a/b\\c", {"a", "b\\c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text, "/"), c.pieces) << c.text;
    EXPECT_EQ(Split("a,b;;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(WndMainTest, MenusAndAcceleratorsAsBuilt)
{
    wxMenuBar* bar = Frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(menuShape(bar->GetMenu(0)), "Change internal database...|-|Options...|-|Exit|");
    EXPECT_EQ(menuShape(viewMenu()), "Database|Compare|Single|-|");
    EXPECT_EQ(menuShape(bar->GetMenu(2)), "Manual|Pattern plugin|About...|");
    const struct { int id; int flags; int key; } accels[] = {
        {ID_VIEW_DATABASE, wxACCEL_CTRL, '1'}, {ID_VIEW_COMPARE, wxACCEL_CTRL, '2'},
        {ID_VIEW_SINGLE, wxACCEL_CTRL, '3'},   {ID_OPTIONS, wxACCEL_ALT, 'O'},
        {wxID_EXIT, wxACCEL_ALT, 'X'},         {wxID_HELP, wxACCEL_NORMAL, WXK_F1},
    };
    for (const auto& a : accels) {
        // GetAccel hands back an entry the caller must delete, hence the unique_ptr; null means
        // the item has no accelerator.
        std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(a.id)->GetAccel());
        ASSERT_TRUE(accel) << a.id;
        EXPECT_EQ(accel->GetFlags(), a.flags) << a.id;
        EXPECT_EQ(accel->GetKeyCode(), a.key) << a.id;
    }
    EXPECT_EQ(bar->FindItem(ID_SELFCHECK), nullptr);
    EXPECT_FALSE(Frame->GetToolBar()->IsShown());
}

TEST_F(WndMainTest, StartUpShowsTheCompareViewAndTitlesThePlugin)
{
    EXPECT_EQ(Frame->GetTitle(), "Bellyprint - KM");
    // StartUp retitles the frame with the plugin's module name and shows the compare view while
    // the other two stay hidden.
    Frame->StartUp();
    EXPECT_EQ(Frame->GetTitle(), "Bellyprint [Module NewtModule]");
    ASSERT_NE(Frame->GetCurrentView(), nullptr);
    EXPECT_EQ(Frame->GetCurrentView()->GetName(), "CompView");
    EXPECT_TRUE(Frame->GetView("CompView")->IsShown());
    EXPECT_FALSE(Frame->GetView("DBView")->IsShown());
    EXPECT_FALSE(Frame->GetView("SingleView")->IsShown());
}

TEST_F(WndMainTest, ViewCommandsSwitchViewsAndTheCurrentNameChangesNothing)
{
    Frame->StartUp();
    const struct { int id; const char* shown; } steps[] = {
        {ID_VIEW_DATABASE, "DBView"}, {ID_VIEW_SINGLE, "SingleView"}, {ID_VIEW_COMPARE, "CompView"}};
    for (const auto& s : steps) {
        command(s.id);
        EXPECT_EQ(Frame->GetCurrentView()->GetName(), s.shown);
        for (const char* name : {"CompView", "DBView", "SingleView"})
            EXPECT_EQ(Frame->GetView(name)->IsShown(), std::string(name) == s.shown) << name;
    }
    // SetView returns false when asked for the view that is already current, as CompView is after
    // the last step.
    EXPECT_FALSE(Frame->SetView("CompView"));
}

TEST_F(WndMainTest, UnknownViewIsAnErrorAfterItsMarker)
{
    Frame->StartUp();
    try {
        Frame->GetView("Foo");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "View Foo does not exist!");
    }
    // The failed lookup also logs the marker F1, which is checked after the exception.
    EXPECT_EQ(testApp()->Log.Lines.back(), "M [] F1");
    IWndMain* plugins = Frame;  // as plugins call it
    // Lookup is case-sensitive, and calls through the IWndMain interface behave the same way.
    EXPECT_THROW(plugins->GetView("compview"), std::runtime_error);
}

TEST_F(WndMainTest, AddedMenusComeAtTheEndAndGoAgain)
{
    const std::string before = menuShape(viewMenu());
    auto* pattern = new wxMenu;
    pattern->Append(wxID_ANY, "Two-color");
    // Each path piece names a menu below the bar; the last piece becomes the label of a new
    // submenu item appended to the end of the menu found.
    wxMenuItem* entry = Frame->AddMenu("View/Pattern", pattern);
    EXPECT_EQ(menuShape(viewMenu()), before + "Pattern>|");
    EXPECT_EQ(entry->GetSubMenu(), pattern);

    // Extra slashes are ignored as in Split, so this path reaches the Pattern submenu added above.
    wxMenuItem* nested = Frame->AddMenu("/View//Pattern/Extra/", new wxMenu);
    EXPECT_EQ(menuShape(pattern), "Two-color|Extra>|");
    Frame->RemoveMenu(nested);
    EXPECT_EQ(menuShape(pattern), "Two-color|");

    Frame->RemoveMenu(entry);
    EXPECT_EQ(menuShape(viewMenu()), before);

    // A one-piece path adds a whole menu to the bar after Help, and RemoveMenu takes it off the
    // bar again.
    wxMenuItem* top = Frame->AddMenu("Tools", new wxMenu);
    ASSERT_EQ(Frame->GetMenuBar()->GetMenuCount(), 4u);
    EXPECT_EQ(Frame->GetMenuBar()->GetMenuLabelText(3), "Tools");
    Frame->RemoveMenu(top);
    EXPECT_EQ(Frame->GetMenuBar()->GetMenuCount(), 3u);
}

TEST_F(WndMainTest, MenuPathsThatLeadNowhereAreRefusedAndChangeNothing)
{
    // F2 marks a missing top menu, F3 a missing deeper menu, and F4 an item without a submenu;
    // "//" splits into nothing and counts as a missing top menu.
    const struct { const char* path; const char* text; const char* marker; } cases[] = {
        {"Nope/X", "WndMain: Menu Nope/X command does not exist!", "F2"},
        {"View/Nope/X", "WndMain: Menu View/Nope/X command does not exist!", "F3"},
        {"View/Database/X", "WndMain: Menu View/Database/X is no submenu!", "F4"},
        {"//", "WndMain: Menu // command does not exist!", "F2"},
    };
    const std::string before = menuShape(viewMenu());
    for (const auto& c : cases) {
        // The test keeps ownership and frees the menu, relying on a refused AddMenu leaving it
        // unattached, as the checks below confirm.
        auto menu = std::make_unique<wxMenu>();
        try {
            Frame->AddMenu(c.path, menu.get());
            ADD_FAILURE() << c.path;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_EQ(testApp()->Log.Lines.back(), std::string("M [] ") + c.marker);
        EXPECT_EQ(menuShape(viewMenu()), before);
        EXPECT_EQ(Frame->GetMenuBar()->GetMenuCount(), 3u);
    }
}

TEST_F(WndMainTest, AViewDestroyedBeforeTheFrameIsForgotten)
{
    Frame->StartUp();
    // A view destroyed directly drops out of the frame's lookup, so its name throws afterwards.
    Frame->GetView("DBView")->Destroy();
    EXPECT_THROW(Frame->GetView("DBView"), std::runtime_error);
    // Destroying the current view leaves none current, and switching to another view still
    // succeeds.
    Frame->GetCurrentView()->Destroy();
    EXPECT_EQ(Frame->GetCurrentView(), nullptr);
    EXPECT_TRUE(Frame->SetView("SingleView"));
}

TEST_F(WndMainTest, ExitClosesTheFrame)
{
    Frame->StartUp();
    bool destroyed = false;
    // The event-object check ignores destroy events from child windows, and Skip lets the other
    // handlers still run.
    Frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == Frame)
            destroyed = true;
        e.Skip();
    });
    command(wxID_EXIT);
    // Closing the frame is deferred, so the destroy event only fires during idle processing.
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(destroyed);
    // Clears Frame so that TearDown does not destroy the already deleted frame a second time.
    Frame = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunWxTests(argc, argv, new TestApp);
}
