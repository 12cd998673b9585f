// The options, about and loaded-plugins dialogs and the frame's commands that
// open them, under Xvfb. Modal dialogs and message boxes are answered through
// the toolkit's modal-dialog hook.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "DlgAbout.h"
#include "DlgAboutPlugins.h"
#include "DlgOptions.h"
#include "Globals.h"
#include "IAnalysisPlugin.h"
#include "IApp.h"
#include "ILog.h"
#include "Revision.h"
#include "Settings.h"
#include "TempFolder.h"
#include "WndMain.h"
#include "WorkbenchServices.h"
#include "gui_test_support.h"
#include "host_fakes.h"
#include "optColumns.h"
#include "optGeneral.h"
#include "wxDlgShowHelp.h"

namespace fs = std::filesystem;

namespace {

// The global settings file lies in the program's folder, the module's in the
// common data folder, which is named without its trailing separator.
class TestApp : public IApp {
public:
    ISettings* GetSettings() override { return Settings.get(); }
    wxWindow* GetWndMain() override { return nullptr; }
    // Returned without a trailing separator. The general page test expects the module file under
    // it as cmn/KM.xml.
    std::string GetCmnDataDir() override { return (Scratch.path() / "cmn").string(); }
    ILog* GetLog() override { return &Log; }

    // Writes a minimal global file in prog and a module file in cmn before building cSettings, so
    // the settings object has real files to report. Tests that do not call this get a null
    // GetSettings.
    void MakeSettings()
    {
        fs::create_directories(Scratch.path() / "prog");
        fs::create_directories(Scratch.path() / "cmn");
        std::ofstream(Scratch.path() / "prog" / "Bellyprint.xml") << "<Settings/>";
        std::ofstream(Scratch.path() / "cmn" / "KM.xml") << "<KM/>";
        Settings = std::make_unique<cSettings>(GetCmnDataDir(), "KM", "Bellyprint",
                                               (Scratch.path() / "prog").string());
    }

