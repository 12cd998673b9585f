#include "DlgOptions.h"

#include <exception>
#include <string>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "PatPluginSupport.h"
#include "IAnalysisPlugin.h"
#include "IPlugin.h"
#include "TranslatedFormat.h"
#include "WorkbenchServices.h"
#include "optGeneral.h"
#include "optPanel.h"
#include "wxDlgShowHelp.h"

wxBEGIN_EVENT_TABLE(cDlgOptions, wxDialog)
    EVT_TREE_SEL_CHANGED(cDlgOptions::ID_TREE, cDlgOptions::OnSelChanged)
    EVT_BUTTON(wxID_OK, cDlgOptions::OnOK)
    EVT_BUTTON(wxID_HELP, cDlgOptions::OnHelp)
wxEND_EVENT_TABLE()

cDlgOptions::cDlgOptions(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Options"), wxDefaultPosition, wxSize(800, 600),
               wxDEFAULT_DIALOG_STYLE)
{
    SetupUI();
    FillTree();
}

void cDlgOptions::SetupUI()
{
    Centre(wxBOTH);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* main = new wxBoxSizer(wxHORIZONTAL);
    OptionTree = new wxTreeCtrl(this, ID_TREE, wxDefaultPosition, wxSize(160, -1),
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    main->Add(OptionTree, 0, wxEXPAND | wxALL, 5);
    PanelArea = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxHSCROLL | wxVSCROLL);
    PanelSizer = new wxBoxSizer(wxHORIZONTAL);
    PanelArea->SetSizer(PanelSizer);
    main->Add(PanelArea, 1, wxEXPAND | wxALL, 5);
    top->Add(main, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, _("Help")), 0, wxALL, 5);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);

    SetSizer(top);
    Layout();
}

void cDlgOptions::FillTree()
{
    const wxTreeItemId root = OptionTree->AddRoot(_("Options"), -1, -1, new OptTreeData(nullptr));
    const wxTreeItemId general = OptionTree->AppendItem(root, _("General"));
    const wxTreeItemId database = OptionTree->AppendItem(root, _("Database"));
    const wxTreeItemId plugins = OptionTree->AppendItem(root, _("Plugins"), -1, -1,
                                                        new OptTreeData(nullptr));

    Panels.push_back(new optGeneral(PanelArea));
    IWorkbenchServices* services = WorkbenchServices();
    Panels.push_back(services ? services->GetConnectorOptionPanel(PanelArea) : nullptr);
    OptionTree->SetItemData(general, new OptTreeData(Panels[0]));
    OptionTree->SetItemData(database, new OptTreeData(Panels[1]));

    if (!services)
        return;
    for (IPlugin* plugin : services->GetLoadedPlugins()) {
        auto* analysis = dynamic_cast<IAnalysisPlugin*>(plugin);
        if (!analysis)
            continue;
        if (optPanel* panel = analysis->GetOptionPanel(PanelArea)) {
            Panels.push_back(panel);
            OptionTree->AppendItem(plugins, wxString::FromUTF8(analysis->GetName()), -1, -1,
                                   new OptTreeData(panel));
        }
    }
}

void cDlgOptions::ShowPanel(optPanel* panel)
{
    if (panel != CurrentPanel) {
        PanelSizer->Clear(false);
        if (panel)
            PanelSizer->Add(panel, 1, wxEXPAND);
    }
    if (CurrentPanel)
        CurrentPanel->Hide();
    if (panel)
        panel->Show();
    CurrentPanel = panel;
    PanelArea->Layout();
}

void cDlgOptions::SelectPanel(optPanel* panel)
{
    // Depth first over the two levels of the tree.
    std::vector<wxTreeItemId> pending{OptionTree->GetRootItem()};
    while (!pending.empty()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        auto* data = dynamic_cast<OptTreeData*>(OptionTree->GetItemData(item));
        if (data && data->Panel == panel && item != OptionTree->GetRootItem()) {
            OptionTree->SelectItem(item);
            break;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = OptionTree->GetFirstChild(item, cookie); c.IsOk();
             c = OptionTree->GetNextChild(item, cookie))
            pending.push_back(c);
    }
    ShowPanel(panel);
}

void cDlgOptions::OnSelChanged(wxTreeEvent&)
{
    const wxTreeItemId item = OptionTree->GetSelection();
    if (!item.IsOk())
        return;
    auto* data = dynamic_cast<OptTreeData*>(OptionTree->GetItemData(item));
    if (!data)
        return;
    ShowPanel(data->Panel);
}

void cDlgOptions::OnOK(wxCommandEvent&)
{
    for (optPanel* panel : Panels) {
        if (!panel)
            continue;
        try {
            if (!panel->SaveSettings()) {
                // The page that refused is brought into view, so the user
                // sees what to correct.
                SelectPanel(panel);
                return;
            }
        } catch (const std::exception& e) {
            wxMessageBox(FormatTranslated("While saving the settings the following error occured:\n %s",
                                          wxString::FromUTF8(e.what())),
                         wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
            return;
        }
    }
    EndDialog(wxID_OK);
}

void cDlgOptions::OnHelp(wxCommandEvent&)
{
    wxDlgShowHelp help(this, _("Options dialog"), _("Short help for options dialog"), wxString(),
                       wxString::FromUTF8(ResolveHelpFile("Help/Bellyprint Manual.pdf")));
    help.SetHelpText(
        _("The options dialog lets you edit the configuration of Bellyprint.\n"
          "Click on the items in the tree view on the left side to select the component you want to configure.\n"
          "Exit the dialog with OK to take all changes or click Cancel to discard them.")
            .utf8_string());
    help.ShowModal();
}
