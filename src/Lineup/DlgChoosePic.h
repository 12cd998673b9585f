#pragma once
// The picture chooser: a new picture, or the last one the profile showed.

#include <string>

#include <wx/dialog.h>

class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace lineup {

class luDlgChoosePic : public wxDialog {
public:
    enum { ID_CHOOSE = 1000, ID_NEW = 1001, ID_LAST = 1002 };

    explicit luDlgChoosePic(wxWindow* parent);
    // After OK: an existing file.
    const std::string& GetChosenPath() const { return ChosenPath; }

private:
    void OnChooseDir(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxRadioButton* NewPicture = nullptr;
    wxTextCtrl* NewPath = nullptr;
    wxRadioButton* LastPicture = nullptr;
    wxStaticText* LastPath = nullptr;
    std::string LastFile;
    std::string ChosenPath;
};

}  // namespace lineup