    // Declared before Settings, so Settings is destroyed first, while the folder it read from
    // still exists.
    testsupport::TempFolder Scratch{"dialogs"};
    std::unique_ptr<cSettings> Settings;
    RecordingLog Log;
};

TestApp* testApp() { return static_cast<TestApp*>(wxTheApp); }

// Every page's SaveSettings writes its name into one shared record.
std::vector<std::string> g_Saved;

// Sets how a fake page's SaveSettings responds: Store returns true, Refuse returns false, and
// Throw raises runtime_error("disk full").
enum class Answer { Store, Refuse, Throw };

// The columns a page names, as stored and as its fields show them, and
// whether its component matches names ignoring case (the connector's page).
struct FakeColumns {
    // Each entry is built as {shown, stored} by the column test's uses lambda.
    std::vector<IColumnPage::ColumnUse> Uses;
    bool IgnoreCase = false;
};

// Both an options page and a key-column page. It holds pointers into its owning fake, so a test
// can change the reply or the columns after the dialog has already built the page.
class FakePage : public optPanel, public IKeyColumnPage {
public:
    FakePage(wxWindow* parent, std::string name, Answer* answer, const FakeColumns* columns)
        : optPanel(parent), Name(std::move(name)), Reply(answer), Columns(columns)
    {
        // Pages start hidden; the options test checks that none is visible until its tree node is
        // selected.
        Hide();
    }
    bool SaveSettings() override
    {
        // The name is recorded before the reply is applied, so a refusing or throwing page still
        // appears in g_Saved. For example, if SizeTag refuses, g_Saved reads Connector, SizeTag.
        g_Saved.push_back(Name);
        if (*Reply == Answer::Throw)
            throw std::runtime_error("disk full");
        return *Reply == Answer::Store;
    }
    std::vector<ColumnUse> ColumnUses() const override { return Columns->Uses; }
    bool SameColumn(const std::string& a, const std::string& b) const override
    {
        // IsSameAs with false ignores case, so FOTO matches Foto only when IgnoreCase is set;
        // otherwise the strings must be byte-equal.
        return Columns->IgnoreCase ? wxString::FromUTF8(a).IsSameAs(wxString::FromUTF8(b), false) : a == b;
    }
    std::string Name;
    Answer* Reply;
    const FakeColumns* Columns;
};

class FakePlugin : public IPlugin {
public:
    FakePlugin(std::string name, std::string description = "")
        : Name(std::move(name)), Description(std::move(description)) {}
    std::string GetName() const override { return Name; }
    // The version comes from the name's length: NewtModule gives v10, Flatstore v9 and Extra v5,
    // as the loaded-plugins test expects.
    std::string GetVersion() const override { return "v" + std::to_string(Name.size()); }
    std::string GetDescription() const override { return Description; }
    std::string GetFileName() const override { return Name + ".dll"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    std::string Name;
    std::string Description;
};

class FakeAnalysis : public IAnalysisPlugin {
public:
    FakeAnalysis(std::string name, bool hasPage) : Name(std::move(name)), HasPage(hasPage) {}
    std::string GetName() const override { return Name; }
    std::string GetVersion() const override { return "v2"; }
    std::string GetDescription() const override { return "adds " + Name; }
    std::string GetFileName() const override { return Name + ".dll"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    void Execute(cStomachPattern&, const cImage&, std::string) override {}
    optPanel* GetOptionPanel(wxWindow* parent) override
    {
        // Only a plugin built with hasPage yields a page. PlaceTag yields none and so gets no node
        // in the options tree.
        return HasPage ? new FakePage(parent, Name, &Reply, &Columns) : nullptr;
    }
    std::string Name;
    bool HasPage;
    Answer Reply = Answer::Store;
    FakeColumns Columns;
};

class FakeServices : public IWorkbenchServices {
public:
    std::vector<IPlugin*> GetLoadedPlugins() override { return Plugins; }
    optPanel* GetConnectorOptionPanel(wxWindow* parent) override
    {
        // The connector page exists only when a test sets ConnectorHasPage; otherwise the options
        // dialog's connector panel slot is null.
        return ConnectorHasPage ? new FakePage(parent, "Connector", &ConnectorReply, &KeyColumns) : nullptr;
    }
    std::string GetDatabaseFile() override { return "data/KM.db"; }
    // These two record their calls, so the frame-command tests can count database changes and self
    // checks.
    void SelectNewIntDB() override { ++DatabaseChanges; }
    void DoSelfCheck(const std::string& file) override { SelfChecks.push_back(file); }

    std::vector<IPlugin*> Plugins;
    bool ConnectorHasPage = false;
    Answer ConnectorReply = Answer::Store;
    FakeColumns KeyColumns;
    int DatabaseChanges = 0;
    std::vector<std::string> SelfChecks;
};

// Runs one step inside each modal dialog as it is shown; message boxes are
// answered at once with the next answer (OK when none is left) and recorded.
class Driver : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog*)>;
    Driver() { Register(); }
    ~Driver() override { Unregister(); }

    // Steps are used in the order dialogs appear, one per dialog, including dialogs opened from
    // inside another dialog's step.
    void Then(Step step) { Steps.push_back(std::move(step)); }

