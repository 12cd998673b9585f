#pragma once
// The options dialog: a tree of option pages on the left (General, Database,
// one node per analysis plugin below Plugins), the selected page on the
// right. OK asks every page to store its values, in tree order; Cancel
// stores nothing. Built anew every time it is opened.

#include <vector>

#include <wx/dialog.h>
#include <wx/treebase.h>

class optPanel;
class wxBoxSizer;
class wxScrolledWindow;
class wxTreeCtrl;
class wxTreeEvent;

class cDlgOptions : public wxDialog {
public:
    enum { ID_TREE = 1000 };

    // The data of a tree node: the page shown for it, or none. Not owned.
    class OptTreeData : public wxTreeItemData {
    public:
        explicit OptTreeData(optPanel* panel) : Panel(panel) {}
        optPanel* Panel;
    };

    explicit cDlgOptions(wxWindow* parent);

    void SetupUI();
    void FillTree();

    void OnSelChanged(wxTreeEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxTreeCtrl* GetTree() const { return OptionTree; }
    const std::vector<optPanel*>& GetPanels() const { return Panels; }
    optPanel* GetCurrentPanel() const { return CurrentPanel; }

private:
    // When two pages would give one column of the external table after OK:
    // says so, brings the page that gives way into view and answers true.
    bool RefuseSharedColumn();
    // The tree node of the page, or an invalid id.
    wxTreeItemId ItemOf(optPanel* panel) const;
    // Puts the page (or nothing) into the panel area and shows it.
    void ShowPanel(optPanel* panel);
    // Selects the page's node and shows the page.
    void SelectPanel(optPanel* panel);

    wxTreeCtrl* OptionTree = nullptr;
    wxScrolledWindow* PanelArea = nullptr;
    wxBoxSizer* PanelSizer = nullptr;
    std::vector<optPanel*> Panels;
    optPanel* CurrentPanel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
