/*
 * Owns one species module's data for the running program: the external database connector and its
 * library, the internal pattern database, the analysis plugins and the ranking used for
 * comparisons. The constructor binds the connector and connects it to the external database, then
 * opens the internal database. When the settings name no file, or name a drive-letter path, it
 * asks the user through dialogs. A failure in those steps ends what was bound and rethrows, while
 * an analysis plugin that fails to load is only logged. Later calls forward to the open database,
 * the connector or the ranking; the ranking is built on the first comparison.
 */
#include "ModuleData.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "App.h"
#include "DBConnector.h"
#include "DirectoryLock.h"
#include "IAnalysisPlugin.h"
#include "ILog.h"
#include "ISettings.h"
#include "PatPlugin.h"
#include "PluginBinding.h"
#include "ProgramFolder.h"
#include "RankingDialogs.h"
#include "Ranking.h"
#include "SelfCheck.h"
#include "Settings.h"
#include "StomachDB.h"
#include "TranslatedFormat.h"
#include "Globals.h"
#include "exceptions.h"

namespace fs = std::filesystem;

namespace {

std::string ToUtf8(const wxString& text) { return text.utf8_string(); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

// Dereferences the application's settings without a check; cModuleData is built only after
// LoadSettings.
ISettings& Settings() { return *g_App->GetSettings(); }
ILog* Log() { return g_App->GetLog(); }

void Message(const std::string& text)
{
    if (ILog* log = Log())
        log->Message(text, "");
}

void Journal(const std::string& text)
{
    if (ILog* log = Log())
        log->Journal(text);
}

// Throws a runtime_error carrying the translated text as UTF-8; callers above log it or show it.
[[noreturn]] void Fail(const wxString& text) { throw std::runtime_error(ToUtf8(text)); }

// Settings carried over from the original platform name Windows paths,
// which mean nothing here.
bool IsWindowsPath(const std::string& path)
{
    // "D:\\data\\x.db" and "c:/x" match; "/home/x" does not, and neither does "C:" alone, because
    // a separator must follow the colon.
    static const std::regex drive(R"(^[A-Za-z]:[\\/].*)");
    return std::regex_match(path, drive);
}

void InvalidDirectoryBox()
{
    wxMessageBox(_("You cannot store the database in the C:/Program Files folder. Please choose a "
                   "directory in your home directory."),
                 _("Invalid Directory"), wxOK | wxICON_ERROR);
}

}  // namespace

// True when the folder lies inside the program folder, or when its nearest existing ancestor
// cannot be both written and entered.
bool IsProtectedDatabaseFolder(const std::string& folder)
{
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists; errors go into ec instead of
    // throwing.
    const fs::path path = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const fs::path program = fs::weakly_canonical(ProgramFolder(), ec);
    // The folder is inside the installation when the whole program path is its prefix: with the
    // program at /opt/bp, /opt/bp/data matches, while /home/u/db differs at its first component.
    auto mismatch = std::mismatch(program.begin(), program.end(), path.begin(), path.end());
    if (mismatch.first == program.end())
        return true;  // inside the installation
    // The nearest existing folder must let us write.
    fs::path probe = path;
    // Walks up to the nearest existing ancestor, for example /home/u/new/sub to /home/u/new to
    // /home/u.
    while (!probe.empty() && !fs::exists(probe, ec))
        probe = probe.parent_path();
    // A path with no existing ancestor at all counts as protected.
    return probe.empty() || ::access(probe.c_str(), W_OK | X_OK) != 0;
}

cModuleData::cModuleData(const std::string& moduleSettingsName)
    : ModuleSettingsName(moduleSettingsName)
{
    // The connector must exist before the internal database, and each step can throw after
    // dialogs.
    try {
        LoadDBConnector();
        LoadStomachDB();
    } catch (...) {
        // End what was bound, so that the connector is gone before its library.
        StomachDB.reset();
        if (Connector)
            Connector->Shutdown();
        Connector = nullptr;
        ConnectorLibrary.reset();
        throw;
    }
    // Runs outside the try: plugin failures are logged one by one and never undo the databases.
    LoadPlugins();
}

cModuleData::~cModuleData()
{
    if (StomachDB) {
        // Save errors are logged instead of thrown, so the connector is still shut down after a
        // failed save.
        try {
            StomachDB->Save();
        } catch (const std::exception& e) {
            if (ILog* log = Log())
                log->Error(e.what(), "");
        }
    }
    Message("Cleaning DB Connector...");
    if (Connector) {
        try {
            Connector->Shutdown();
        } catch (const std::exception& e) {
            if (ILog* log = Log())
                log->Error(e.what(), "");
        }
        Connector = nullptr;
    }
    // The library goes only after its connector has been shut down and dropped.
    ConnectorLibrary.reset();
    Message("Cleaning DB Connector... done");
    AnalysisPlugins.clear();
    Ranking.reset();
    StomachDB.reset();
}

void cModuleData::LoadDBConnector()
{
    Message("Loading DB Connector...");
    // The connector's name comes from the module settings and also names its locale catalogue.
    const std::string name = Settings().GetOptionString(ModuleSettingsName, "DBConnector");
    g_App->LoadLocaleForModule(name);
    Connector = BindDBConnector(name, g_App, ConnectorLibrary);
    // A null result from binding fails start-up.
    if (!Connector)
        Fail(_("ModuleData: Passed DBConnector is invalid!"));
    Message("DB Connector DLL loaded and constructed");
    // Connector is already set here, so GetDatabaseFileName can put the connector's name and
    // default extension into its dialog.
    Connector->Connect(GetDatabaseFileName(), cDBConnector::DBTYPE_MSACCESS);
    Connector->CheckDatabaseFormat();
    Message("Done Loading DB Connector.");
}

std::string cModuleData::GetDatabaseFileName() const
{
    // A drive-letter path of older settings means nothing here: the user is
    // asked, as for a missing one.
    if (const auto configured = ExternalDatabaseFile(Settings(), ModuleSettingsName);
        configured && !IsWindowsPath(*configured))
        return *configured;
    const std::string connector = Connector ? Connector->GetName() : std::string();
    Message("F8");
    Message(ToUtf8(FormatTranslated("Please choose your database file! DBConnector: %s",
                                    FromUtf8(connector))));
    wxMessageBox(_("The following dialog asks you to select a file where the contents\nof the external "
                   "database should be saved. Please choose a file which is appropriate to\nyour "
                   "database module."),
                 wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    const std::string extension = Connector ? Connector->getDefaultExtension() : std::string();
    const wxString chosen = wxFileSelector(
        wxString::Format("Please choose your database file! DBConnector: %s", FromUtf8(connector)),
        wxEmptyString, wxEmptyString, FromUtf8(extension), wxEmptyString, wxFD_SAVE);
    // Cancelling the file dialog gives an empty name and fails the load.
    if (chosen.empty())
        Fail(_("No database file was specified!"));
    const std::string file = ToUtf8(chosen);
    // A protected folder is refused at once, with a box and a throw, without asking again.
    if (IsProtectedDatabaseFolder(fs::path(file).parent_path().string())) {
        InvalidDirectoryBox();
        Fail(_("Invalid database directory chosen"));
    }
    // The chosen file is written to the module settings.
    Settings().SetOption(ModuleSettingsName, "Database/File", file);
    return file;
}

void cModuleData::LoadStomachDB()
{
    std::string path = Settings().GetOptionString(ModuleSettingsName, "Datafile", "");
    // A drive-letter data file path is dropped, so the user chooses a new location.
    if (IsWindowsPath(path))
        path.clear();
    if (path.empty()) {
        path = GetNewIntDBLocation();
        // An empty result means the user cancelled one of the dialogs.
        if (path.empty())
            Fail(_("ModuleData: Given file path in invalid"));
    }
    // The path is written back even when it came from the settings unchanged.
    Settings().SetOption(ModuleSettingsName, "Datafile", path);
    try {
        Message("Loading StomachDB ...");
        StomachDB = createStomachDB(path);
        Message("Loading StomachDB finished.");
        Journal("Loaded StomachDB from " + path);
        Message("F9");
        Journal("StomachDB has " + std::to_string(StomachDB->GetNumAnimals()) + " animals saved");
    } catch (const bp::file_lock_error& e) {
        if (ILog* log = Log())
            log->Error("Loading StomachDB failed due to non-exclusive lock.", "");
        Message("F10");
        // The lock file's path is the reason text after its first character, and the folder named
        // to the user is that file's parent.
        const std::string locked = e.reason().substr(1);
        const std::string folder = fs::path(locked).parent_path().string();
        const wxString text = FormatTranslated(
            "Could not acquire a lock for the database in %s. Check if no other instance of "
            "Bellyprint uses this database and delete the file %s manually otherwise.",
            FromUtf8(folder), FromUtf8(locked));
        Journal("Error to acquire exclusive lock for StomachDB in " + path);
        Fail(text);
    }
}

std::unique_ptr<cStomachDB> cModuleData::createStomachDB(std::string path)
{
    // ExclusiveLock defaults to 1; any non-zero value asks the database for an exclusive lock.
    const int exclusive = Settings().GetOptionInt(ModuleSettingsName, "ExclusiveLock", 1);
    return std::make_unique<cStomachDB>(path, Log(), true, false, exclusive != 0, this, g_PatPlugin);
}

// Yes: a new database in an empty folder the user picks. No: an existing .db file. Cancel, or any
// cancelled dialog, gives an empty string.
std::string cModuleData::GetNewIntDBLocation()
{
    const int answer = wxMessageBox(
        _("You have chosen to create a new or select an existing internal database (Or this is the "
          "first start of the species module). Do you want to create a new internal database (Yes) "
          "or load an already existing database (No)?"),
        _("Create new or select existing database?"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxYES) {
        for (;;) {
            wxDirDialog chooser(g_App->GetWndMain(),
                                _("Please choose the directory where you want to store pattern "
                                  "data for the current species!"));
            if (chooser.ShowModal() != wxID_OK)
                return std::string();
            const wxString folder = chooser.GetPath();
            // The result is "<folder>/<module>.db", for example /home/u/newts/Newt.db for the
            // module "Newt" and the folder /home/u/newts.
            const std::string candidate =
                ToUtf8(wxFileName(folder, FromUtf8(ModuleSettingsName + ".db")).GetFullPath());
            if (IsProtectedDatabaseFolder(ToUtf8(folder))) {
                InvalidDirectoryBox();
                // A protected or non-empty folder brings the directory dialog up again, until the
                // user picks one or cancels.
                continue;
            }
            wxDir dir(folder);
            // A folder that cannot be opened is accepted as empty.
            if (dir.IsOpened() && (dir.HasFiles() || dir.HasSubDirs())) {
                wxMessageBox(_("The chosen directory is not empty. You must select an empty directory "
                               "to create a new internal database!"),
                             _("Directory not empty!"), wxOK | wxICON_ERROR);
                continue;
            }
            return candidate;
        }
    }
    if (answer == wxNO) {
        wxFileDialog chooser(
            nullptr,
            _("Please choose the filename of the internal database you would like to load. Be sure "
              "to select a database of the appropriate species (Species module can be seen in the "
              "title of the main window)."),
            wxEmptyString, wxEmptyString, _("Bellyprint internal databases *.db|*.db"),
            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK)
            return std::string();
        return ToUtf8(chooser.GetPath());
    }
    return std::string();
}

void cModuleData::SelectNewIntDB()
{
    const int answer = wxMessageBox(
        _("It is not recommended to have more than one internal database per species because of the "
          "possibility of mixing up several databases. Do you really want to change or create a new "
          "internal database?"),
        _("Multiple databases not recommended"), wxYES_NO | wxICON_EXCLAMATION | wxCENTRE);
    if (answer != wxYES)
        return;
    const std::string path = GetNewIntDBLocation();
    if (path.empty()) {
        wxMessageBox(_("Operation cancelled"), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    // Only the setting changes; the open database stays in use until the program restarts, which
    // is why it now asks to exit.
    Settings().SetOption(ModuleSettingsName, "Datafile", path);
    wxMessageBox(_("Changes take effect after restarting Bellyprint. Programm will now close."),
                 wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    g_App->MustExit(true);
}

void cModuleData::LoadPlugins()
{
    std::string value;
    try {
        // When the option cannot be read, no analysis plugins are loaded.
        value = Settings().GetOptionString(g_App->GetSettings()->GetModuleSettingsFileName(),
                                           "AnalyzePlugins");
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& name : SplitPluginList(value))
        LoadPlugin(name);
}

void cModuleData::LoadPlugin(const std::string& name)
{
    // Any failure for one plugin is logged, and the other plugins still load.
    try {
        const std::string path = PluginFolderPath(name);
        g_App->LoadLocaleForModule(name);
        auto library = std::make_shared<cPluginLibrary>(path);
        if (!library->IsLoaded()) {
            Message("F11");
            Fail(FormatTranslated("Could not load Plugin %s", FromUtf8(path)));
        }
        auto factory = reinterpret_cast<GetPluginFunc>(library->GetSymbol("GetPlugin"));
        if (!factory) {
            Message("F12");
            Fail(FormatTranslated("Plugin %s is invalid", FromUtf8(path)));
        }
        IAnalysisPlugin* plugin = factory(g_App);
        if (!plugin) {
            Message("F13");
            Fail(FormatTranslated("Plugin %s is invalid", FromUtf8(path)));
        }
        library->KeepForever();  // analysis plugins live until the process ends
        // Each entry pairs the plugin with the library it came from.
        AnalysisPlugins.emplace_back(plugin, std::move(library));
    } catch (const std::exception& e) {
        if (ILog* log = Log())
            log->Error(e.what(), "");
    }
}

void cModuleData::AddAnalysisPlugin(IAnalysisPlugin* plugin)
{
    // An entry added here has no library attached.
    AnalysisPlugins.emplace_back(plugin, nullptr);
}

void cModuleData::ExecuteAnalyzePlugins(cStomachPattern& pattern, const cImage& image,
                                        const std::string& fileName)
{
    for (auto& entry : AnalysisPlugins) {
        // An error from one plugin is shown in a box, and the remaining plugins still run.
        try {
            entry.first->Execute(pattern, image, fileName);
        } catch (const std::exception& e) {
            wxMessageBox(FromUtf8(e.what()), _("Error in Plugin!"), wxOK | wxICON_ERROR);
        }
    }
}

std::vector<IPlugin*> cModuleData::GetLoadedPlugins() const
{
    std::vector<IPlugin*> plugins;
    // Order: the pattern plugin, the connector, then the analysis plugins as they were added.
    plugins.push_back(g_PatPlugin);
    plugins.push_back(Connector);
    for (const auto& entry : AnalysisPlugins)
        plugins.push_back(entry.first);
    return plugins;
}

bool cModuleData::AskYesNo(const std::string& caption, const std::string& text)
{
    return wxMessageBox(FromUtf8(text), FromUtf8(caption), wxYES_NO | wxICON_QUESTION) == wxYES;
}

void cModuleData::ShowWarning(const std::string& caption, const std::string& text)
{
    wxMessageBox(FromUtf8(text), FromUtf8(caption), wxOK | wxICON_WARNING, g_App->GetWndMain());
}

bool cModuleData::AddToExternalDB(const cStomachPattern& pattern, std::string& lastError)
{
    if (!Connector) {
        lastError = "No database connector";
        return false;
    }
    const bool added = Connector->AddToDB(pattern);
    // lastError is set only on failure.
    if (!added)
        lastError = Connector->LastError();
    return added;
}

cStomachDB& cModuleData::OpenStomachDB() const
{
    // Each database call below goes through this and throws when no database is open.
    if (!StomachDB)
        throw std::runtime_error(ToUtf8(_("No pattern database is open!")));
    return *StomachDB;
}

std::string cModuleData::AddNewAnimal(const sAnimalData::Pattern& record)
{
    return OpenStomachDB().AddNewAnimal(record);
}

void cModuleData::AddPatternToAnimal(std::uint32_t animalID, const sAnimalData::Pattern& record)
{
    OpenStomachDB().AddPatternToAnimal(animalID, record);
}

std::string cModuleData::GetAnimalName(std::uint32_t animalID)
{
    return OpenStomachDB().GetAnimalName(animalID);
}

int cModuleData::CanBeAnalyzed(const std::string& picture)
{
    // Gives 0 when there is no connector.
    return Connector ? Connector->CanBeAnalyzed(picture) : 0;
}

sShownAnimal cModuleData::LoadAnimal(std::uint32_t id)
{
    const sAnimalData animal = OpenStomachDB().LoadAnimal(id);
    sShownAnimal shown;
    shown.ID = animal.ID;
    shown.Name = animal.Name;
    for (const auto& pattern : animal.patterns)
        shown.patterns.push_back(sShownPattern{pattern.Filename, pattern.pattern, pattern.image});
    return shown;
}

void cModuleData::FreeAnimal(std::uint32_t id)
{
    // Does nothing when no database is open.
    if (StomachDB)
        StomachDB->FreeAnimal(id);
}

std::vector<PatternID> cModuleData::GetMostSimiliar(const cStomachPattern* pattern, unsigned count)
{
    // The ranking is built on the first call and then kept; OpenStomachDB throws if no database is
    // open.
    if (!Ranking)
        Ranking = std::make_unique<cRanking>(OpenStomachDB(), *g_PatPlugin, Log());
    // NumCompareThreads is read from the global settings, with -1 when it is unset.
    const int threads =
        Settings().GetOptionInt(Settings().GetGlobalSettingsFile(), "NumCompareThreads", -1);
    // A null pattern throws only when the database has animals; with an empty database it gives an
    // empty result.
    if (!pattern && StomachDB->GetNumAnimals() > 0)
        throw std::runtime_error(ToUtf8(_("There was no picture loaded!")));
    if (!pattern)
        return {};
    // The cache budget is applied before each ranking, so a changed setting takes effect on the
    // next comparison.
    ApplyComparisonCacheBudget();
    return RankWithProgress(*Ranking, *pattern, count, threads, g_App->GetWndMain(),
                            StomachDB->GetNumAnimals());
}

const std::vector<PatternID>& cModuleData::GetLastResult() const
{
    static const std::vector<PatternID> none;
    return Ranking ? Ranking->GetLastResult() : none;
}

int cModuleData::GetNumComparisons() const
{
    return Ranking ? Ranking->GetNumComparisons() : 0;
}

void cModuleData::ApplyComparisonCacheBudget()
{
    // A default of 2 GB holds about a million newt patterns and leaves a
    // 24 GB machine most of its memory; 0 keeps nothing.
    const int mb = Settings().GetOptionInt(Settings().GetGlobalSettingsFile(), "ComparisonCacheMB",
                                           static_cast<int>(cStomachDB::kDefaultComparisonCacheBytes >> 20));
    // Megabytes become bytes, and negative values are clamped to 0: 512 gives 536870912 bytes, and
    // -5 gives 0.
    OpenStomachDB().SetComparisonCacheBudget(static_cast<std::size_t>(std::max(mb, 0)) << 20);
}

void cModuleData::DoSelfCheck(const std::string& file)
{
    // The self-check uses the same cache budget as ranking, and it throws through OpenStomachDB
    // when no database is open.
    ApplyComparisonCacheBudget();
    cSelfCheck check(OpenStomachDB(), *g_PatPlugin, Log());
    RunSelfCheckWithDialogs(check, file, g_App->GetWndMain(), Log());
}