    std::vector<int> BoxAnswers;
    std::vector<int> ChooserAnswers;
    std::vector<std::string> Boxes;  // caption, newline, message
    std::vector<std::string> Titles;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            Boxes.push_back(box->GetTitle().utf8_string() + "\n" + box->GetMessage().utf8_string());
            // BoxAnswers is walked by index; once it runs out, every further box gets OK.
            if (NextAnswer < BoxAnswers.size())
                return BoxAnswers[NextAnswer++];
            return wxID_OK;
        }
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // File choosers are recorded by their prompt and other dialogs by their title, so Titles
        // lists both kinds in the order shown.
        Titles.push_back((chooser ? chooser->GetMessage() : dialog->GetTitle()).utf8_string());
        // The native chooser runs no loop of ours: it is answered at once.
        if (chooser)
            return NextChooser < ChooserAnswers.size() ? ChooserAnswers[NextChooser++] : wxID_CANCEL;
        // A dialog with no step left fails the test and is cancelled at once, rather than entering
        // a modal loop that nothing would end.
        if (NextStep >= Steps.size()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        Step step = Steps[NextStep++];
        // The step is deferred with CallAfter so it runs inside the dialog's own modal loop, after
        // ShowModal has started. If the step leaves the dialog modal, the test fails and the
        // dialog is ended with Cancel so the test cannot hang.
        dialog->CallAfter([step, dialog]() {
            step(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << "dialog " << dialog->GetTitle() << " still open after its step";
                dialog->EndModal(wxID_CANCEL);
            }
        });
        // wxID_NONE lets the toolkit show the dialog normally and run its modal loop.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<Step> Steps;
    size_t NextStep = 0;
    size_t NextAnswer = 0;
    size_t NextChooser = 0;
};

class CaptureLog : public wxLog {
public:
    // Installs itself as the active log target for its lifetime and restores the previous target
    // on destruction. Only error-level records are kept.
    CaptureLog() : Previous(wxLog::SetActiveTarget(this)) {}
    ~CaptureLog() override { wxLog::SetActiveTarget(Previous); }
    std::vector<std::string> Errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            Errors.push_back(msg.utf8_string());
    }

private:
    wxLog* Previous;
};

// Looks up the id among the dialog's descendants and delivers a button event directly, as a real
// click would. A failing ASSERT returns only from click.
void click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Lists the labels of the direct children in tree order, using the cookie-based iteration the tree
// control requires.
std::vector<std::string> children(wxTreeCtrl* tree, wxTreeItemId parent)
{
    std::vector<std::string> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
        labels.push_back(tree->GetItemText(item).utf8_string());
    return labels;
}

// Returns the first direct child with exactly this label, or an invalid id when none matches;
// callers test IsOk before falling back to another parent.
wxTreeItemId child(wxTreeCtrl* tree, wxTreeItemId parent, const std::string& label)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
        if (tree->GetItemText(item).utf8_string() == label)
            return item;
    return wxTreeItemId();
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Saved.clear();
        // This order is the load order the tests expect in the options tree and the plugin list:
        // SizeTag before SexTag, with PlaceTag in the list but not in the tree.
        Services.Plugins = {&Pattern, &Connector, &Length, &Place, &Sex, &General};
        SetWorkbenchServices(&Services);
        Frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(1000, 800));
        Frame->Show();
    }
    void TearDown() override
    {
        // The services are unset before the frame is destroyed; ProcessIdle then carries out the
        // deferred deletion.
        SetWorkbenchServices(nullptr);
        Frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    FakePlugin Pattern{"NewtModule", "Kammmolch\nzweite Zeile"};
    FakePlugin Connector{"Flatstore"};
    FakeAnalysis Length{"SizeTag", true};
    FakeAnalysis Place{"PlaceTag", false};
    FakeAnalysis Sex{"SexTag", true};
    FakePlugin General{"Extra"};
    FakeServices Services;
    wxFrame* Frame = nullptr;
};

