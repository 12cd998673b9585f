#pragma once
// The main window: menu bar, a hidden tool bar, the status bar and a client
// area that shows exactly one view at a time. Plugins reach it as IWndMain.

#include <string>
#include <vector>

#include <wx/frame.h>

#include "IWndMain.h"

class cView;
class wxGridSizer;
class wxMenuBar;
class wxToolBar;

// Command ids of the frame besides the toolkit's stock ids.
enum {
    ID_VIEW_DATABASE = 6000,
    ID_VIEW_COMPARE = 6001,
    ID_VIEW_SINGLE = 6002,
    ID_HELP_PATPLUGIN = 6009,
    ID_OPTIONS = 6010,
    ID_SELFCHECK = 6011,
    ID_CHANGE_DATABASE = 6012,
};

// The pieces of text between any of the delimiter characters; empty pieces
// are dropped.
std::vector<std::string> Split(const std::string& text, const std::string& delimiters);

class cWndMain : public wxFrame, public IWndMain {
public:
    explicit cWndMain(const std::string& title);
    ~cWndMain() override;

    // Makes the views; called once the pattern plugin and the module data exist.
    void StartUp();
    bool SetView(const std::string& name);
    cView* GetCurrentView() const { return CurrentView; }

    cView* GetView(const std::string& name) const override;
    wxMenuItem* AddMenu(const std::string& path, wxMenu* menu) override;
    void RemoveMenu(wxMenuItem* item) override;

private:
    void CreateMenu();
    void CreateToolbar();
    void AddView(cView* view);
    void ForgetView(wxWindowDestroyEvent& event);

    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnChangeView(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnChangeDatabase(wxCommandEvent& event);
    void OnSelfCheck(wxCommandEvent& event);

    wxMenuBar* MenuBar = nullptr;
    wxToolBar* FrameToolBar = nullptr;
    cView* CurrentView = nullptr;
    std::vector<cView*> Views;
    wxGridSizer* ViewSizer = nullptr;
};
