// The compare view as the real newt module sees it across dlopen: its tool
// lands on the view's tool bar, its command finds the view as ICompView, reads
// the current pattern and belly image and starts a search, and its shutdown
// takes the tool away again.

#include <gtest/gtest.h>

#include <map>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/toolbar.h>

#include "CompView.h"
#include "Globals.h"
#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "IWndMain.h"
#include "Image.h"
#include "PatPlugin.h"
#include "PluginBinding.h"
#include "StomachPattern.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"

namespace {

using TestApp = FakeApp;

TestApp& app() { return *static_cast<TestApp*>(wxTheApp); }

// The compare view with its searches counted.
class ProbeView : public cCompView {
public:
    using cCompView::cCompView;
    void SearchMostSimiliar() override { ++Searches; }
    int Searches = 0;
};

class HostFrame : public wxFrame, public IWndMain {
public:
    HostFrame() : wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(800, 600)) {}
    cView* GetView(const std::string& name) const override
    {
        if (View && View->GetName() == name)
            return View;
        throw std::runtime_error("View " + name + " does not exist!");
    }
    wxMenuItem* AddMenu(const std::string&, wxMenu*) override { return nullptr; }
    void RemoveMenu(wxMenuItem*) override {}
    cView* View = nullptr;
};

// Ends every modal dialog with the button of that id, once it runs.
class PressButton : public wxModalDialogHook {
public:
    explicit PressButton(int id) : Id(id) { Register(); }
    ~PressButton() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        Titles.push_back(dialog->GetTitle().utf8_string());
        const int id = Id;
        dialog->CallAfter([dialog, id]() {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(dialog->FindWindow(id));
            dialog->GetEventHandler()->ProcessEvent(click);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    int Id;
    std::vector<std::string> Titles;
};

const int OtherAreas = 6499;

TEST(CompViewAcrossThePlugin, ToolCommandAndShutdownThroughTheInterface)
{
    app().Settings.SetOption("KM", "PatternPlugin", "NewtModule.dll");
    app().Settings.SetOption("KM", "Prefix", "KM");
    std::unique_ptr<cPluginLibrary> library;
    cPatPlugin* plugin = BindPatternPlugin(app().Settings, &app(), &app().Log, nullptr, library);
    ASSERT_NE(plugin, nullptr);
    g_PatPlugin = plugin;

    auto* frame = new HostFrame;
    app().WndMain = frame;
    auto* view = new ProbeView(frame);
    frame->View = view;
    frame->Show();

    plugin->Startup();
    wxToolBar* tools = view->GetToolbar();
    ASSERT_EQ(tools->GetToolsCount(), 3u);
    EXPECT_EQ(tools->GetToolByPos(2)->GetId(), OtherAreas);
    EXPECT_EQ(tools->GetToolByPos(2)->GetLabel(), "Other areas");

    const auto click = [&]() {
        wxCommandEvent event(wxEVT_TOOL, OtherAreas);
        event.SetEventObject(tools);
        tools->GetEventHandler()->ProcessEvent(event);
    };
    {
        PressButton none(6000);
        click();  // no pattern yet: the plugin does nothing
        EXPECT_TRUE(none.Titles.empty());
    }
    EXPECT_EQ(view->Searches, 0);

    std::unique_ptr<cStomachPattern> made = plugin->GetPattern();
    auto image = std::make_unique<cImage>(sPoint(80, 320));
    cStomachPattern* pattern = made.get();
    cImage* belly = image.get();
    view->GetState().SetPicture(std::move(made), std::move(image), nullptr, "/pics/new.jpg");
    EXPECT_EQ(view->GetCurrentPattern(), pattern);
    EXPECT_EQ(view->GetCurrentStomImage(), belly);
    {
        PressButton wholePattern(6000);
        click();
        EXPECT_EQ(wholePattern.Titles, (std::vector<std::string>{"Mark special areas"}));
    }
    EXPECT_EQ(view->Searches, 1);
    EXPECT_TRUE(app().Log.Errors().empty());

    view->Release();
    plugin->Shutdown();  // takes its tool and its handler off the view
    g_PatPlugin = nullptr;
    EXPECT_EQ(tools->GetToolsCount(), 2u);
    EXPECT_EQ(view->GetEventHandler(), view);

    app().WndMain = nullptr;
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace

int main(int argc, char** argv)
{
    return RunWxTests(argc, argv, new TestApp);
}