TEST_F(DialogsTest, OptionsTreeHoldsGeneralDatabaseAndThePluginPagesInLoadOrder)
{
    cDlgOptions dialog(Frame);
    EXPECT_EQ(dialog.GetSize(), wxSize(800, 600));
    EXPECT_EQ(dialog.GetTitle(), "Options");
    wxTreeCtrl* tree = dialog.GetTree();
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ(children(tree, root), (std::vector<std::string>{"General", "Database", "Plugins"}));
    const wxTreeItemId plugins = child(tree, root, "Plugins");
    // A plugin without a page gets no node; the others come in load order.
    EXPECT_EQ(children(tree, plugins), (std::vector<std::string>{"SizeTag", "SexTag"}));
    EXPECT_FALSE(tree->IsExpanded(plugins));
    // No page is selected (the toolkit's tree may mark its hidden root).
    EXPECT_TRUE(!tree->GetSelection().IsOk() || tree->GetSelection() == root);

    const auto& panels = dialog.GetPanels();
    // Panels are indexed as General, then connector, then one per plugin page in load order. The
    // Database and Plugins nodes have no panel of their own.
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_NE(dynamic_cast<optGeneral*>(panels[0]), nullptr);
    EXPECT_EQ(panels[1], nullptr);  // a connector without options
    EXPECT_EQ(static_cast<FakePage*>(panels[2])->Name, "SizeTag");
    EXPECT_EQ(static_cast<FakePage*>(panels[3])->Name, "SexTag");
    for (optPanel* panel : panels) {
        if (panel)
            EXPECT_FALSE(panel->IsShown());
    }
    EXPECT_EQ(dialog.GetCurrentPanel(), nullptr);

    // Selecting shows the node's page alone; a node without one empties the area.
    const struct { const char* label; optPanel* shown; } selections[] = {
        {"General", panels[0]}, {"SexTag", panels[3]}, {"Database", nullptr},
        {"SizeTag", panels[2]}, {"Plugins", nullptr},
    };
    for (const auto& s : selections) {
        wxTreeItemId item = child(tree, root, s.label);
        // Plugin pages sit one level down, so a label not found under the root is looked up under
        // Plugins.
        if (!item.IsOk())
            item = child(tree, plugins, s.label);
        tree->SelectItem(item);
        EXPECT_EQ(dialog.GetCurrentPanel(), s.shown) << s.label;
        for (optPanel* panel : panels) {
            if (panel)
                EXPECT_EQ(panel->IsShown(), panel == s.shown) << s.label;
        }
    }
}

TEST_F(DialogsTest, GeneralPageShowsTheFilesActuallyReadAndCannotBeEdited)
{
    testApp()->MakeSettings();
    optGeneral page(Frame);
    const fs::path scratch = testApp()->Scratch.path();
    // The fields are checked right after the page is built, so MakeSettings must already have
    // written the files.
    EXPECT_EQ(page.GetGlobalFileText()->GetValue().utf8_string(), (scratch / "prog" / "Bellyprint.xml").string());
    EXPECT_EQ(page.GetModuleFileText()->GetValue().utf8_string(), (scratch / "cmn" / "KM.xml").string());
    EXPECT_EQ(page.GetDatabaseText()->GetValue(), "data/KM.db");
    EXPECT_FALSE(page.GetGlobalFileText()->IsEditable());
    EXPECT_FALSE(page.GetModuleFileText()->IsEditable());
    EXPECT_FALSE(page.GetDatabaseText()->IsEditable());
    EXPECT_FALSE(page.IsShown());
    EXPECT_TRUE(page.SaveSettings());
    // The settings object is dropped before the path rule is checked directly.
    testApp()->Settings.reset();

    // A settings object that cannot tell: the common data folder, one separator.
    const struct { const char* folder; const char* loaded; const char* shown; } cases[] = {
        {"/home/u/CmnData", "", "/home/u/CmnData/KM.xml"},
        {"/home/u/CmnData/", "", "/home/u/CmnData/KM.xml"},
        {"/home/u/CmnData", "/opt/bp/KM.xml", "/opt/bp/KM.xml"},
    };
    // An empty loaded path falls back to folder, separator, name and .xml with exactly one
    // separator, so "/home/u/CmnData/" still gives "/home/u/CmnData/KM.xml". A non-empty loaded
    // path is shown as it is.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFilePath(c.folder, "KM", c.loaded), c.shown) << c.folder;
}

TEST_F(DialogsTest, OkSavesGeneralConnectorThenPluginsAndCloses)
{
    Services.ConnectorHasPage = true;
    Driver driver;
    driver.Then([](wxDialog* d) { click(d, wxID_OK); });
    cDlgOptions dialog(Frame);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // optGeneral is not a FakePage and records nothing, so the saved list starts with the
    // connector, then the plugin pages in load order.
    EXPECT_EQ(g_Saved, (std::vector<std::string>{"Connector", "SizeTag", "SexTag"}));
    EXPECT_TRUE(driver.Boxes.empty());
}

