/*
 * Builds the options dialog from a fixed General page, the connector's Database page and one page
 * per analysis plugin that offers one, kept in Panels in that order, so index 0 is General and
 * index 1 is Database even when the connector offers no page. Tree nodes carry pointers into
 * Panels, and selecting a node hands its page to ShowPanel, which swaps it into the one-page
 * PanelSizer inside the scrolled area. OK first checks all column pages together for names that
 * would collide, then asks each page to store, stopping at the first refusal or exception with the
 * dialog left open.
 */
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
#include "optColumns.h"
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
    // SetupUI must run first: FillTree parents the pages on PanelArea and hangs nodes on
    // OptionTree, both made there.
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
    // Holds at most one page at a time; ShowPanel clears it before adding the next.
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
    // The hidden root and the Plugins node carry data with no page, so selecting Plugins empties
    // the panel area; ItemOf skips the root for that reason.
    const wxTreeItemId root = OptionTree->AddRoot(_("Options"), -1, -1, new OptTreeData(nullptr));
    const wxTreeItemId general = OptionTree->AppendItem(root, _("General"));
    const wxTreeItemId database = OptionTree->AppendItem(root, _("Database"));
    const wxTreeItemId plugins = OptionTree->AppendItem(root, _("Plugins"), -1, -1,
                                                        new OptTreeData(nullptr));

    Panels.push_back(new optGeneral(PanelArea));
    IWorkbenchServices* services = WorkbenchServices();
    // Stored even when null, so the Database page keeps index 1, which RefuseSharedColumn relies
    // on.
    Panels.push_back(services ? services->GetConnectorOptionPanel(PanelArea) : nullptr);
    OptionTree->SetItemData(general, new OptTreeData(Panels[0]));
    OptionTree->SetItemData(database, new OptTreeData(Panels[1]));

    // Without services there are no plugins to ask; General still shows.
    if (!services)
        return;
    for (IPlugin* plugin : services->GetLoadedPlugins()) {
        auto* analysis = dynamic_cast<IAnalysisPlugin*>(plugin);
        if (!analysis)
            continue;
        // A plugin that offers no page gets no node under Plugins.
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
        // Clear(false) detaches the old page without destroying it; it stays a child of PanelArea
        // and can be shown again.
        PanelSizer->Clear(false);
        if (panel)
            PanelSizer->Add(panel, 1, wxEXPAND);
    }
    // Hidden even when the same page is asked for again, then shown right after, so that case ends
    // visible.
    if (CurrentPanel)
        CurrentPanel->Hide();
    if (panel)
        panel->Show();
    CurrentPanel = panel;
    // Lays out the scrolled area so the new page fills it.
    PanelArea->Layout();
}

wxTreeItemId cDlgOptions::ItemOf(optPanel* panel) const
{
    // Depth first over the two levels of the tree.
    std::vector<wxTreeItemId> pending{OptionTree->GetRootItem()};
    while (!pending.empty()) {
        // Popping from the back visits the last child first, so among nodes with the same page the
        // later one is found first; e.g. a search for no page finds Plugins before a Database node
        // whose page is null.
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        auto* data = dynamic_cast<OptTreeData*>(OptionTree->GetItemData(item));
        if (data && data->Panel == panel && item != OptionTree->GetRootItem())
            return item;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = OptionTree->GetFirstChild(item, cookie); c.IsOk();
             c = OptionTree->GetNextChild(item, cookie))
            pending.push_back(c);
    }
    return wxTreeItemId();
}

void cDlgOptions::SelectPanel(optPanel* panel)
{
    // When the page has no node the tree selection stays as it was, but the page is still shown.
    const wxTreeItemId item = ItemOf(panel);
    if (item.IsOk())
        OptionTree->SelectItem(item);
    ShowPanel(panel);
}

bool cDlgOptions::RefuseSharedColumn()
{
    // The connector's table decides which names reach one column.
    const auto* keys = Panels.size() > 1 ? dynamic_cast<const IKeyColumnPage*>(Panels[1]) : nullptr;
    // Without a key-column Database page, names collide only when they match exactly.
    auto same = [keys](const std::string& a, const std::string& b) { return keys ? keys->SameColumn(a, b) : a == b; };
    struct Use {
        size_t Page;
        std::string Column;
        bool Changed;
    };
    // As they would be after OK, so names swapped in one go do not collide.
    std::vector<Use> uses;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const auto* page = dynamic_cast<const IColumnPage*>(Panels[i]);
        if (!page)
            continue;
        // Empty names claim no column and are left out.
        for (const IColumnPage::ColumnUse& use : page->ColumnUses())
            if (!use.AfterOK.empty())
                uses.push_back({i, use.AfterOK, use.AfterOK != use.Stored});
    }
    for (size_t a = 0; a < uses.size(); ++a) {
        for (size_t b = a + 1; b < uses.size(); ++b) {
            // Only names from different pages are compared.
            if (uses[a].Page == uses[b].Page || !same(uses[a].Column, uses[b].Column))
                continue;
            // The page given a new name gives way; of two new or two old
            // names, the later page.
            const bool firstGivesWay = uses[a].Changed && !uses[b].Changed;
            const Use& refused = firstGivesWay ? uses[a] : uses[b];
            const Use& owner = firstGivesWay ? uses[b] : uses[a];
            // The Database page is named by its role rather than by its tree node text.
            const wxString ownerName = owner.Page == 1 ? _("the key columns of the external database")
                                                       : OptionTree->GetItemText(ItemOf(Panels[owner.Page]));
            SelectPanel(Panels[refused.Page]);
            wxMessageBox(FormatTranslated("The column name '%s' is already used by %s!",
                                          wxString::FromUTF8(refused.Column), ownerName),
                         _("Invalid entry"), wxOK | wxICON_ERROR, this);
            // Only the first collision is reported; the user corrects it and presses OK again.
            return true;
        }
    }
    return false;
}

void cDlgOptions::OnSelChanged(wxTreeEvent&)
{
    const wxTreeItemId item = OptionTree->GetSelection();
    if (!item.IsOk())
        return;
    // Every node made by FillTree carries data; a node without it leaves the shown page unchanged.
    auto* data = dynamic_cast<OptTreeData*>(OptionTree->GetItemData(item));
    if (!data)
        return;
    ShowPanel(data->Panel);
}

void cDlgOptions::OnOK(wxCommandEvent&)
{
    // Checked before any page stores, so a refusal loses nothing.
    if (RefuseSharedColumn())
        return;
    // Pages store in Panels order; if a later page refuses, the pages before it have already
    // stored.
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
            // The error text is shown and the dialog stays open for another try or Cancel.
            wxMessageBox(FormatTranslated("While saving the settings the following error occured:\n %s",
                                          wxString::FromUTF8(e.what())),
                         wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
            return;
        }
    }
    // Reached only when every page stored.
    EndDialog(wxID_OK);
}

void cDlgOptions::OnHelp(wxCommandEvent&)
{
    // The manual's resolved path comes back as UTF-8 and is converted for wx.
    wxDlgShowHelp help(this, _("Options dialog"), _("Short help for options dialog"), wxString(),
                       wxString::FromUTF8(ResolveHelpFile("Help/Bellyprint Manual.pdf")));
    help.SetHelpText(
        _("The options dialog lets you edit the configuration of Bellyprint.\n"
          "Click on the items in the tree view on the left side to select the component you want to configure.\n"
          "Exit the dialog with OK to take all changes or click Cancel to discard them.")
            .utf8_string());
    help.ShowModal();
}
