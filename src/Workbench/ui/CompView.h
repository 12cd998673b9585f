#pragma once
// The compare view: the new picture's pattern on the left, the ranked
// candidates on the right, under a tool bar of its own. While it is the
// current view it hangs the "Pattern" submenu into the View menu and sees the
// main frame's menu commands first. Plugins reach it as ICompView.

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <type_traits>  // wx/weakref.h needs it and does not include it

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "wxZoomedPicFrame.h"

#include "CompViewLogic.h"
#include "CompViewRoad.h"
#include "ICompView.h"

class cWndLeft;
class cWndRight;
class wxMenuItem;
class wxToolBar;

// Command ids of the compare view.
enum {
    ID_PATTERN_TWOCOLOR = 6004,
    ID_PATTERN_ORIGINAL = 6005,
    ID_NEW_PICTURE = 6006,
    ID_SAVE_AS_NEW = 6007,
    ID_ASSOCIATE = 6009,  // the candidate pane's popup; the frame's help command shares it
};

// The floating picture frames: a caption without close box, resizable, above
// the main window, no task-bar button.
constexpr long PicFrameStyle = wxCAPTION | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR;

// The main frame as the application object names it, else the window's
// top-level parent.
wxWindow* MainWindowOf(wxWindow* window);

// False for no window and for one that is being destroyed or waits for its
// deletion (a floating frame that the window system closed).
bool IsLive(wxWindow* window);

// A floating picture frame that a pane creates and destroys, forgotten as soon
// as the window system closes it.
class cPicFrameRef {
public:
    wxZoomedPicFrame* Get() const;
    void Set(wxZoomedPicFrame* frame);
    // Destroys the frame, if it is still there, and forgets it.
    void Destroy();

private:
    wxWeakRef<wxZoomedPicFrame> Frame;
};

class cCompView : public ICompView, private ICompViewPrompts, private ICompViewWindow {
public:
    explicit cCompView(wxWindow* parent);
    ~cCompView() override;

    void RegisterAtSizer(wxSizer* sizer) override;
    std::string GetName() override { return "CompView"; }
    void BecomeCurrent() override;
    bool ReleaseCurrent() override;
    bool AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap) override;
    bool DeleteCommand(int id) override;
    void OnMouseWheel(wxMouseEvent& event) override;

    void SearchMostSimiliar() override;
    cStomachPattern* GetCurrentPattern() const override { return State.Pattern(); }
    cImage* GetCurrentStomImage() const override { return State.StomImage(); }
    std::string GetCurrentFileName() const override { return State.PictureFile(); }
    void LoadPicture(const std::string& file) override;

    // Refills both panes from the state and shows what the log collected.
    void UpdateContent() override;
    // Drops the current picture: candidates first, then the left pane, then
    // pattern and images.
    void Release() override;
    // Stores the current pattern with that animal (the candidate pane's popup).
    virtual void AssociateCurrent(unsigned int animalID);

    // What the panes read.
    bool ShowsOriginal() const { return State.ShowOriginal(); }
    const std::vector<PatternID>& GetResults() const { return State.Results; }
    // The pattern database the candidates are loaded from; not owned.
    void SetAnimalLoads(IAnimalLoads* db) { AnimalLoads = db; }
    IAnimalLoads* GetAnimalLoads() const { return AnimalLoads; }
    // The module data behind the main road; not owned. It also serves the
    // candidates' loads.
    void SetModuleData(ICompViewData* data);
    // The new picture's state, for the loading and storing roads.
    cCompViewState& GetState() { return State; }

    cWndLeft* GetWndLeft() const { return WndLeft; }
    cWndRight* GetWndRight() const { return WndRight; }
    wxToolBar* GetToolbar() const { return Toolbar; }
    // True between a successful BecomeCurrent and the ReleaseCurrent after it.
    bool HasPatternMenu() const { return PatternMenuItem != nullptr; }

    boost::signals2::signal<void(const std::string& pictureFile, const std::string& animalName)> PictureSaved;

protected:
    void SetupUI();
    void CreateToolbar();
    void AddCommands();
    void DeleteCommands();
    void OnNewAnimal(wxCommandEvent& event);
    void OnSaveAsNew(wxCommandEvent& event);
    // The road over this view's state, windows and the program's services.
    cCompViewRoad Road();

    // ICompViewPrompts
    bool AskYesNo(const std::string& text, const std::string& caption, bool noIsDefault) override;
    void ShowInfo(const std::string& text, const std::string& caption, bool overView) override;
    std::string ChoosePicture(const std::string& message, const std::string& folder) override;
    void ChoosePattern(std::uint32_t animalID) override;
    // ICompViewWindow (Release and UpdateContent are the view's own)
    void ReleaseCandidates() override;
    void Repaint() override { Refresh(); }
    void NotifyPictureSaved(const std::string& pictureFile, const std::string& animalName) override
    {
        PictureSaved(pictureFile, animalName);
    }

private:
    // Sees the main frame's menu commands while the view is current.
    class cEventPasser : public wxEvtHandler {
    public:
        explicit cEventPasser(cCompView* view);
        void OnMenuCommand(wxCommandEvent& event);
        cCompView* View;
    };

    wxToolBar* Toolbar = nullptr;
    wxMenuItem* PatternMenuItem = nullptr;
    cWndLeft* WndLeft = nullptr;
    cWndRight* WndRight = nullptr;
    cCompViewState State;
    cEventPasser* EventPasser = nullptr;
    wxWindow* PassedFrame = nullptr;  // the frame the passer is pushed on
    IAnimalLoads* AnimalLoads = nullptr;
    ICompViewData* ModuleData = nullptr;
};