TEST_F(DialogsTest, APageThatRefusesOrThrowsKeepsTheDialogOpenAndStopsTheWalk)
{
    Services.ConnectorHasPage = true;
    Driver driver;
    // The step changes the fakes' replies between clicks. FakePage holds pointers to them, so each
    // change takes effect without rebuilding the dialog.
    driver.Then([&](wxDialog* d) {
        auto* dialog = static_cast<cDlgOptions*>(d);
        Length.Reply = Answer::Refuse;
        click(d, wxID_OK);
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(g_Saved, (std::vector<std::string>{"Connector", "SizeTag"}));
        // The refusing page is brought into view.
        EXPECT_EQ(dialog->GetCurrentPanel(), dialog->GetPanels()[2]);
        EXPECT_TRUE(dialog->GetPanels()[2]->IsShown());
        EXPECT_EQ(dialog->GetTree()->GetItemText(dialog->GetTree()->GetSelection()), "SizeTag");

        g_Saved.clear();
        Length.Reply = Answer::Store;
        // A throwing connector stops the walk before any plugin page and produces the single error
        // box checked once the dialog has closed.
        Services.ConnectorReply = Answer::Throw;
        click(d, wxID_OK);
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(g_Saved, (std::vector<std::string>{"Connector"}));

        g_Saved.clear();
        Services.ConnectorReply = Answer::Store;
        click(d, wxID_OK);  // every page asked again from the first
        EXPECT_EQ(g_Saved, (std::vector<std::string>{"Connector", "SizeTag", "SexTag"}));
    });
    cDlgOptions dialog(Frame);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(driver.Boxes.size(), 1u);
    EXPECT_EQ(driver.Boxes[0], "Message\nWhile saving the settings the following error occured:\n disk full");
}

TEST_F(DialogsTest, OkRefusesAColumnThatAnotherPageUsesBeforeAnyPageStores)
{
    Services.ConnectorHasPage = true;
    // Builds the message a page gets when its edited name matches one of the connector's key
    // columns.
    auto keyUser = [](const std::string& column) {
        return "The column name '" + column + "' is already used by the key columns of the external database!";
    };
    // Stored names are Foto, Tier and Muster for the keys, KRL_cm for SizeTag and Altersstufe for
    // SexTag. Each row gives the edited names. Swapped names pass, so the check compares edited
    // names, not stored ones. When two pages take one new name, the later page is refused and the
    // box names the earlier one.
    const struct {
        const char* what;
        std::vector<std::string> keys, size, sex;  // the fields after editing
        bool ignoreCase;
        const char* refused;  // page brought into view; null: OK closes
        std::string box;
    } cases[] = {
        {"nothing edited", {"Foto", "Tier", "Muster"}, {"KRL_cm"}, {"Altersstufe"}, false, nullptr, ""},
        {"another plugin's column", {"Foto", "Tier", "Muster"}, {"KRL_cm"}, {"KRL_cm"}, false, "SexTag",
         "The column name 'KRL_cm' is already used by SizeTag!"},
        {"the later plugin's column", {"Foto", "Tier", "Muster"}, {"Altersstufe"}, {"Altersstufe"}, false,
         "SizeTag", "The column name 'Altersstufe' is already used by SexTag!"},
        {"a key column", {"Foto", "Tier", "Muster"}, {"KRL_cm"}, {"Tier"}, false, "SexTag",
         keyUser("Tier")},
        {"a key column renamed to a plugin's", {"Foto", "KRL_cm", "Muster"}, {"KRL_cm"}, {"Altersstufe"}, false,
         "Connector", "The column name 'KRL_cm' is already used by SizeTag!"},
        {"a key column in other case, exact table", {"Foto", "Tier", "Muster"}, {"KRL_cm"}, {"foto"}, false,
         nullptr, ""},
        {"a key column in other case, table ignoring case", {"Foto", "Tier", "Muster"}, {"KRL_cm"}, {"FOTO"}, true,
         "SexTag", keyUser("FOTO")},
        {"two columns swapped in one go", {"Foto", "Tier", "Muster"}, {"Altersstufe"}, {"KRL_cm"}, false, nullptr,
         ""},
        {"two pages given one new name", {"Foto", "Tier", "Muster"}, {"Gewicht"}, {"Gewicht"}, false, "SexTag",
         "The column name 'Gewicht' is already used by SizeTag!"},
        {"empty names are the pages' own business", {"Foto", "Tier", "Muster"}, {""}, {""}, false, nullptr, ""},
    };
    // Pairs each stored name with the edited name at the same position, so both vectors must have
    // the same length.
    auto uses = [](const std::vector<std::string>& stored, const std::vector<std::string>& shown) {
        std::vector<IColumnPage::ColumnUse> list;
        for (size_t i = 0; i < stored.size(); ++i)
            list.push_back({shown[i], stored[i]});
        return list;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Saved.clear();
        // Case-insensitive matching comes only from the connector's columns, and the plugin pages
        // keep exact comparison. So FOTO against Foto is refused only in the row with ignoreCase
        // true.
        Services.KeyColumns = {uses({"Foto", "Tier", "Muster"}, c.keys), c.ignoreCase};
        Length.Columns.Uses = uses({"KRL_cm"}, c.size);
        Sex.Columns.Uses = uses({"Altersstufe"}, c.sex);
        Driver driver;
        driver.Then([&](wxDialog* d) {
            auto* dialog = static_cast<cDlgOptions*>(d);
            click(d, wxID_OK);
            if (!c.refused)
                return;
            // Open, nothing stored, the page that gives way in view.
            EXPECT_TRUE(d->IsModal());
            // The conflict check runs before any page stores, so a refused case leaves g_Saved
            // empty.
            EXPECT_TRUE(g_Saved.empty());
            ASSERT_NE(dialog->GetCurrentPanel(), nullptr);
            EXPECT_EQ(static_cast<FakePage*>(dialog->GetCurrentPanel())->Name, c.refused);
            EXPECT_TRUE(dialog->GetCurrentPanel()->IsShown());
            click(d, wxID_CANCEL);
        });
        cDlgOptions dialog(Frame);
        // A refused case ends with Cancel from the step, and an accepted one with OK from the
        // first click.
        EXPECT_EQ(dialog.ShowModal(), c.refused ? wxID_CANCEL : wxID_OK);
        if (c.refused) {
            EXPECT_EQ(driver.Boxes, std::vector<std::string>{"Invalid entry\n" + c.box});
        } else {
            EXPECT_TRUE(driver.Boxes.empty());
            EXPECT_EQ(g_Saved, (std::vector<std::string>{"Connector", "SizeTag", "SexTag"}));
        }
    }
}

