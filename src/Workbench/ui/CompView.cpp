/*
 * Implements the compare view window: a tool bar above two panes, and commands passed on to a
 * cCompViewRoad that is built anew for each call from the view's state, the application's log and
 * settings, the loaded plugin and the module data. The view itself answers the road's prompts and
 * window requests. BecomeCurrent hangs the pattern submenu into the main frame and pushes an event
 * handler onto it; ReleaseCurrent asks for confirmation when a pattern is loaded, drops the
 * picture and takes both back. The destructor removes a handler that is still pushed and hands the
 * pattern back to the plugin.
 */
#include "CompView.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "DlgChooseCmpPattern.h"
#include "Globals.h"
#include "IApp.h"
#include "ISettings.h"
#include "IWndMain.h"
#include "Image.h"
#include "Log.h"
#include "PatPlugin.h"
#include "PatPluginSupport.h"
#include "StomachPattern.h"
#include "WndLeft.h"
#include "WndRight.h"

namespace {

// The plugin made the pattern and gets a share of it whenever the view drops it.
void GiveToPlugin(std::shared_ptr<cStomachPattern> pattern)
{
    // With no plugin loaded, the share is simply released when this function returns.
    if (g_PatPlugin)
        g_PatPlugin->FreePattern(std::move(pattern));
}

// The loaded pattern plugin's marking dialogs; its images become ours.
class PluginPatternMaker : public IPatternMaker {
public:
    bool CreatePatternFromImage(const std::string& file, std::unique_ptr<cStomachPattern>& pattern,
                                std::unique_ptr<cImage>& stomImage, std::unique_ptr<cImage>& secondImage) override
    {
        cImage* stom = nullptr;
        cImage* second = nullptr;
        // g_PatPlugin is not checked here: Road hands this maker to the road only while a plugin
        // is loaded.
        const bool made = g_PatPlugin->CreatePatternFromImage(file, pattern, stom, second);
        // The images are wrapped whether or not a pattern was made, so images the plugin returns
        // together with false are still freed.
        stomImage.reset(stom);
        secondImage.reset(second);
        return made;
    }
};

}  // namespace

wxWindow* MainWindowOf(wxWindow* window)
{
    if (IApp* app = dynamic_cast<IApp*>(wxTheApp)) {
        // The application's main window is preferred; a wxTheApp that is not an IApp, or one
        // without a main window, falls back to the top-level parent.
        if (wxWindow* main = app->GetWndMain())
            return main;
    }
    return window ? wxGetTopLevelParent(window) : nullptr;
}

bool IsLive(wxWindow* window)
{
    // Also counts a window as gone when it is only queued for deletion, which IsBeingDeleted alone
    // does not report, as with a frame that was closed and waits for idle-time destruction.
    return window && !window->IsBeingDeleted() && !(wxTheApp && wxTheApp->IsScheduledForDestruction(window));
}

wxZoomedPicFrame* cPicFrameRef::Get() const
{
    wxZoomedPicFrame* frame = Frame.get();
    // The weak reference is already null once the frame has been destroyed; IsLive also hides
    // frames that are pending destruction.
    return IsLive(frame) ? frame : nullptr;
}

void cPicFrameRef::Set(wxZoomedPicFrame* frame)
{
    Frame = frame;
}

void cPicFrameRef::Destroy()
{
    if (wxZoomedPicFrame* frame = Get())
        frame->Destroy();
    // Forgotten even when the frame was no longer live.
    Frame = nullptr;
}

cCompView::cEventPasser::cEventPasser(cCompView* view) : View(view)
{
    // The range 6003 to 6008 includes both pattern ids; the other ids in it are skipped in
    // OnMenuCommand, so the frame still handles them.
    Bind(wxEVT_MENU, &cEventPasser::OnMenuCommand, this, 6003, 6008);
}

void cCompView::cEventPasser::OnMenuCommand(wxCommandEvent& event)
{
    if (event.GetId() != ID_PATTERN_TWOCOLOR && event.GetId() != ID_PATTERN_ORIGINAL) {
        // Skip lets the command continue to the next handler in the frame's chain.
        event.Skip();
        return;
    }
    // Repaints only when the mode really changed, so choosing Original twice in a row refreshes
    // once.
    if (View->State.SetShowOriginal(event.GetId() == ID_PATTERN_ORIGINAL))
        View->Refresh();
}

