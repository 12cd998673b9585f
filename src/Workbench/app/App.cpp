/*
 * Runs Workbench's start-up, idle-time batch loading and shut-down on the wxWidgets application
 * object. OnInit builds everything in a fixed order: locale and translator, log behind the
 * single-instance guard, default setting files, instance check, command line, settings, main
 * frame, pattern plugin, module data, general plugins and the optional Python API, and then starts
 * the frame and each plugin. Any exception during that shows two message boxes and makes OnInit
 * return false. When an image file was given, OnIdle loads it once into the comparison view, and
 * that view's PictureSaved signal then asks for a vetoable close through MustExit.
 */
#include "App.h"

#include <filesystem>
#include <stdexcept>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "CompView.h"
#include "DBConnector.h"
#include "DBViewLogic.h"
#include "StomachDB.h"
#include "WorkbenchServices.h"
#include "Globals.h"
#include "IGeneralPlugin.h"
#include "Log.h"
#include "ModuleData.h"
#include "PatPlugin.h"
#include "PluginBinding.h"
#include "PythonEmbed.h"
#include "ProgramFolder.h"
#include "Revision.h"
#include "Settings.h"
#include "TranslatedFormat.h"
#include "Translation.h"
#include "WndMain.h"

// Null until OnInit has loaded the locale; GetCmnDataDir and WindowSink test it before they touch
// the log or the frame.
cApp* g_App = nullptr;

wxIMPLEMENT_APP(cApp);