TEST_F(DialogsTest, HelpThenCancelSavesNothing)
{
    Services.ConnectorHasPage = true;
    Driver driver;
    // Clicking Help opens the help dialog, whose own step runs and closes it before click returns.
    // The Database node is selected afterwards, and Cancel then closes the options dialog.
    driver.Then([](wxDialog* d) {
        click(d, wxID_HELP);
        static_cast<cDlgOptions*>(d)->GetTree()->SelectItem(
            child(static_cast<cDlgOptions*>(d)->GetTree(), static_cast<cDlgOptions*>(d)->GetTree()->GetRootItem(),
                  "Database"));
        click(d, wxID_CANCEL);
    });
    driver.Then([](wxDialog* d) {
        auto* help = dynamic_cast<wxDlgShowHelp*>(d);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->GetHelpText().rfind("The options dialog lets you edit", 0), 0u) << help->GetHelpText();
        EXPECT_TRUE(wxString::FromUTF8(help->GetManualFile()).EndsWith("/Help/Bellyprint Manual.pdf"));
        d->EndModal(wxID_OK);
    });
    cDlgOptions dialog(Frame);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(g_Saved.empty());
    ASSERT_EQ(driver.Titles.size(), 2u);
    // Titles[0] is the options dialog's title and Titles[1] the help dialog's.
    EXPECT_NE(driver.Titles[1].find("Options dialog"), std::string::npos) << driver.Titles[1];
}

