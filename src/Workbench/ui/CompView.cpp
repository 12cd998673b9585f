#include "CompView.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "Globals.h"
#include "IApp.h"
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
    if (g_PatPlugin)
        g_PatPlugin->FreePattern(std::move(pattern));
}

}  // namespace

wxWindow* MainWindowOf(wxWindow* window)
{
    if (IApp* app = dynamic_cast<IApp*>(wxTheApp)) {
        if (wxWindow* main = app->GetWndMain())
            return main;
    }
    return window ? wxGetTopLevelParent(window) : nullptr;
}

bool IsLive(wxWindow* window)
{
    return window && !window->IsBeingDeleted() && !(wxTheApp && wxTheApp->IsScheduledForDestruction(window));
}

wxZoomedPicFrame* cPicFrameRef::Get() const
{
    wxZoomedPicFrame* frame = Frame.get();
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
    Frame = nullptr;
}

cCompView::cEventPasser::cEventPasser(cCompView* view) : View(view)
{
    Bind(wxEVT_MENU, &cEventPasser::OnMenuCommand, this, 6003, 6008);
}

void cCompView::cEventPasser::OnMenuCommand(wxCommandEvent& event)
{
    if (event.GetId() != ID_PATTERN_TWOCOLOR && event.GetId() != ID_PATTERN_ORIGINAL) {
        event.Skip();
        return;
    }
    if (View->State.SetShowOriginal(event.GetId() == ID_PATTERN_ORIGINAL))
        View->Refresh();
}

cCompView::cCompView(wxWindow* parent)
    : ICompView(parent, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxRAISED_BORDER)
{
    EventPasser = new cEventPasser(this);
    SetupUI();
    const wxBitmap newPicture = LoadProgramBitmap("bitmaps/newimage.bmp");
    const wxBitmap saveAsNew = LoadProgramBitmap("bitmaps/saveasnew.bmp");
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
    panes->Add(WndLeft, 0, wxEXPAND, 0);
    panes->Add(WndRight, 1, wxEXPAND, 0);
    WndLeft->SetView(this);
    WndRight->SetView(this);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Toolbar, 0, wxEXPAND | wxBOTTOM, 3);
    column->Add(panes, 1, wxEXPAND, 0);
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
    IWndMain* menus = dynamic_cast<IWndMain*>(frame);
    if (!menus)
        return;  // not inside a main frame: nothing to hang in
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_PATTERN_TWOCOLOR, _("Two-color"), _("Shows patterns in internal representation."));
    menu->Append(ID_PATTERN_ORIGINAL, _("Original"), _("Shows patterns in original."));
    // A refused path throws before anything is hung in or pushed.
    PatternMenuItem = menus->AddMenu(_("View/Pattern").utf8_string(), menu.get());
    PatternMenu = menu.release();
    frame->PushEventHandler(EventPasser);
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
        PatternMenu = nullptr;
    }
}

bool cCompView::ReleaseCurrent()
{
    if (State.Pattern()) {
        const int answer = wxMessageBox(
            _("Do you really want to leave the view?\nAll currently loaded pictures and patterns will get lost!"),
            _("Really leave?"), wxYES_NO | wxICON_WARNING, this);
        if (answer == wxNO)
            return false;
    }
    Release();
    DeleteCommands();
    return true;
}

bool cCompView::AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap)
{
    wxToolBarToolBase* tool = Toolbar->AddTool(id, wxString::FromUTF8(label), bitmap, wxNullBitmap, wxITEM_NORMAL,
                                               wxString::FromUTF8(help), wxEmptyString, nullptr);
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

void cCompView::SearchMostSimiliar()
{
    // The search road fills this in; without it there is nothing to rank.
}

void cCompView::LoadPicture(const std::string&)
{
    // The loading road fills this in.
}

void cCompView::AssociateCurrent(unsigned int)
{
    // The storing road fills this in.
}

void cCompView::UpdateContent()
{
    stackLogger scope("cCompView::UpdateContent");
    WndLeft->UpdateContent();
    WndRight->UpdateContent();
    Refresh();
    wxLog::FlushActive();
}

void cCompView::Release()
{
    stackLogger scope("cCompView::Release");
    WndRight->Release();
    WndLeft->Release();
    State.Drop(GiveToPlugin);
    Refresh();
}
