#pragma once
// Lineup's main window: one picture of the folder's list, large, with its
// file data beside it, and the commands to choose a picture, step through
// the list and hand the current picture to Workbench.

#include <string>
#include <vector>

#include <wx/frame.h>

class wxStaticText;
class wxToolBar;
class wxZoomedPicWidget;

namespace lineup {

class luWndMain : public wxFrame {
public:
    enum { ID_NEWPIC = 1000, ID_NEXTPIC = 1001, ID_PREVPIC = 1002, ID_ANALYZE = 1100, ID_ANALYZE_LAST = 1110 };

    luWndMain(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style);

    // The analyse tool shows the current profile.
    void UpdateToolBar();
    // Builds the list of path's folder unless it is the current one, and shows
    // path (or the list's first picture). Failures are logged and shown.
    void LoadPicture(const std::string& path);
    // Shows the picture at index; the index and the profile's last picture
    // move only once it has loaded. Throws when it cannot be loaded.
    void DisplayPicture(int index);
    void DisplayInformation(int index);

    const std::vector<std::string>& GetPictures() const { return Pictures; }
    int GetCurrentIndex() const { return Current; }

private:
    void SetupUI();
    // DisplayPicture with its failure logged; false then.
    bool ShowPicture(int index);

    void OnNewPic(wxCommandEvent& event);
    void OnNextPic(wxCommandEvent& event);
    void OnPrevPic(wxCommandEvent& event);
    void OnAnalyze(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    std::vector<std::string> Pictures;
    int Current = -1;  // -1: no picture of a list shown
    wxToolBar* AnalyzeBar = nullptr;
    wxZoomedPicWidget* Picture = nullptr;
    wxStaticText* FileNameValue = nullptr;
    wxStaticText* PathValue = nullptr;
    wxStaticText* DateValue = nullptr;
    wxStaticText* TimeValue = nullptr;
};

}  // namespace lineup