TEST_F(DialogsTest, AboutNamesVersionAndBuildDateAndFitsItsContent)
{
    EXPECT_STREQ(bp::ProgramVersion(), "2.0.7");
    // The expected date layout is a three-letter month, a day padded with a space, and a
    // four-digit year.
    EXPECT_TRUE(std::regex_match(bp::BuildDate(), std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}")))
        << bp::BuildDate();

    cDlgAbout about(Frame, wxID_ANY, "Info", wxDefaultPosition, wxSize(418, 476), wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(about.GetTitle().utf8_string(),
              std::string("About Bellyprint v2.0.7           Built on ") + bp::BuildDate());
    // The requested 418 by 476 size is not kept; the dialog fits its client area to its sizer's
    // minimum, as the next check shows.
    EXPECT_NE(about.GetSize(), wxSize(418, 476));
    EXPECT_EQ(about.GetClientSize(), about.GetSizer()->GetMinSize());
    EXPECT_NE(about.FindWindowByLabel("Used\nToolkit"), nullptr);
    EXPECT_NE(about.FindWindowByLabel(wxString::Format("wxWidgets %d.%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION,
                                                       wxRELEASE_NUMBER)),
              nullptr);
}

TEST_F(DialogsTest, LoadedPluginsListsEveryPluginAndShowsTheSelectedOne)
{
    // A description with non-ASCII characters checks that the label round-trips through UTF-8
    // unchanged.
    Pattern.Description = "Muster des Kammmolchs, Größe 80 × 320";
    cDlgAboutPlugins dialog(Frame, wxID_ANY, wxString::FromUTF8("Über geladene Plugins"), wxDefaultPosition,
                            wxSize(524, 350), wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(dialog.GetSize(), wxSize(524, 350));
    wxListCtrl* list = dialog.GetList();
    const char* const rows[][3] = {
        {"NewtModule.dll", "NewtModule", "v10"}, {"Flatstore.dll", "Flatstore", "v9"},
        {"SizeTag.dll", "SizeTag", "v2"},         {"PlaceTag.dll", "PlaceTag", "v2"},
        {"SexTag.dll", "SexTag", "v2"},           {"Extra.dll", "Extra", "v5"},
    };
    ASSERT_EQ(list->GetItemCount(), 6);
    ASSERT_EQ(list->GetColumnCount(), 3);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(list->GetItemText(r, c).utf8_string(), rows[r][c]) << r << "," << c;
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    // The first row starts selected, and its details fill the value labels.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_EQ(dialog.GetNameValue()->GetLabel(), "NewtModule");
    EXPECT_EQ(dialog.GetVersionValue()->GetLabel(), "v10");
    EXPECT_EQ(dialog.GetDescriptionValue()->GetLabelText().utf8_string(), "Muster des Kammmolchs, Größe 80 × 320");

    // A hand-built selection event with m_itemIndex set drives the handler as a real selection
    // would; row 2 is SizeTag.
    wxListEvent select(wxEVT_LIST_ITEM_SELECTED, cDlgAboutPlugins::ID_LIST);
    select.m_itemIndex = 2;
    select.SetEventObject(list);
    list->ProcessWindowEvent(select);
    EXPECT_EQ(dialog.GetNameValue()->GetLabel(), "SizeTag");
    EXPECT_EQ(dialog.GetVersionValue()->GetLabel(), "v2");
    EXPECT_EQ(dialog.GetDescriptionValue()->GetLabel(), "adds SizeTag");
}

TEST_F(DialogsTest, AboutOpensTheLoadedPluginsOnTopAndStaysOpen)
{
    Driver driver;
    driver.Then([](wxDialog* about) {
        // The plugins button opens a nested modal dialog whose step runs before click returns, so
        // the about dialog is still modal afterwards.
        click(about, cDlgAbout::ID_ABOUT_PLUGINS);
        EXPECT_TRUE(about->IsModal());
        click(about, wxID_OK);
    });
    driver.Then([](wxDialog* plugins) {
        EXPECT_NE(dynamic_cast<cDlgAboutPlugins*>(plugins), nullptr);
        EXPECT_EQ(plugins->GetSize(), wxSize(524, 350));
        click(plugins, wxID_OK);
    });
    cDlgAbout about(Frame, wxID_ANY, "Info", wxDefaultPosition, wxSize(418, 476), wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(about.ShowModal(), wxID_OK);
    ASSERT_EQ(driver.Titles.size(), 2u);
    EXPECT_EQ(driver.Titles[1], "Über geladene Plugins");
}

class FrameCommandsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The pattern plugin is installed before the main window is built and cleared only after
        // the window has been destroyed.
        g_PatPlugin = &Plugin;
        Main = new cWndMain("Bellyprint - KM");
    }
    void TearDown() override
    {
        // Destroy only schedules deletion; the base TearDown's ProcessIdle carries it out.
        Main->Destroy();
        g_PatPlugin = nullptr;
        DialogsTest::TearDown();
    }
    // Sends a menu event straight to the main window, as choosing the menu item would.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        Main->ProcessWindowEvent(event);
    }
    StubPatPlugin Plugin;
    cWndMain* Main = nullptr;
};

TEST_F(FrameCommandsTest, HelpCommandsReportAMissingManualOnceAndGoOn)
{
    CaptureLog log;
    command(wxID_HELP);
    ASSERT_EQ(log.Errors.size(), 1u);
    // The missing-manual error names the manual's path and begins with "Datei ".
    EXPECT_NE(log.Errors[0].find("Help/en/bellyprint.pdf"), std::string::npos) << log.Errors[0];
    EXPECT_EQ(log.Errors[0].rfind("Datei ", 0), 0u) << log.Errors[0];

    // The plugin's own help is called each time. With no HelpError set, nothing is logged; once
    // HelpError is set, its text is logged verbatim.
    command(ID_HELP_PATPLUGIN);
    EXPECT_EQ(Plugin.Helps, 1);
    EXPECT_EQ(log.Errors.size(), 1u);
    Plugin.HelpError = "Datei Help/KM.pdf nicht gefunden!";
    command(ID_HELP_PATPLUGIN);
    ASSERT_EQ(log.Errors.size(), 2u);
    EXPECT_EQ(log.Errors[1], "Datei Help/KM.pdf nicht gefunden!");
}

TEST_F(FrameCommandsTest, OptionsAndAboutOpenTheirDialogs)
{
    Driver driver;
    driver.Then([](wxDialog* d) {
        EXPECT_NE(dynamic_cast<cDlgOptions*>(d), nullptr);
        click(d, wxID_CANCEL);
    });
    driver.Then([](wxDialog* d) {
        EXPECT_NE(dynamic_cast<cDlgAbout*>(d), nullptr);
        click(d, wxID_OK);
    });
    command(ID_OPTIONS);
    command(wxID_ABOUT);
    ASSERT_EQ(driver.Titles.size(), 2u);
    EXPECT_EQ(driver.Titles[0], "Options");
    EXPECT_EQ(driver.Titles[1].rfind("About Bellyprint v2.0.7", 0), 0u);
    // Changing the database opens no dialog and only calls SelectNewIntDB once.
    command(ID_CHANGE_DATABASE);
    EXPECT_EQ(Services.DatabaseChanges, 1);
}

TEST_F(FrameCommandsTest, SelfCheckAsksFirstAndNeedsAFile)
{
    Driver driver;
    // Answers are used across the three commands: the boxes get No, then Yes, then Yes. The
    // chooser is shown only after a Yes, so it gets Cancel on the second command and OK on the
    // third.
    driver.BoxAnswers = {wxID_NO, wxID_YES, wxID_YES};
    driver.ChooserAnswers = {wxID_CANCEL, wxID_OK};

    command(ID_SELFCHECK);  // No: no file dialog
    EXPECT_TRUE(driver.Titles.empty());
    ASSERT_EQ(driver.Boxes.size(), 1u);
    EXPECT_EQ(driver.Boxes[0].rfind("Caution!\nThe automatic self check can last up to days", 0), 0u);

    command(ID_SELFCHECK);  // Yes, then the file dialog is cancelled
    EXPECT_EQ(driver.Titles, (std::vector<std::string>{"Please choose a file to export the results!"}));
    EXPECT_TRUE(Services.SelfChecks.empty());

    command(ID_SELFCHECK);  // Yes and a file: the check runs once
    EXPECT_EQ(Services.SelfChecks.size(), 1u);
}

}  // namespace

int main(int argc, char** argv)
{
    // The app is created here, so testApp() and wxTheApp refer to this TestApp with its scratch
    // folder and log.
    return RunWxTests(argc, argv, new TestApp);
}
