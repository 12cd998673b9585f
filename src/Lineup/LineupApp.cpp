/*
 * The application's start-up sets the locale and translator, opens the log with a sink to the main
 * frame, loads settings and profiles, creates the main frame, and takes a profile from the command
 * line or a choice dialog. It then loads that profile's connector and queues the command that
 * opens a picture. A std::exception anywhere in this sequence is logged and makes OnInit return
 * false. The order matters: g_App and Log exist before the steps that use them, and the profile is
 * set before LoadDBPlugin reads its module file. OnExit saves the current profile and releases the
 * settings and the sorter.
 */
#include "LineupApp.h"

#include <iostream>
#include <stdexcept>

#include <wx/choicdlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "DBConnector.h"
#include "Log.h"
#include "PluginLibrary.h"
#include "Settings.h"
#include "Sorters.h"
#include "TranslatedFormat.h"
#include "Translation.h"
#include "WndMain.h"

namespace lineup {

luApp* g_App = nullptr;

namespace {

const char* const kProduct = "Bellyprint";

std::string ToUtf8(const wxString& text) { return text.utf8_string(); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

// Messages go to the frame's status bar while the event loop runs, errors to
// the toolkit's error box.
class WindowSink : public ILogSink {
public:
    void ShowStatus(const std::string& text) override
    {
        // Status text is shown only while the event loop runs, and only if the main window is a
        // frame; before that, messages are dropped.
        if (g_App && wxTheApp->IsMainLoopRunning())
            if (auto* frame = dynamic_cast<wxFrame*>(g_App->GetWndMain()))
                frame->SetStatusText(FromUtf8(text));
    }
    // Passed as an argument to "%s", so a percent sign in the text is never read as a format.
    void ShowError(const std::string& text) override { wxLogError("%s", FromUtf8(text)); }
};

}  // namespace

luApp::luApp() = default;

luApp::~luApp() = default;

ISettings* luApp::GetSettings() { return Settings.get(); }

wxWindow* luApp::GetWndMain() { return MainFrame; }

std::string luApp::GetCmnDataDir()
{
    return ToUtf8(wxStandardPaths::Get().GetUserDataDir()) + "/CmnData/";
}

void luApp::LoadLocaleForModule(const std::string& name) { ::LoadLocaleForModule(&Locale, name); }

bool luApp::OnInit()
{
    std::cout << "start" << std::endl;
    try {
        SetAppName(kProduct);
        InitProgramLocale(Locale, GetCmnDataDir(), {"wxstd", "common", "Lineup"});
        // Texts translated for the bp library go through CheckedTranslation and are returned as
        // UTF-8.
        bp::SetTextTranslator([](const char* source) { return ToUtf8(CheckedTranslation(source)); });
        auto log = std::make_unique<cLog>(GetCmnDataDir() + "../Lineup.log");
        log->SetSink(std::make_shared<WindowSink>());
        // The log leaves the unique_ptr only after its sink is set, so an exception before this
        // line still frees it.
        Log = log.release();
        // g_App is set before anything that reads it, such as the window sink and the dialogs.
        g_App = this;
        wxInitAllImageHandlers();
        CopyDefaultSettingFiles("defaultxml", GetCmnDataDir());
        LoadSettings();

        MainFrame = new luWndMain(nullptr, wxID_ANY, "Bellyprint Betrachter", wxDefaultPosition,
                                  wxSize(589, 587), wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL);
        SetTopWindow(MainFrame);

        // argc 2 means one argument after the program name: the module settings file of the
        // profile.
        if (argc == 2) {
            // Byte for byte: another letter case is another profile.
            if (!SetProfile(ToUtf8(argv[1])))
                return false;
        } else if (!ChooseProfile()) {
            return false;
        }
        MainFrame->UpdateToolBar();
        LoadDBPlugin();
        wxCommandEvent open(wxEVT_MENU, luWndMain::ID_NEWPIC);
        // Queued, so the picture is opened once the event loop runs, after OnInit has returned
        // true.
        MainFrame->GetEventHandler()->AddPendingEvent(open);
        return true;
    } catch (const std::exception& e) {
        if (Log)
            Log->Error(e.what(), "");
        else
            wxLogError("%s", FromUtf8(e.what()));
        // No event loop runs when start-up fails, so pending log messages are shown now, before
        // the program ends.
        wxLog::FlushActive();
        return false;
    }
}

void luApp::LoadSettings()
{
    if (Log)
        Log->Message("Load Settings", "");
    Profiles = loadProfiles();
    // The exception takes OnInit to its catch, and the program does not start.
    if (Profiles.empty())
        throw std::runtime_error(ToUtf8(_("Could find a valid profile in Lineup.xml!")));
}

std::vector<luProfile> luApp::loadProfiles()
{
    Settings = std::make_unique<cSettings>(GetCmnDataDir(), "", kProduct);
    Settings->SetLog(Log);
    // Lineup only reads the global and module settings: what Workbench writes
    // into them while Lineup runs must stay.
    Settings->WriteBackOnly({});
    Manager = std::make_unique<ProfileManager>(GetCmnDataDir(), Log);
    return Manager->loadProfiles();
}

bool luApp::SetProfile(const std::string& moduleFile)
{
    Log->Message("Should Set Profile " + moduleFile, "");
    // The first profile whose module file matches is taken; with no match, false makes OnInit end
    // the program.
    for (const luProfile& p : Profiles) {
        if (p.ModuleFile != moduleFile)
            continue;
        Profile = p;
        Log->Message("Have set Profile " + Profile.ModuleFile, "");
        // SortBy 1 sorts by name; any other value sorts by date, with the cache file Filetimes.txt
        // in the common data folder.
        if (Profile.SortBy == 1)
            Sorter = std::make_unique<luSortByName>();
        else
            Sorter = std::make_unique<luSortByDate>(GetCmnDataDir() + "Filetimes.txt", Log);
        return true;
    }
    return false;
}

bool luApp::ChooseProfile()
{
    Log->Message("Choose Profile", "");
    wxArrayString lines;
    for (const luProfile& p : Profiles)
        lines.Add(wxString::Format("%s (%s)", FromUtf8(p.Name), FromUtf8(p.ModuleFile)));
    wxSingleChoiceDialog dialog(nullptr, _("Please choose your profile!"), _("Choose profile"), lines);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // at throws std::out_of_range for an index outside Profiles, and OnInit catches it like any
    // other start-up error.
    return SetProfile(Profiles.at(static_cast<std::size_t>(dialog.GetSelection())).ModuleFile);
}

void luApp::LoadDBPlugin()
{
    Settings->SetModuleSettingsFileName(Profile.ModuleFile);
    const std::string name = Settings->GetOptionString(Profile.ModuleFile, "DBConnector");
    LoadLocaleForModule(name);
    std::unique_ptr<cPluginLibrary> library;
    Connector = BindDBConnector(name, this, library);
    if (!Connector)
        throw std::runtime_error(ToUtf8(FormatTranslated("%s is not a valid DBConnector!", FromUtf8(name))));
    // The connector's code lives in the library, so the library stays loaded for as long as the
    // connector exists.
    library->KeepForever();
    // "USECOMMON" means the global table, as in Workbench.
    const auto file = ExternalDatabaseFile(*Settings, Profile.ModuleFile);
    if (!file)
        throw std::runtime_error(ToUtf8(FormatTranslated(
            "The module settings %s use the common database (USECOMMON), but the global settings name "
            "no database file (Database/File)!",
            FromUtf8(Profile.ModuleFile))));
    // The connector opens the database file it was given, and CheckDatabaseFormat then runs on
    // that connection.
    Connector->Connect(*file, cDBConnector::DBTYPE_MSACCESS);
    Connector->CheckDatabaseFormat();
}

int luApp::OnExit()
{
    if (Manager) {
        // Manager exists only if the profiles were loaded; otherwise nothing is saved.
        Manager->saveProfile(Profile);
        Manager->writeProfiles();
    }
    Settings.reset();
    Sorter.reset();  // the date sorter writes its cache file
    return 0;
}

}  // namespace lineup