cCompView::cCompView(wxWindow* parent)
    : ICompView(parent, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxRAISED_BORDER)
{
    // Created here but not put into the frame's chain until AddCommands.
    EventPasser = new cEventPasser(this);
    SetupUI();
    Bind(wxEVT_TOOL, &cCompView::OnNewAnimal, this, ID_NEW_PICTURE);
    Bind(wxEVT_TOOL, &cCompView::OnSaveAsNew, this, ID_SAVE_AS_NEW);
    const wxBitmap newPicture = LoadProgramBitmap("bitmaps/newimage.bmp");
    const wxBitmap saveAsNew = LoadProgramBitmap("bitmaps/saveasnew.bmp");
    // AddCommand calls Realize after each tool, so each button shows as soon as it is added.
    AddCommand(ID_NEW_PICTURE, _("New picture").utf8_string(), "", newPicture);
    AddCommand(ID_SAVE_AS_NEW, _("Save as new animal").utf8_string(), "", saveAsNew);
    Show(true);
}

cCompView::~cCompView()
{
    // A view destroyed while current (its frame going without a close) must
    // not leave its passer in the frame's chain.
    if (PassedFrame)
        PassedFrame->RemoveEventHandler(EventPasser);
    delete EventPasser;
    // Also runs with no pattern loaded; GiveToPlugin then passes an empty share.
    State.Drop(GiveToPlugin);
}

void cCompView::SetupUI()
{
    SetBackgroundColour(wxColour("WHITE"));
    CreateToolbar();
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    WndLeft = new cWndLeft(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    WndRight = new cWndRight(this);
    WndLeft->SetWindowStyle(wxBORDER_SUNKEN);
    WndRight->SetWindowStyle(wxBORDER_SUNKEN);
    // The left pane keeps its own width (proportion 0) and the right pane takes the rest.
    panes->Add(WndLeft, 0, wxEXPAND, 0);
    panes->Add(WndRight, 1, wxEXPAND, 0);
    WndLeft->SetView(this);
    WndRight->SetView(this);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Toolbar, 0, wxEXPAND | wxBOTTOM, 3);
    column->Add(panes, 1, wxEXPAND, 0);
    // Passing true deletes any sizer set before.
    SetSizer(column, true);
    Layout();
}

void cCompView::CreateToolbar()
{
    Toolbar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_HORIZONTAL | wxTB_FLAT | wxTB_DOCKABLE | wxTB_TEXT, "CompView Toolbar");
}

void cCompView::RegisterAtSizer(wxSizer* sizer)
{
    sizer->Add(this, 1, wxEXPAND, 0);
}

void cCompView::BecomeCurrent()
{
    AddCommands();
}

void cCompView::AddCommands()
{
    wxWindow* frame = MainWindowOf(this);
    // Only a frame that implements IWndMain gets the submenu and the event passer.
    IWndMain* menus = dynamic_cast<IWndMain*>(frame);
    if (!menus)
        return;  // not inside a main frame: nothing to hang in
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_PATTERN_TWOCOLOR, _("Two-color"), _("Shows patterns in internal representation."));
    menu->Append(ID_PATTERN_ORIGINAL, _("Original"), _("Shows patterns in original."));
    // A refused path throws before anything is hung in or pushed.
    PatternMenuItem = menus->AddMenu(_("View/Pattern").utf8_string(), menu.get());
    (void)menu.release();  // the frame owns it now
    frame->PushEventHandler(EventPasser);
    // The frame is recorded so that DeleteCommands and the destructor remove the passer from the
    // same frame, even if MainWindowOf later names another window.
    PassedFrame = frame;
}

void cCompView::DeleteCommands()
{
    // Only what the last BecomeCurrent added is taken back.
    if (PassedFrame) {
        PassedFrame->RemoveEventHandler(EventPasser);
        PassedFrame = nullptr;
    }
    if (PatternMenuItem) {
        // The frame deletes the entry together with its submenu.
        if (IWndMain* menus = dynamic_cast<IWndMain*>(MainWindowOf(this)))
            menus->RemoveMenu(PatternMenuItem);
        PatternMenuItem = nullptr;
    }
}

