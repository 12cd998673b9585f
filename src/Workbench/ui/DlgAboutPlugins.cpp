/*
 * Shows the loaded plugins in a report list above a name, version and description grid, and keeps
 * the grid in step with the list's selection. The constructor lays out the controls and then calls
 * FillList. FillList copies each plugin's texts into Records and into a list row with the same
 * index. DisplayInfo and the selection handler look Records up by that row index, so the list and
 * Records must stay in the same order.
 */
#include "DlgAboutPlugins.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "IPlugin.h"
#include "WorkbenchServices.h"

wxBEGIN_EVENT_TABLE(cDlgAboutPlugins, wxDialog)
    EVT_LIST_ITEM_SELECTED(cDlgAboutPlugins::ID_LIST, cDlgAboutPlugins::OnSelectionChange)
wxEND_EVENT_TABLE()

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

cDlgAboutPlugins::cDlgAboutPlugins(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* root = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Loaded Plugins")), wxVERTICAL);
    // The list is a child of the static box, as wxStaticBoxSizer expects of its contents.
    List = new wxListCtrl(box->GetStaticBox(), ID_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    box->Add(List, 0, wxEXPAND | wxALL, 5);
    root->Add(box, 0, wxEXPAND | wxALL, 5);
    root->Add(0, 10, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    // Each call adds a label and a value text and hands the value control back through the
    // reference, so the three members are set before FillList writes to them.
    auto addRow = [&](const wxString& label, const wxString& value, wxStaticText*& valueControl) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 5);
        valueControl = new wxStaticText(this, wxID_ANY, value);
        grid->Add(valueControl, 0, wxALL, 5);
    };
    // These starting texts stay only when no plugin is listed; otherwise DisplayInfo(0) overwrites
    // them.
    addRow(_("Name"), "MyPlugin", NameValue);
    addRow(_("Version"), "v1.0", VersionValue);
    addRow(_("Description"), wxEmptyString, DescriptionValue);
    root->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    root->Add(buttons, 0, wxEXPAND);

    // The dialog keeps the caller's size; the content is laid out inside it.
    SetSizer(root);
    Layout();
    FillList();
}

cDlgAboutPlugins::~cDlgAboutPlugins() = default;

void cDlgAboutPlugins::FillList()
{
    // Single selection and horizontal rules are added to the report style here, before the columns
    // are inserted.
    List->SetWindowStyleFlag(wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
    List->InsertColumn(0, _("Filename"), wxLIST_FORMAT_LEFT, 150);
    List->InsertColumn(1, _("Name"), wxLIST_FORMAT_LEFT, 284);
    List->InsertColumn(2, _("Version"), wxLIST_FORMAT_LEFT, 50);

    std::vector<IPlugin*> plugins;
    if (IWorkbenchServices* services = WorkbenchServices())
        plugins = services->GetLoadedPlugins();
    for (IPlugin* plugin : plugins) {
        // A null entry gets neither a row nor a record, so row and record indices still match.
        if (!plugin)
            continue;
        sPIInfo info{plugin->GetName(), plugin->GetFileName(), plugin->GetVersion(),
                     plugin->GetDescription()};
        // The row is appended with a placeholder label, which column 0 then overwrites with the
        // file name. Rows are only appended, so this row's index equals the index that push_back
        // gives below.
        const long row = List->InsertItem(List->GetItemCount(), "dummy");
        List->SetItem(row, 0, FromUtf8(info.FileName));
        List->SetItem(row, 1, FromUtf8(info.Name));
        List->SetItem(row, 2, FromUtf8(info.Version));
        Records.push_back(std::move(info));
    }
    if (Records.empty())
        return;
    // DisplayInfo is called directly, so the first plugin's details show whether or not setting
    // the selection sends an event.
    List->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    DisplayInfo(0);
}

void cDlgAboutPlugins::DisplayInfo(int index)
{
    // Rejects indices outside Records, such as -1, that an event may carry.
    if (index < 0 || static_cast<size_t>(index) >= Records.size())
        return;
    const sPIInfo& info = Records[static_cast<size_t>(index)];
    NameValue->SetLabelText(FromUtf8(info.Name));
    VersionValue->SetLabelText(FromUtf8(info.Version));
    DescriptionValue->SetLabelText(FromUtf8(info.Description));
    // Wrap applies to the label as it stands, so it runs after the text is set. Layout then
    // resizes the grid for the new line count.
    DescriptionValue->Wrap(400);
    NameValue->Wrap(400);
    Layout();
}

void cDlgAboutPlugins::OnSelectionChange(wxListEvent& event)
{
    DisplayInfo(static_cast<int>(event.GetIndex()));
}