namespace {

const char* const kProduct = "Bellyprint";

// Toolkit strings are converted to and from UTF-8 std::string at every boundary with the rest of
// the program.
std::string ToUtf8(const wxString& text) { return text.utf8_string(); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

// The frame's commands and dialogs reach the running program through this.
class AppServices : public IWorkbenchServices {
public:
    // Each call is forwarded to g_App when it is made, so these services work only once OnInit has
    // set g_App.
    std::vector<IPlugin*> GetLoadedPlugins() override { return g_App->GetLoadedPlugins(); }
    optPanel* GetConnectorOptionPanel(wxWindow* parent) override
    {
        cModuleData* data = g_App->GetModuleData();
        // Yields null when there is no module data or no connector yet.
        return data && data->GetConnector() ? data->GetConnector()->GetOptionPanel(parent) : nullptr;
    }
    std::string GetDatabaseFile() override
    {
        cModuleData* data = g_App->GetModuleData();
        // An empty string means no pattern database is open.
        return data && data->GetStomachDB() ? data->GetStomachDB()->GetFileName() : std::string();
    }
    void SelectNewIntDB() override
    {
        if (cModuleData* data = g_App->GetModuleData())
            data->SelectNewIntDB();
    }
    void DoSelfCheck(const std::string& file) override
    {
        if (cModuleData* data = g_App->GetModuleData())
            data->DoSelfCheck(file);
    }
};

// LoadModule registers this object's address with SetWorkbenchServices; it lives as long as the
// program.
AppServices g_Services;

// What the log shows beside its file: messages in the main frame's status
// bar while the event loop runs, errors in the toolkit's error box.
class WindowSink : public ILogSink {
public:
    void ShowStatus(const std::string& text) override
    {
        // Before the main loop runs, or once the weak frame reference is empty, no status text is
        // set.
        if (g_App && g_App->GetMainFrame() && wxTheApp->IsMainLoopRunning())
            g_App->GetMainFrame()->SetStatusText(FromUtf8(text));
    }
    // wxLogError hands the text to the toolkit's active log target, which shows it in the error
    // box.
    void ShowError(const std::string& text) override { wxLogError("%s", FromUtf8(text)); }
};

// The path is parsed in native format; for a directory with a trailing separator, such as the
// default one, GetFullPath keeps that separator.
std::string NormalisedPath(const std::string& path)
{
    wxFileName name(FromUtf8(path), wxPATH_NATIVE);
    return ToUtf8(name.GetFullPath());
}

}  // namespace

cApp::cApp() = default;

cApp::~cApp()
{
    (void)PatPlugin.release();  // the plugin object is never destroyed by us
    if (Log)
        Log->Message("Destructing App object...", "");
    // Members go in reverse order: the module data (saving the pattern
    // database, ending the connector) before the plugin library, the
    // settings (written back) before the log.
    GeneralPlugins.clear();
    ModuleData.reset();
    PatPluginLibrary.reset();
    // The settings get the still-living log just before they are destroyed on the next line, so
    // their write-back can still report through it.
    if (auto* settings = dynamic_cast<cSettings*>(Settings.get()))
        settings->SetLog(Log.get());
    Settings.reset();
    // stackLogger holds the raw pointer set in StartLog, so it is cleared before the log it points
    // to is destroyed.
    stackLogger::SetLog(nullptr);
    // With an empty translator installed, nothing calls the lambda that depends on this object
    // after it is gone.
    bp::SetTextTranslator({});
    Log.reset();
}

wxWindow* cApp::GetWndMain() { return MainFrame; }

// The command-line override applies only once ParseCommandLine has run. Earlier callers in OnInit
// (locale, StartLog, CopyDefaultSettingFiles) therefore always get the user data directory plus
// "/CmnData/".
std::string cApp::GetCmnDataDir()
{
    // Logs only when both g_App and the log exist, because OnInit calls this before either is set.
    if (g_App && Log)
        Log->Message("F49", "");
    std::string dir = ToUtf8(wxStandardPaths::Get().GetUserDataDir()) + "/CmnData/";
    if (CommandLineRead && CommandLine.HasCmnDataDir())
        dir = CommandLine.GetCmnDataDir();
    return NormalisedPath(dir);
}

bool cApp::AskYesNo(const std::string& text, const std::string& title)
{
    // True only for Yes; closing the box counts as No.
    return wxMessageBox(FromUtf8(text), FromUtf8(title), wxYES_NO | wxICON_QUESTION) == wxYES;
}

void cApp::LoadLocaleForModule(const std::string& name)
{
    ::LoadLocaleForModule(&Locale, name);
}

bool cApp::OnInit()
{
    try {
        MustExitFlag = false;
        SetAppName(_(kProduct));
        // The locale comes first, so every later _() call and the translated product name are
        // already translated.
        InitProgramLocale(Locale, GetCmnDataDir(), {"workbench", "common", "wxstd"});
        bp::SetTextTranslator([](const char* source) { return ToUtf8(CheckedTranslation(source)); });
        // g_App is set only after the locale is loaded, so GetCmnDataDir skips logging during that
        // first call.
        g_App = this;
        // If another instance holds the guard, this leaves a silent log, and CheckInstances below
        // then throws.
        StartLog();
        Log->Message(std::string("Logging Started. ") + kProduct + " v" + bp::ProgramVersion(), "Main");
        Log->Journal("Workbench started");
        // The default setting files are copied before LoadSettings reads the settings directory.
        CopyDefaultSettingFiles(ProgramFolder() + "/defaultxml", GetCmnDataDir());
        CheckInstances();
        ParseCommandLine();
        LoadSettings();
        CreateGUI();

        Log->Message("Loading pattern plugins...", "");
        LoadPatternPlugin();
        Log->Message("Done Loading pattern plugins.", "");
        Log->Message("Loading module data...", "");
        LoadModule();
        Log->Message("Done loading module data.", "");
        Log->Message("Loading general plugins...", "");
        LoadGeneralPlugins();
        Log->Message("Done loading general plugins.", "");
        // The Python API starts only when the command line has the "with-python" option.
        if (CommandLine.HasOption("with-python")) {
            Log->Message("Initializing Python API...", "");
            InitPythonAPI();
            Log->Message("Done Initializing Python API.", "");
        }
        // "console": the program's standard streams are already its terminal's.
        Log->Message("Starting up main window...", "");
        MainFrame->StartUp();
        // The comparison view is found by name; if the frame has none, no module data is handed
        // over.
        if (auto* compare = dynamic_cast<cCompView*>(MainFrame->GetView("CompView")))
            compare->SetModuleData(ModuleData.get());
        Log->Message("Done starting up main window.", "");
        Log->Message("Starting up pattern plugin...", "");
        // g_PatPlugin was set by LoadPatternPlugin, so the pattern plugin starts after the frame
        // and before the general plugins.
        g_PatPlugin->Startup();
        Log->Message("Done starting up pattern plugin.", "");
        Log->Message("Starting up general plugins...", "");
        for (IGeneralPlugin* plugin : GeneralPlugins)
            plugin->Startup();
        Log->Message("Done starting up general plugins.", "");

        FirstPictureLoaded = false;
        // Batch mode: with an image file on the command line, a save in the comparison view can
        // end the program through OnPictureSaved.
        if (!PictureFile.empty()) {
            auto* compare = dynamic_cast<cCompView*>(MainFrame->GetView("CompView"));
            if (!compare)
                throw std::runtime_error(ToUtf8(_("App: Error while loading first picture!")));
            compare->PictureSaved.connect(
                [this](const std::string& picture, const std::string& animal) {
                    OnPictureSaved(picture, animal);
                });
        }
        // The idle handler is bound last, so the first picture is loaded only after the main loop
        // has started.
        Bind(wxEVT_IDLE, &cApp::OnIdle, this);
        return true;
    } catch (const std::exception& e) {
        wxMessageBox(FromUtf8(e.what()), _("Unhandled Exception!"), wxOK | wxICON_ERROR);
        wxMessageBox(_("Errors have  occured, the program will be closed!"), _("Starting not possible"),
                     wxOK | wxCENTRE);
        // The frame is destroyed so that returning false leaves no top-level window and the
        // program ends without a main loop.
        if (MainFrame) {
            MainFrame->Destroy();
            MainFrame = nullptr;
        }
        return false;
    }
}

void cApp::StartLog()
{
    // The guard is asked before the log is made: a refused second instance
    // must leave the running instance's log as it is.
    const std::string cmnDir = GetCmnDataDir();
    // The error-code overload keeps a failed directory creation from throwing here.
    std::error_code ec;
    std::filesystem::create_directories(cmnDir, ec);
    InstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    // The guard's lock is named after the product and kept in the common data directory.
    InstanceGuarded = InstanceChecker->Create(_(kProduct), FromUtf8(cmnDir));
    if (InstanceGuarded && InstanceChecker->IsAnotherRunning()) {
        // A silent log replaces the real one, and stackLogger is never pointed at it.
        Log = std::make_unique<cSilentLog>();
        return;
    }
    // The log file sits one level above the common data directory, for example
    // "<dir>/CmnData/../Bellyprint.log".
    auto log = std::make_unique<cLog>(cmnDir + "../" + kProduct + ".log");
    log->SetSink(std::make_shared<WindowSink>());
    stackLogger::SetLog(log.get());
    Log = std::move(log);
}

void cApp::CheckInstances()
{
    // Throws when the guard could not be created, and when another instance is running.
    if (!InstanceChecker || !InstanceGuarded)
        throw std::runtime_error(ToUtf8(_("Error while registering the running instance")));
    if (InstanceChecker->IsAnotherRunning())
        throw std::runtime_error(ToUtf8(
            _("Only one running instance of Bellyprint is allowed\nIf the problem persists, try to "
              "close Workbench.exe with the task manager or restart your pc.")));
}

void cApp::ParseCommandLine()
{
    // Arguments stay UTF-8 here, so paths outside ASCII are found.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(ToUtf8(argv[i]));
    // Each pointer points into a string of args, so they stay valid while args lives, which covers
    // the Create call.
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    CommandLine.Create(static_cast<int>(pointers.size()), pointers.data());
    // From here on, GetCmnDataDir honours a directory given on the command line.
    CommandLineRead = true;
    // The -s settings file is required; without it start-up fails through OnInit's catch.
    if (!CommandLine.HasSettingsFile())
        throw std::runtime_error(
            ToUtf8(_("A option file must be passed on the command line with the -s option!")));
    ModuleSettingsName = CommandLine.GetSettingsFile();
    PictureFile = CommandLine.HasImageFile() ? CommandLine.GetImageFile() : std::string();
}

void cApp::LoadSettings()
{
    auto settings = std::make_unique<cSettings>(GetCmnDataDir(), ModuleSettingsName,
                                                ToUtf8(_(kProduct)));
    settings->SetLog(Log.get());
    Settings = std::move(settings);
}

void cApp::CreateGUI()
{
    Log->Message("F51", "");
    // Titled with the product and the module name, for example "Bellyprint - Newt" for the module
    // "Newt".
    MainFrame = new cWndMain(std::string(kProduct) + " - " + ModuleSettingsName);
    SetTopWindow(MainFrame);
}

void cApp::LoadPatternPlugin()
{
    // BindPatternPlugin fills PatPluginLibrary through its reference parameter; the plugin is held
    // both here and in g_PatPlugin.
    cPatPlugin* plugin = BindPatternPlugin(*Settings, this, Log.get(), &Locale, PatPluginLibrary);
    PatPlugin.reset(plugin);
    g_PatPlugin = plugin;
}

void cApp::LoadModule()
{
    // The cModuleData constructor can open dialogs and throw, which OnInit's catch reports.
    ModuleData = std::make_unique<cModuleData>(ModuleSettingsName);
    SetWorkbenchServices(&g_Services);
    // The database and single views browse the module's databases.
    SetModuleDatabaseSource([this] {
        return ModuleData ? sModuleDatabase{ModuleData->GetStomachDB(), ModuleData->GetConnector()}
                          : sModuleDatabase{};
    });
}

void cApp::InitPythonAPI() { ::InitPythonAPI(this); }

void cApp::LoadGeneralPlugins()
{
    GeneralPlugins = BindGeneralPlugins(*Settings, this, Log.get(), &Locale);
}

std::vector<IPlugin*> cApp::GetLoadedPlugins() const
{
    std::vector<IPlugin*> plugins;
    if (ModuleData)
        plugins = ModuleData->GetLoadedPlugins();
    plugins.insert(plugins.end(), GeneralPlugins.begin(), GeneralPlugins.end());
    return plugins;
}

void cApp::OnIdle(wxIdleEvent& event)
{
    // Skipped so that other idle handlers still run.
    event.Skip();
    if (PictureFile.empty() || FirstPictureLoaded || MustExitFlag || !MainFrame)
        return;
    // The flag is set before loading, so a throw from LoadPicture does not make every later idle
    // event try again.
    FirstPictureLoaded = true;
    auto* view = dynamic_cast<cCompView*>(MainFrame->GetView("CompView"));
    if (!view)
        throw std::runtime_error(ToUtf8(_("App: An error occured while loading the first picture!")));
    view->LoadPicture(PictureFile);
}

void cApp::OnPictureSaved(const std::string& picture, const std::string& animal)
{
    // Saves are ignored unless batch mode is on and its first picture has been loaded.
    if (PictureFile.empty() || !FirstPictureLoaded)
        return;
    Log->Message("F50", "");
    Log->Journal("Exiting automatically after image " + picture + " was loaded and saved as " + animal);
    MustExit(true);
}

void cApp::MustExit(bool exit)
{
    MustExitFlag = exit;
    // Passing false only clears the flag.
    if (!exit || !MainFrame)
        return;
    // wxYield lets pending events run before the close is queued.
    wxYield();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, MainFrame->GetId());
    close.SetEventObject(MainFrame);
    // The close is vetoable and only queued, so the frame may still refuse it.
    close.SetCanVeto(true);
    MainFrame->GetEventHandler()->AddPendingEvent(close);
}

bool cApp::OnExceptionInMainLoop()
{
    // An error that escaped an event handler is shown and the program goes on.
    try {
        // Rethrowing the exception in flight lets the handlers below tell std::exception from any
        // other type.
        throw;
    } catch (const std::exception& e) {
        if (Log)
            Log->Error(e.what(), "");
    } catch (...) {
        if (Log)
            Log->Error("Unknown error", "");
    }
    return true;
}

int cApp::OnExit()
{
    (void)PatPlugin.release();
    if (Log) {
        Log->Journal("Exiting Workbench");
        // A separator line of 35 '=' characters ends this run's journal.
        Log->Journal(std::string(35, '='));
    }
    return 0;
}
