#pragma once
// A small host for the pattern plugin: fakes of the application object, its
// settings, log, main frame and compare view, the loaded plugin library, and
// a driver that runs scripted input inside modal dialogs.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>

#include "IApp.h"
#include "ICompView.h"
#include "ILog.h"
#include "ISettings.h"
#include "IWndMain.h"
#include "PatPlugin.h"
#include "host_services_fakes.h"

class FakeCompView : public ICompView {
public:
    FakeCompView(wxWindow* parent, std::string name = "CompView");

    void RegisterAtSizer(wxSizer*) override {}
    std::string GetName() override { return Name; }
    void BecomeCurrent() override {}
    bool ReleaseCurrent() override { return true; }
    bool AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap) override;
    bool DeleteCommand(int id) override;
    void SearchMostSimiliar() override { ++Searches; }
    cStomachPattern* GetCurrentPattern() const override { return CurrentPattern; }
    cImage* GetCurrentStomImage() const override { return CurrentImage; }
    std::string GetCurrentFileName() const override { return ""; }
    void LoadPicture(const std::string&) override {}

    struct Command {
        int id;
        std::string label;
        std::string help;
        bool bitmapOk;
    };
    std::string Name;
    std::vector<Command> Commands;
    std::vector<int> Deleted;
    int Searches = 0;
    cStomachPattern* CurrentPattern = nullptr;
    cImage* CurrentImage = nullptr;
};

class FakeMainFrame : public wxFrame, public IWndMain {
public:
    FakeMainFrame();
    cView* GetView(const std::string& name) const override;
    wxMenuItem* AddMenu(const std::string&, wxMenu*) override { return nullptr; }
    void RemoveMenu(wxMenuItem*) override {}

    std::vector<cView*> Views;
    cView* Forced = nullptr;  // answered for any name when set
    bool ThrowForUnknown = false;  // as the host's frame does
};

class FakeApp : public IApp {
public:
    bool OnInit() override { return true; }
    ISettings* GetSettings() override { return Settings; }
    wxWindow* GetWndMain() override { return WndMain; }
    std::string GetCmnDataDir() override { return CmnDataDir; }
    ILog* GetLog() override { return &Log; }

    ISettings* Settings = nullptr;
    wxWindow* WndMain = nullptr;
    std::string CmnDataDir;
    FakeLog Log;
};

FakeApp& TheFakeApp();

// Other species' test programs reuse this host for their own library.
#ifndef BP_TEST_PLUGIN_FILE
#define BP_TEST_PLUGIN_FILE "NewtModule.so"
#endif

// A real plugin library of the program folder (the test program's own unless
// another is named), loaded by path as a host loads it.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& fileName = BP_TEST_PLUGIN_FILE);
    ~PluginLibrary();
    void* Symbol(const char* name) const;
    // A new plugin object from the factory, ended by Shutdown when released.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> NewPlugin() const;

private:
    void* Handle = nullptr;
};

// The library stays loaded for the whole test run: windows and objects of
// the plugin must never outlive it.
const PluginLibrary& Library();

// Runs a script step inside each modal dialog as it is shown, and answers
// message boxes without showing them (recording their text).
class DialogDriver : public wxModalDialogHook {
public:
    typedef std::function<void(wxDialog*)> Step;

    DialogDriver();
    ~DialogDriver() override;

    // Steps are used in order, one per modal dialog that is not a message box;
    // each ends its dialog (one left open fails the test and is cancelled).
    void Then(Step step) { Steps.push_back(std::move(step)); }

    std::vector<std::string> MessageBoxes;
    std::vector<std::string> DialogTitles;
    // What the message boxes answer, in order (wxID_YES, wxID_NO, ...);
    // wxID_OK once the list is used up.
    std::vector<int> BoxAnswers;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::vector<Step> Steps;
    size_t NextStep = 0;
    size_t NextAnswer = 0;
};

// Scripted input: mouse events delivered to a window as the toolkit would.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& pos, bool leftDown, bool rightDown = false,
               bool shift = false, bool ctrl = false);
void LeftDrag(wxWindow* window, const wxPoint& from, const wxPoint& to);
void RightClick(wxWindow* window, const wxPoint& at);
// A click on the button with that id inside the dialog.
void ClickButton(wxWindow* dialog, int id);
// The picture widgets of a dialog, in creation order.
std::vector<wxWindow*> PictureWidgets(wxWindow* dialog);
// Dialog steps of a pattern creation: in the marking dialog a drag around
// the animal (box relative to the photograph) and OK; in the striking-areas
// dialog the choice to compare the whole pattern.
DialogDriver::Step CutAnimalAndAccept(sRect box);
DialogDriver::Step CompareWholePattern();
