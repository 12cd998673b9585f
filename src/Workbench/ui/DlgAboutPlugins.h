#pragma once
// Lists every plugin object Workbench has loaded with its file name, name and
// version, and shows the details of the selected one. The texts are copied
// when the dialog is built; it keeps no reference to any plugin.

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxListCtrl;
class wxListEvent;
class wxStaticText;

class cDlgAboutPlugins : public wxDialog {
public:
    enum { ID_LIST = 1000 };

    struct sPIInfo {
        std::string Name;
        std::string FileName;
        std::string Version;
        std::string Description;
    };

    cDlgAboutPlugins(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);
    ~cDlgAboutPlugins() override;

    void FillList();
    void DisplayInfo(int index);
    void OnSelectionChange(wxListEvent& event);

    wxListCtrl* GetList() const { return List; }
    wxStaticText* GetNameValue() const { return NameValue; }
    wxStaticText* GetVersionValue() const { return VersionValue; }
    wxStaticText* GetDescriptionValue() const { return DescriptionValue; }

private:
    wxListCtrl* List = nullptr;
    wxStaticText* NameValue = nullptr;
    wxStaticText* VersionValue = nullptr;
    wxStaticText* DescriptionValue = nullptr;
    std::vector<sPIInfo> Records;

    wxDECLARE_EVENT_TABLE();
};
