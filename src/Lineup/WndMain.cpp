/*
 * Builds and runs the main frame: a menu, a tool row, the zoomed picture, and a box with the
 * picture's file name, folder, date and time. LoadPicture builds the list of a folder's pictures
 * that the connector accepts, sorted by the application's sorter. DisplayPicture shows one entry
 * and keeps Current and the profile's LastFile in step with what is shown. The step commands move
 * Current through Pictures, and the analyse tool, whose label UpdateToolBar takes from the current
 * profile, starts an outside program with the shown picture. Handlers catch errors and log them
 * instead of passing them to the toolkit.
 */
#include "WndMain.h"

#include <algorithm>
#include <stdexcept>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "DBConnector.h"
#include "DlgAbout.h"
#include "DlgChoosePic.h"
#include "HelpFile.h"
#include "ILog.h"
#include "Image.h"
#include "LineupApp.h"
#include "ModuleNames.h"
#include "PictureFiles.h"
#include "ProgramBitmap.h"
#include "Sorters.h"
#include "TranslatedFormat.h"
#include "wxDisplayFile.h"
#include "wxZoomedPicWidget.h"

namespace lineup {

namespace {

// All strings outside the toolkit are UTF-8; these two convert at its boundary.
std::string ToUtf8(const wxString& text) { return text.utf8_string(); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

void LogError(const std::string& text)
{
    // Without an application or its log, the error goes to the toolkit's own log instead.
    if (ILog* log = g_App ? g_App->GetLog() : nullptr)
        log->Error(text, "");
    else
        wxLogError("%s", FromUtf8(text));
}

wxToolBar* MakeToolBar(wxWindow* parent, long style = 0)
{
    auto* bar = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER | style);
    // All icons are 24 by 24, the same size as the blank bitmap UpdateToolBar gives the analyse
    // tool.
    bar->SetToolBitmapSize(wxSize(24, 24));
    return bar;
}

// Starts the program without a shell and without waiting for it.
void StartProgram(const std::vector<std::string>& args)
{
    // The pointers point into args, which must outlive this call and hold at least the program's
    // path.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The array form of wxExecute needs the list to end in nullptr.
    argv.push_back(nullptr);
    // With wxEXEC_ASYNC, a result of 0 or less means the process did not start.
    if (wxExecute(argv.data(), wxEXEC_ASYNC) <= 0)
        LogError(ToUtf8(FormatTranslated("%s could not be started!", FromUtf8(args.front()))));
}

}  // namespace

luWndMain::luWndMain(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    SetupUI();
    Show();
    // Presented at once: held back until the window manager reports its
    // decoration, the toolkit would first show the frame at a placeholder
    // size below the menu bar's width (a GTK critical on standard error).
    Raise();
}

void luWndMain::SetupUI()
{
    SetBackgroundColour(*wxWHITE);
    CreateStatusBar(1);

    auto* file = new wxMenu;
    file->Append(ID_NEWPIC, _("Load picture..."));
    file->Append(ID_NEXTPIC, _("Next picture"));
    file->Append(ID_PREVPIC, _("Previous picture"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, _("Exit"), _("Quit this program"));
    auto* help = new wxMenu;
    help->Append(wxID_HELP, _("Manual"));
    help->Append(wxID_ABOUT, _("About..."), _("Show about dialog"));
    auto* menu = new wxMenuBar;
    menu->Append(file, _("&File"));
    menu->Append(help, _("&Help"));
    SetMenuBar(menu);

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL);
    panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    // The 20 by 37 spacer sets the row's height and gives a left margin.
    tools->Add(20, 37);
    wxToolBar* open = MakeToolBar(panel);
    open->AddTool(ID_NEWPIC, _("Open"), LoadProgramBitmap("bitmaps/lnup_open.bmp"), _("Load new picture"));
    open->Realize();
    tools->Add(open, 0, wxALIGN_CENTER_VERTICAL);
    // The stretch spacers share the free width, so the step buttons sit between the open button
    // and the analyse bar.
    tools->AddStretchSpacer();
    wxToolBar* steps = MakeToolBar(panel);
    steps->AddTool(ID_PREVPIC, "tool", LoadProgramBitmap("bitmaps/lnup_prev.bmp"));
    steps->AddTool(ID_NEXTPIC, "tool", LoadProgramBitmap("bitmaps/lnup_next.bmp"));
    steps->Realize();
    tools->Add(steps, 0, wxALIGN_CENTER_VERTICAL);
    tools->AddStretchSpacer();
    AnalyzeBar = MakeToolBar(panel, wxTB_TEXT | wxTB_NOICONS | wxTB_HORZ_LAYOUT);
    AnalyzeBar->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    // Called before the frame has a sizer; UpdateToolBar checks GetSizer for that case.
    UpdateToolBar();
    tools->Add(AnalyzeBar, 0, wxALIGN_CENTER_VERTICAL);
    tools->Add(50, 0);
    tools->AddStretchSpacer();
    panel->SetSizer(tools);

    Picture = new wxZoomedPicWidget(this);
    auto* info = new wxStaticBoxSizer(wxVERTICAL, this, _("Information"));
    // Two columns, label and value; only the value column grows. Its 300 pixel minimum matches the
    // Wrap width in DisplayInformation.
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->SetMinSize(300, -1);
    auto row = [&](const wxString& label, wxStaticText*& value) {
        // Created as children of the static box, as the contents of a wxStaticBoxSizer must be.
        grid->Add(new wxStaticText(info->GetStaticBox(), wxID_ANY, label), 0, wxALL, 5);
        value = new wxStaticText(info->GetStaticBox(), wxID_ANY, wxEmptyString);
        grid->Add(value, 1, wxALL | wxEXPAND, 5);
    };
    row(_("Filename"), FileNameValue);
    row(_("Path"), PathValue);
    row(_("Date"), DateValue);
    row(_("Time"), TimeValue);
    info->Add(grid, 0, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(Picture, 1, wxEXPAND | wxALL, 5);
    body->Add(info, 0, wxEXPAND | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    column->Add(panel, 0, wxEXPAND);
    column->Add(body, 1, wxEXPAND);
    SetSizer(column);
    SetMinSize(wxSize(500, 250));
    Layout();

    Bind(wxEVT_MENU, &luWndMain::OnNewPic, this, ID_NEWPIC);
    Bind(wxEVT_MENU, &luWndMain::OnNextPic, this, ID_NEXTPIC);
    Bind(wxEVT_MENU, &luWndMain::OnPrevPic, this, ID_PREVPIC);
    // One handler serves the whole id range from ID_ANALYZE to ID_ANALYZE_LAST.
    Bind(wxEVT_MENU, &luWndMain::OnAnalyze, this, ID_ANALYZE, ID_ANALYZE_LAST);
    Bind(wxEVT_MENU, &luWndMain::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &luWndMain::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &luWndMain::OnExit, this, wxID_EXIT);
}

void luWndMain::UpdateToolBar()
{
    if (!AnalyzeBar)
        return;
    // Without the application there is no profile, and the bar stays empty.
    const luProfile* profile = g_App ? &g_App->GetProfile() : nullptr;
    // Re-added rather than relabelled: a realised tool keeps its first label.
    // Until there is a label there is no tool (GTK cannot size an empty one).
    AnalyzeBar->ClearTools();
    if (profile && !profile->ShowAs.empty()) {
        // The bar shows text only, but a tool needs a bitmap, so it gets a fully transparent 24 by
        // 24 one. The tooltip is the profile's Name.
        wxImage blank(24, 24);
        blank.SetAlpha();
        std::fill_n(blank.GetAlpha(), 24 * 24, 0);
        AnalyzeBar->AddTool(ID_ANALYZE, FromUtf8(profile->ShowAs), wxBitmap(blank), FromUtf8(profile->Name));
    }
    AnalyzeBar->Realize();
    // The bar's size follows its label: the row it sits in is laid out anew.
    AnalyzeBar->InvalidateBestSize();
    AnalyzeBar->GetParent()->Layout();
    if (GetSizer())
        Layout();
}

void luWndMain::LoadPicture(const std::string& path)
{
    try {
        const std::string folder = FolderOf(path);
        // The list is rebuilt only when path lies in another folder than the list's first entry;
        // within the same folder only the shown index changes.
        if (Pictures.empty() || FolderOf(Pictures.front()) != folder) {
            // Until the new list is complete there is none: a failure below
            // leaves no stale entries or index behind.
            Pictures.clear();
            Current = -1;
            // The folder is listed once just to size the dialog. The range stays at least 1 for a
            // folder with no photographs.
            const int total = static_cast<int>(ListPhotographs(folder).size());
            wxProgressDialog progress(_("Process runs..."), _("Searching Database..."), std::max(total, 1), this,
                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                          wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
            cDBConnector* connector = g_App->GetConnector();
            // Without a connector every photograph is accepted; with one, only those for which
            // CanBeAnalyzed returns 0. Each progress step is clamped to the total the listing
            // reports.
            std::vector<std::string> list = AcceptedPhotographs(
                folder, [&](const std::string& picture) { return !connector || connector->CanBeAnalyzed(picture) == 0; },
                [&](int done, int all) { progress.Update(std::min(done, std::max(all, 1))); });
            // The profile gives only the direction; the sorter the application returns, by name or
            // by date, decides the key.
            if (luSortFiles* sorter = g_App->GetSorter())
                sorter->Sort(list, g_App->GetProfile().SortType);
            // On an empty result Pictures stays cleared and Current stays -1, so both step
            // commands report the end of the list.
            if (list.empty()) {
                progress.Hide();
                wxMessageBox(_("In this directory is no picture that can be analyzed!"), _("No picture available!"),
                             wxOK | wxICON_INFORMATION);
                return;
            }
            Pictures = std::move(list);
        }
        // A path that is not in the list, such as a picture the connector refused, shows the first
        // picture instead.
        const auto it = std::find(Pictures.begin(), Pictures.end(), path);
        DisplayPicture(it == Pictures.end() ? 0 : static_cast<int>(it - Pictures.begin()));
    } catch (const std::exception& e) {
        // After a failed rebuild, Pictures may remain empty.
        LogError(e.what());
    }
}

void luWndMain::DisplayPicture(int index)
{
    // at() throws for an index outside the list, and the image is loaded before any state changes,
    // so a failure leaves Current, LastFile and the title as they were.
    const std::string& path = Pictures.at(static_cast<std::size_t>(index));
    const cImage image(path);  // throws before anything changes
    Picture->SetPicture(image, true);
    Picture->Refresh();
    Current = index;
    g_App->GetProfile().LastFile = path;
    // The title counts from 1: the first of twelve pictures shows 1 and 12.
    SetTitle(FormatTranslated("Bellyprint Betrachter   -   Datei %s (%d von %d)",
                              wxFileName(FromUtf8(path)).GetFullName(), index + 1, static_cast<int>(Pictures.size())));
    DisplayInformation(index);
}

void luWndMain::DisplayInformation(int index)
{
    const wxFileName file(FromUtf8(Pictures.at(static_cast<std::size_t>(index))));
    FileNameValue->SetLabel(file.GetFullName());
    PathValue->SetLabel(file.GetPath(wxPATH_GET_VOLUME));
    // Long folder paths wrap at the grid's minimum width.
    PathValue->Wrap(300);
    wxDateTime modified;
    {
        // Suppresses the toolkit's error report when the file's time cannot be read, for example
        // after the file was deleted; date and time then stay blank.
        wxLogNull quiet;
        modified = file.GetModificationTime();
    }
    // %x and %X are the locale's forms for date and time.
    DateValue->SetLabel(modified.IsValid() ? modified.Format("%x") : wxString());
    TimeValue->SetLabel(modified.IsValid() ? modified.Format("%X") : wxString());
    Layout();
}

bool luWndMain::ShowPicture(int index)
{
    try {
        DisplayPicture(index);
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

void luWndMain::OnNewPic(wxCommandEvent&)
{
    luDlgChoosePic dialog(this);
    if (dialog.ShowModal() == wxID_OK && !dialog.GetChosenPath().empty())
        LoadPicture(dialog.GetChosenPath());
}

void luWndMain::OnNextPic(wxCommandEvent&)
{
    // From -1, as after a failed first display, Next goes to index 0.
    if (Current + 1 < static_cast<int>(Pictures.size()))
        ShowPicture(Current + 1);
    else
        wxMessageBox(_("Reached end of directory!"), wxMessageBoxCaptionStr, wxOK);
}

void luWndMain::OnPrevPic(wxCommandEvent&)
{
    // At index 0, or with nothing shown, the user is told that the start is reached.
    if (Current < 1)
        wxMessageBox(_("Reached begin of diretory!"), wxMessageBoxCaptionStr, wxOK);
    else
        ShowPicture(std::min(Current - 1, static_cast<int>(Pictures.size()) - 1));
}

void luWndMain::OnAnalyze(wxCommandEvent&)
{
    if (Current < 0 || Current >= static_cast<int>(Pictures.size()))
        return;  // no picture shown
    const std::string path = Pictures[static_cast<std::size_t>(Current)];
    try {
        cDBConnector* connector = g_App->GetConnector();
        // Asked again at click time, because the picture's state may have changed since the list
        // was built. A refusal is shown to the user, not logged.
        if (connector && connector->CanBeAnalyzed(path) != 0) {
            wxMessageBox(_("This picture cannot be analyzed anymore!"), _("Action not possible!"),
                         wxOK | wxICON_EXCLAMATION);
            return;
        }
        // A missing program or a failing argument build throws into the catch below; a start that
        // fails is logged by StartProgram.
        StartProgram(WorkbenchArguments(FindModuleInPath("Workbench.exe"), g_App->GetProfile(), path));
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

void luWndMain::OnHelp(wxCommandEvent&)
{
    try {
        // The help path is translated, so each language can have its own manual. Errors go
        // straight to the toolkit's log.
        wxDisplayFile(ResolveHelpFile(ToUtf8(_("Help/Lineup Manual.pdf"))));
    } catch (const std::exception& e) {
        wxLogError("%s", FromUtf8(e.what()));
    }
}

void luWndMain::OnAbout(wxCommandEvent&)
{
    luDlgAbout dialog(this);
    dialog.ShowModal();
}

// Close(false) sends a close event that handlers may veto.
void luWndMain::OnExit(wxCommandEvent&) { Close(false); }

}  // namespace lineup