bool cCompView::ReleaseCurrent()
{
    // Confirmation is asked only while a pattern is loaded; answering No leaves the view current,
    // with its submenu and passer in place.
    if (State.Pattern()) {
        const int answer = wxMessageBox(
            _("Do you really want to leave the view?\nAll currently loaded pictures and patterns will get lost!"),
            _("Really leave?"), wxYES_NO | wxICON_WARNING, this);
        if (answer == wxNO)
            return false;
    }
    // The picture is dropped first, then the submenu and passer are taken back.
    Release();
    DeleteCommands();
    return true;
}

bool cCompView::AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap)
{
    wxToolBarToolBase* tool = Toolbar->AddTool(id, wxString::FromUTF8(label), bitmap, wxNullBitmap, wxITEM_NORMAL,
                                               wxString::FromUTF8(help), wxEmptyString, nullptr);
    // When no tool was added, the method returns false and the tool bar is not realized again.
    if (!tool)
        return false;
    Toolbar->Realize();
    return true;
}

bool cCompView::DeleteCommand(int id)
{
    return Toolbar->DeleteTool(id);
}

void cCompView::OnMouseWheel(wxMouseEvent& event)
{
    WndRight->OnMouseWheel(event);
}

void cCompView::SetModuleData(ICompViewData* data)
{
    ModuleData = data;
    // The module data also serves the candidates' loads until SetAnimalLoads replaces only that
    // role.
    AnimalLoads = data;
}

cCompViewRoad cCompView::Road()
{
    // Static, so the reference handed to the road outlives every road; it is used when HostLog
    // returns null.
    static cSilentLog silent;  // no application object
    // Stateless and shared by every road; it is passed only while a plugin is loaded.
    static PluginPatternMaker maker;
    IApp* app = dynamic_cast<IApp*>(wxTheApp);
    ILog* log = HostLog();
    ISettings* settings = app ? app->GetSettings() : nullptr;
    // Without settings, the module settings file name passed is empty.
    return cCompViewRoad(sCompViewRoadParts{State, log ? *log : silent, settings,
                                            settings ? settings->GetModuleSettingsFileName() : std::string(),
                                            g_PatPlugin ? &maker : nullptr, ModuleData, ModuleData, *this, *this});
}

void cCompView::OnNewAnimal(wxCommandEvent&)
{
    // Each command builds its own road; nothing of a road outlives the call.
    Road().NewPicture();
}

void cCompView::OnSaveAsNew(wxCommandEvent&)
{
    Road().SaveAsNew();
}

void cCompView::SearchMostSimiliar()
{
    Road().SearchMostSimiliar();
}

void cCompView::LoadPicture(const std::string& file)
{
    Road().LoadPicture(file);
}

void cCompView::AssociateCurrent(unsigned int animalID)
{
    Road().AssociateCurrent(animalID);
}

bool cCompView::AskYesNo(const std::string& text, const std::string& caption, bool noIsDefault)
{
    // With noIsDefault the No button has the focus, so Enter answers No.
    const long style = wxYES_NO | wxICON_QUESTION | (noIsDefault ? wxNO_DEFAULT : 0);
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), style, this) == wxYES;
}

void cCompView::ShowInfo(const std::string& text, const std::string& caption, bool overView)
{
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxICON_INFORMATION,
                 overView ? this : nullptr);
}

std::string cCompView::ChoosePicture(const std::string& message, const std::string& folder)
{
    // Offers only .jpg and .JPG files; a cancelled dialog returns an empty string.
    return wxFileSelector(wxString::FromUTF8(message), wxString::FromUTF8(folder), wxEmptyString, "jpg",
                          "*.jpg;*.JPG", wxFD_OPEN | wxFD_FILE_MUST_EXIST, this)
        .utf8_string();
}

void cCompView::ChoosePattern(std::uint32_t animalID)
{
    // Returns only after the modal dialog is closed.
    cDlgChooseCmpPattern dialog(this, animalID, wxDEFAULT_DIALOG_STYLE);
    dialog.ShowModal();
}

void cCompView::ReleaseCandidates()
{
    WndRight->Release();
    WndRight->Refresh();
}

void cCompView::UpdateContent()
{
    stackLogger scope("cCompView::UpdateContent");
    WndLeft->UpdateContent();
    WndRight->UpdateContent();
    Refresh();
    // Shows at once the wx log messages that the refill collected.
    wxLog::FlushActive();
}

void cCompView::Release()
{
    stackLogger scope("cCompView::Release");
    WndRight->Release();
    WndLeft->Release();
    State.Drop(GiveToPlugin);
    // Repaints after the state is dropped, so the panes are drawn without the picture.
    Refresh();
}
