/*
 * Main frame: it builds the menu bar, a tool bar that stays hidden, the status bar, and a 1×1 grid
 * sizer that holds the one visible view. StartUp creates the three views and shows the compare
 * view. SetView swaps views only after the current one agrees to release. Every view reports its
 * own destruction through ForgetView, so neither Views nor CurrentView keeps a dead pointer.
 * Plugins add and remove menu entries through AddMenu and RemoveMenu, using slash-separated label
 * paths. Menu commands reach the handlers bound in the constructor.
 */
#include "WndMain.h"

#include <cstdio>
#include <stdexcept>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "CompView.h"
#include "DBView.h"
#include "DlgAbout.h"
#include "DlgOptions.h"
#include "Globals.h"
#include "PatPlugin.h"
#include "PatPluginSupport.h"
#include "PlaceholderView.h"
#include "SingleView.h"
#include "TranslatedFormat.h"
#include "WorkbenchServices.h"
#include "cView.h"
#include "wxDisplayFile.h"

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string ToUtf8(const wxString& text) { return text.utf8_string(); }

// Logs the marker, then returns the exception for the caller to throw; it does not throw it
// itself.
std::runtime_error MenuError(const char* marker, const char* message, const std::string& path)
{
    LogMessage(marker);
    return std::runtime_error(ToUtf8(FormatTranslated(message, FromUtf8(path))));
}

}  // namespace

// Runs of delimiters and delimiters at either end produce no empty pieces. Example: "File//Open/"
// (size 11) yields "File" (stop 4), skips the empty run at 5, yields "Open" (stop 10), then start
// becomes 11 and the loop ends.
std::vector<std::string> Split(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of(delimiters, start);
        const auto stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        // Skipping the single delimiter at stop is enough, because an empty piece at the next
        // position is dropped by the size check.
        start = stop + 1;
    }
    return pieces;
}

cWndMain::cWndMain(const std::string& title)
    : wxFrame(nullptr, wxID_ANY, FromUtf8(title), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE)
{
    CreateStatusBar();
    CreateMenu();
    CreateToolbar();
    ViewSizer = new wxGridSizer(1, 1, 0, 0);
    SetSizer(ViewSizer);

    Bind(wxEVT_CLOSE_WINDOW, &cWndMain::OnClose, this);
    Bind(wxEVT_MENU, &cWndMain::OnQuit, this, wxID_EXIT);
    // The id range 6000–6002 covers the database, compare and single items, so one handler serves
    // all three.
    Bind(wxEVT_MENU, &cWndMain::OnChangeView, this, ID_VIEW_DATABASE, ID_VIEW_SINGLE);
    Bind(wxEVT_MOUSEWHEEL, &cWndMain::OnMouseWheel, this);
    Bind(wxEVT_MENU, &cWndMain::OnOptions, this, ID_OPTIONS);
    Bind(wxEVT_MENU, &cWndMain::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &cWndMain::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &cWndMain::OnHelp, this, ID_HELP_PATPLUGIN);
    Bind(wxEVT_MENU, &cWndMain::OnChangeDatabase, this, ID_CHANGE_DATABASE);
    // No menu item, tool or accelerator sends this id: only a command event
    // delivered to the frame starts the self check.
    Bind(wxEVT_MENU, &cWndMain::OnSelfCheck, this, ID_SELFCHECK);

    Maximize();
    Layout();
    Show();
    // Under a window manager the toolkit holds a new frame back until the
    // manager reports its decoration, then shows it at a placeholder size
    // below the menu bar's width (a GTK critical on standard error).
    // Presenting it now shows it at its own size.
    Raise();
}

cWndMain::~cWndMain() = default;

void cWndMain::CreateMenu()
{
    auto* file = new wxMenu;
    // The menu texts go through the translation catalogue.
    file->Append(ID_CHANGE_DATABASE, _("Change internal database..."),
                 _("Shows a dialog to choose another internal database"));
    file->AppendSeparator();
    file->Append(ID_OPTIONS, _("Options...\tAlt+O"), _("Shows the options dialog"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, _("Exit\tAlt+X"), _("Closes the program"));

    auto* view = new wxMenu;
    view->Append(ID_VIEW_DATABASE, _("Database\tCtrl+1"), _("Shows the database view"));
    view->Append(ID_VIEW_COMPARE, _("Compare\tCtrl+2"), _("Shows the compare view"));
    view->Append(ID_VIEW_SINGLE, _("Single\tCtrl+3"), _("Shows the single view"));
    view->AppendSeparator();

    auto* help = new wxMenu;
    help->Append(wxID_HELP, _("Manual\tF1"), _("Shows the Bellyprint manual"));
    help->Append(ID_HELP_PATPLUGIN, _("Pattern plugin"), wxEmptyString);
    help->Append(wxID_ABOUT, _("About..."), _("Shows the about dialog"));

    MenuBar = new wxMenuBar;
    MenuBar->Append(file, _("File"));
    MenuBar->Append(view, _("View"));
    MenuBar->Append(help, _("Help"));
    SetMenuBar(MenuBar);
}

void cWndMain::CreateToolbar()
{
    // The wxTB_TEXT flag is added before Realize so that tool labels appear if the bar is ever
    // shown; it starts hidden.
    FrameToolBar = CreateToolBar();
    FrameToolBar->SetWindowStyleFlag(FrameToolBar->GetWindowStyleFlag() | wxTB_TEXT);
    FrameToolBar->Realize();
    FrameToolBar->Hide();
}

void cWndMain::StartUp()
{
    // Without a plugin, the module part of the title is empty.
    const std::string name = g_PatPlugin ? g_PatPlugin->GetName() : std::string();
    SetTitle(_("Bellyprint [Module ") + FromUtf8(name) + "]");
    // The compare view is added first and shown first; the order of Views only decides which view
    // GetView finds first for a name.
    AddView(new cCompView(this));
    AddView(new cDBView(this));
    AddView(new cSingleView(this));
    SetView("CompView");
}

void cWndMain::AddView(cView* view)
{
    Views.push_back(view);
    // A view destroyed before the frame must not be used afterwards.
    view->Bind(wxEVT_DESTROY, &cWndMain::ForgetView, this);
}

void cWndMain::ForgetView(wxWindowDestroyEvent& event)
{
    // Skip lets the toolkit's own destroy handling continue.
    event.Skip();
    for (auto it = Views.begin(); it != Views.end(); ++it) {
        if (*it == event.GetEventObject()) {
            if (CurrentView == *it) {
                CurrentView = nullptr;
                // The sizer lets go of the dying view without deleting it.
                ViewSizer->Clear(false);
            }
            // erase invalidates the iterator, hence the immediate return.
            Views.erase(it);
            return;
        }
    }
}

// Returns false and leaves the current view in place when that view already has this name or
// refuses to release. An unknown name throws from GetView.
bool cWndMain::SetView(const std::string& name)
{
    if (CurrentView) {
        if (CurrentView->GetName() == name)
            return false;
        if (!CurrentView->ReleaseCurrent())
            return false;
        CurrentView->Hide();
    }
    cView* view = GetView(name);
    CurrentView = view;
    view->BecomeCurrent();
    view->Show();
    // Clear(false) only detaches windows: the views remain children of the frame and are hidden,
    // not destroyed.
    ViewSizer->Clear(false);
    view->RegisterAtSizer(ViewSizer);
    Layout();
    return true;
}

cView* cWndMain::GetView(const std::string& name) const
{
    for (cView* view : Views) {
        if (view->GetName() == name)
            return view;
    }
    LogMessage("F1");
    throw std::runtime_error(ToUtf8(FormatTranslated("View %s does not exist!", FromUtf8(name))));
}

// With one part, the menu becomes a new top-level menu, and the returned item is an unowned
// wrapper whose GetMenu is null; RemoveMenu relies on that. Example "Tools/Export/CSV": the top
// menu "Tools" must exist, "Export" must be a submenu inside it, and "CSV" is appended there with
// menu as its submenu.
wxMenuItem* cWndMain::AddMenu(const std::string& path, wxMenu* menu)
{
    const std::vector<std::string> parts = Split(path, "/");
    // An empty path or one made only of slashes has no parts and throws.
    if (parts.empty())
        throw MenuError("F2", "WndMain: Menu %s command does not exist!", path);
    if (parts.size() == 1) {
        MenuBar->Append(menu, FromUtf8(parts[0]));
        return new wxMenuItem(nullptr, wxID_ANY, FromUtf8(parts[0]), wxEmptyString, wxITEM_NORMAL,
                              menu);
    }
    const int top = MenuBar->FindMenu(FromUtf8(parts[0]));
    if (top == wxNOT_FOUND)
        throw MenuError("F2", "WndMain: Menu %s command does not exist!", path);
    wxMenu* current = MenuBar->GetMenu(top);
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        wxMenuItem* found = nullptr;
        for (wxMenuItem* item : current->GetMenuItems()) {
            // Labels are compared without mnemonics or accelerators, and separators are skipped.
            if (!item->IsSeparator() && ToUtf8(item->GetItemLabelText()) == parts[i]) {
                found = item;
                break;
            }
        }
        if (!found)
            throw MenuError("F3", "WndMain: Menu %s command does not exist!", path);
        if (!found->GetSubMenu())
            throw MenuError("F4", "WndMain: Menu %s is no submenu!", path);
        current = found->GetSubMenu();
    }
    auto* item = new wxMenuItem(current, wxID_ANY, FromUtf8(parts.back()), wxEmptyString,
                                wxITEM_NORMAL, menu);
    current->Append(item);
    return item;
}

void cWndMain::RemoveMenu(wxMenuItem* item)
{
    if (!item)
        return;
    // The entry and its submenu are deleted here, so that nothing that a
    // plugin or view added outlives its removal.
    if (wxMenu* owner = item->GetMenu()) {
        owner->Remove(item);
        // Deleting a wxMenuItem also deletes its submenu.
        delete item;
        return;
    }
    // Top-level wrapper: it is found again by its label, and the bar's menu is removed only if it
    // is the very submenu this item carries.
    const int top = MenuBar->FindMenu(item->GetItemLabelText());
    if (top != wxNOT_FOUND && MenuBar->GetMenu(top) == item->GetSubMenu())
        MenuBar->Remove(static_cast<size_t>(top));
    else
        item->SetSubMenu(nullptr);  // still owned by the menu bar, or by nobody we know
    delete item;
}

// A view that refuses to release blocks closing only when the close can be vetoed; a forced close
// goes on.
void cWndMain::OnClose(wxCloseEvent& event)
{
    if (CurrentView && !CurrentView->ReleaseCurrent()) {
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    CurrentView = nullptr;
    // Views and CurrentView are emptied before DestroyChildren, so the ForgetView calls the
    // destroyed views trigger find nothing and leave the sizer alone.
    Views.clear();
    DestroyChildren();
    Destroy();
}

void cWndMain::OnQuit(wxCommandEvent&)
{
    // false allows the close handler to veto.
    Close(false);
}

void cWndMain::OnChangeView(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_VIEW_DATABASE: SetView("DBView"); break;
    case ID_VIEW_COMPARE: SetView("CompView"); break;
    case ID_VIEW_SINGLE: SetView("SingleView"); break;
    default: break;
    }
}

void cWndMain::OnMouseWheel(wxMouseEvent& event)
{
    std::puts("MW main");
    std::fflush(stdout);
    if (CurrentView)
        CurrentView->OnMouseWheel(event);
}

void cWndMain::OnOptions(wxCommandEvent&)
{
    cDlgOptions dialog(this);
    dialog.ShowModal();
}

void cWndMain::OnAbout(wxCommandEvent&)
{
    // The about dialog has a fixed size of 418×476.
    cDlgAbout dialog(this, wxID_ANY, "Info", wxDefaultPosition, wxSize(418, 476), wxDEFAULT_DIALOG_STYLE);
    dialog.ShowModal();
}

void cWndMain::OnHelp(wxCommandEvent& event)
{
    // Errors from resolving or opening the manual, or from the plugin's help, are shown in the
    // toolkit's error log instead of leaving the event handler.
    try {
        switch (event.GetId()) {
        case wxID_HELP:
            // A catalogue may name the manual of another language.
            wxDisplayFile(ResolveHelpFile("Help/en/bellyprint.pdf"));
            break;
        case ID_HELP_PATPLUGIN:
            if (g_PatPlugin)
                g_PatPlugin->DisplayHelp();
            break;
        default: break;
        }
    } catch (const std::exception& e) {
        wxLogError("%s", FromUtf8(e.what()));
    }
}

void cWndMain::OnChangeDatabase(wxCommandEvent&)
{
    // Without the workbench services, the command does nothing.
    if (IWorkbenchServices* services = WorkbenchServices())
        services->SelectNewIntDB();
}

void cWndMain::OnSelfCheck(wxCommandEvent&)
{
    // Declining the warning or cancelling the file dialog ends the command with nothing started.
    if (wxMessageBox(_("The automatic self check can last up to days, which is dependent on the number of "
                       "patterns. Do you really want to start the self check?"),
                     _("Caution!"), wxYES_NO | wxYES_DEFAULT | wxICON_WARNING, nullptr) != wxYES)
        return;
    // The save dialog starts in the current directory and asks before overwriting an existing
    // file; the chosen path is passed on as UTF-8.
    wxFileDialog chooser(this, _("Please choose a file to export the results!"), ".", wxEmptyString, "*.*",
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    if (IWorkbenchServices* services = WorkbenchServices())
        services->DoSelfCheck(ToUtf8(chooser.GetPath()));
}
