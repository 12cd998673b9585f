// The four analysis plugin libraries loaded as the host loads them, their
// prompts, dialogs and options pages driven under Xvfb.

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "IAnalysisPlugin.h"
#include "Image.h"
#include "StomachPattern.h"
#include "host_fakes.h"
#include "optColumns.h"
#include "optPanel.h"
#include "wxZoomedPicWidget.h"

namespace {

// A pattern that only carries properties, as the plugins see a new one.
class PropertyPattern : public cStomachPattern {
public:
    // Every persistence and meta hook reports failure or nothing, so the plugins can touch only
    // the property map that the tests read back through Stored().
    bool Save(const std::string&) override { return false; }
    bool Load(const std::string&) override { return false; }
    bool SaveAsSize(const std::string&, sPoint) override { return false; }
    std::string GetMetaString(const std::string&) const override { return ""; }
    void SetMetaString(const std::string&, const std::string&) override {}
};

// Both pointers come straight from dlsym and are null when a library lacks the export. The tests
// assert them before calling.
struct AnalysisLibrary {
    GetPluginFunc Factory = nullptr;
    const char* (*Describe)() = nullptr;
};

// Loaded once from the program folder's Plugins/ and kept for the whole run:
// the plugins' windows and objects must never outlive their library.
const AnalysisLibrary& Library(const std::string& name)
{
    // Function-local static: each library is opened on first use, and its handle is never closed.
    // Later calls with the same name reuse the cached entry.
    static std::map<std::string, AnalysisLibrary> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end())
        return it->second;
    const std::string path = std::string(BP_BIN_DIR) + "/Plugins/" + name + ".so";
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than mid-test.
    // RTLD_LOCAL keeps the four libraries' identically named GetPlugin exports from resolving
    // against each other.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    AnalysisLibrary lib;
    lib.Factory = reinterpret_cast<GetPluginFunc>(dlsym(handle, "GetPlugin"));
    lib.Describe = reinterpret_cast<const char* (*)()>(dlsym(handle, "GetPluginDescription"));
    // std::map never moves its elements, so the reference returned here stays valid for the whole
    // run.
    return loaded[name] = lib;
}

// The deleter is a plain function pointer so that the lambda below converts to it. Ownership ends
// with Shutdown, not delete.
typedef std::unique_ptr<IAnalysisPlugin, void (*)(IAnalysisPlugin*)> PluginPtr;

PluginPtr NewPlugin(const std::string& name)
{
    // The factory gets the shared host object, whose Settings the fixture has pointed at this
    // test's settings. Plugins that read their column at construction therefore see the test's
    // Module map.
    return PluginPtr(Library(name).Factory(&TheFakeApp()), [](IAnalysisPlugin* p) {
        if (p)
            p->Shutdown();
    });
}

// A photograph of 1000 x 500 pixels.
std::string Photo()
{
    // Written once per run and reused. The space in "newt 1.png" shows up verbatim in the dialog
    // titles the tests expect, e.g. "Measuring length of animal - newt 1.png".
    static std::string file;
    if (file.empty()) {
        file = MakeTempDir("analysis") + "/newt 1.png";
        wxImage image(1000, 500);
        image.SetRGB(wxRect(0, 0, 1000, 500), 90, 140, 60);
        if (!image.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG))
            throw std::runtime_error("cannot write the photograph");
    }
    return file;
}

std::string Today()
{
    const wxDateTime now = wxDateTime::Today();
    char text[32];
    // wxDateTime months are an enum starting at 0 for January, hence +1. For example, the fifth
    // month of a year gives "YYYY-05-DD", the form PlaceTag is expected to store.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.GetYear(), int(now.GetMonth()) + 1, now.GetDay());
    return text;
}

template <typename T>
T* FindChild(wxWindow* parent, int index = 0)
{
    // Depth-first search over the window tree. A direct child of type T is checked before its own
    // subtree is searched, so with the default index the first T in creation order is returned.
    for (wxWindow* child : parent->GetChildren()) {
        if (T* found = dynamic_cast<T*>(child))
            if (index-- == 0)
                return found;
        if (T* found = FindChild<T>(child, index))
            return found;
    }
    return nullptr;
}

// All text fields in creation order, also inside static boxes.
void TextFields(wxWindow* parent, std::vector<wxTextCtrl*>& out)
{
    // Pre-order walk: a field is recorded before its descendants. PlaceTag's page and dialog
    // therefore list location first and GPS last, which the tests index by front(), back() and
    // position.
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            out.push_back(text);
        TextFields(child, out);
    }
}

// What the page tells the options dialog: "after OK/stored" per column.
std::vector<std::string> ColumnUses(optPanel* page)
{
    std::vector<std::string> uses;
    // Pages that do not implement IColumnPage yield an empty list rather than failing.
    if (const auto* columns = dynamic_cast<IColumnPage*>(page))
        for (const auto& use : columns->ColumnUses())
            uses.push_back(use.AfterOK + "/" + use.Stored);
    return uses;
}

void ClickAtRel(wxZoomedPicWidget* widget, wxEventType type, sPoint rel, bool leftDown)
{
    // RelToClicked maps a 0..1 picture position into widget pixels. Adding 0.5 before truncation
    // rounds the non-negative coordinates to the nearest pixel, so the plugin sees the intended
    // point despite zoom scaling.
    const sPoint p = widget->RelToClicked(rel);
    SendMouse(widget, type, wxPoint(int(p.x + 0.5f), int(p.y + 0.5f)), leftDown);
}

void DragRel(wxZoomedPicWidget* widget, sPoint from, sPoint to)
{
    // A drag is the three events a real mouse produces: press, one motion with the button still
    // down, and release at the target.
    ClickAtRel(widget, wxEVT_LEFT_DOWN, from, true);
    ClickAtRel(widget, wxEVT_MOTION, to, true);
    ClickAtRel(widget, wxEVT_LEFT_UP, to, false);
}

sPoint Px(float x, float y)
{
    // Converts pixels of the 1000 x 500 photograph to relative coordinates. For example, Px(100,
    // 100) gives (0.1, 0.2).
    return sPoint(x / 1000.0f, y / 500.0f);
}

class AnalysisPlugins : public ::testing::Test {
protected:
    // The host's settings pointer is set only for the duration of a test. Between tests the
    // plugins find no settings, and Settings() throws.
    void SetUp() override { TheFakeApp().Settings = &Settings; }
    void TearDown() override { TheFakeApp().Settings = nullptr; }

    void Run(IAnalysisPlugin& plugin, const std::string& picture = Photo())
    {
        // An empty cImage is passed. The plugins are expected to load the photograph themselves
        // from the path.
        plugin.Execute(Pattern, cImage(), picture);
    }
    const Properties::Map& Stored() const { return Pattern.GetProperties().GetMap(); }

    FakeSettings Settings;
    PropertyPattern Pattern;
};

}  // namespace

TEST_F(AnalysisPlugins, IdentityAndDescription)
{
    struct Case {
        const char* name;
        const char* description;
        const char* className;
    } cases[] = {
        {"SizeTag", "Analysis plugin that lets user measure the length of an animal.", "piSizeTag"},
        {"PlaceTag", "Analysis plugin that lets user select where an animal was found.", "piPlaceTag"},
        {"SexTag", "Analysis plugin that lets user select the gender of an animal.", "piSexTag"},
        {"VitalTag", "Analysis plugin that lets user select wether an animal is alive, injured or dead.",
         "piVitalTag"},
    };
    // Every column is preset so that creating the plugins raises no prompt, since one-column
    // plugins read, and if needed ask for, their column at construction.
    Settings.Module = {{"SizeTag/Column", "KRL_cm"},     {"SexTag/Column", "Altersstufe"},
                       {"VitalTag/Column", "Zustand"},   {"PlaceTag/colLocation", "Fundort"},
                       {"PlaceTag/colDate", "Funddatum"}, {"PlaceTag/colGPS", "GPS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysisLibrary& lib = Library(c.name);
        ASSERT_NE(lib.Factory, nullptr);
        ASSERT_NE(lib.Describe, nullptr);
        const std::string name = c.name;
        // The exported description is a block of assignment lines. Its embedded newline appears as
        // the two characters backslash and n, while GetDescription below returns a real newline.
        const std::string expected = "name = \"" + name + "\"\ndescription = \"" + c.description +
                                     "\\nUses wxWidgets-2.8.3\"\nversion = \"v2.0\"\nfilename = \"" + name +
                                     ".dll\"\n\n_className = '" + c.className + "'\n_piType = 'AnalysisPlugin'\n";
        EXPECT_EQ(lib.Describe(), expected);
        // Repeated calls must give identical text, so the exported string is not rebuilt
        // differently on each call.
        EXPECT_EQ(lib.Describe(), lib.Describe());
        PluginPtr plugin = NewPlugin(c.name);
        EXPECT_EQ(plugin->GetName(), name);
        EXPECT_EQ(plugin->GetFileName(), name + ".dll");
        EXPECT_EQ(plugin->GetVersion(), "v2.0");
        EXPECT_EQ(plugin->GetDescription(), std::string(c.description) + "\nUses wxWidgets-2.8.3");
    }
}

TEST_F(AnalysisPlugins, MissingColumnIsAskedForOnce)
{
    struct Case {
        const char* plugin;
        const char* key;
        const char* preset;
        const char* emptyText;
    } cases[] = {{"SizeTag", "SizeTag/Column", "KRL_cm", "Invalild column name!"},
                 {"SexTag", "SexTag/Column", "Altersstufe", "Invalid column name!"},
                 {"VitalTag", "VitalTag/Column", "Zustand", "Invalid column name!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        // With the key gone, constructing the plugin must open the text-entry prompt titled
        // "Unknown column name!" before returning.
        Settings.Module.clear();
        {
            // OK with the preset stores it; the next load asks no more.
            DialogDriver driver;
            std::string preset;
            driver.Then([&preset](wxDialog* dialog) {
                auto* box = dynamic_cast<wxTextEntryDialog*>(dialog);
                ASSERT_NE(box, nullptr);
                preset = std::string(box->GetValue().utf8_str());
                box->EndModal(wxID_OK);
            });
            PluginPtr plugin = NewPlugin(c.plugin);
            EXPECT_EQ(preset, c.preset);
            EXPECT_EQ(driver.DialogTitles, std::vector<std::string>{"Unknown column name!"});
            EXPECT_EQ(Settings.Module[c.key], c.preset);
            // The first load stored the preset, so this construction reads it and opens no second
            // box.
            PluginPtr again = NewPlugin(c.plugin);
            EXPECT_EQ(driver.DialogTitles.size(), 1u);
        }
        {
            // An empty key counts as missing; an empty answer fails the load.
            Settings.Module[c.key] = "";
            DialogDriver driver;
            driver.Then([](wxDialog* dialog) {
                dynamic_cast<wxTextEntryDialog*>(dialog)->SetValue("");
                dialog->EndModal(wxID_OK);
            });
            try {
                NewPlugin(c.plugin);
                ADD_FAILURE() << "loaded without a column";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.emptyText);
            }
            EXPECT_EQ(Settings.Module[c.key], "");
        }
    }
}

TEST_F(AnalysisPlugins, SizeTagMeasuresAgainstTheReferenceLine)
{
    // LastRefLen supplies the reference field's starting text, which is checked as "10" below.
    Settings.Module = {{"SizeTag/Column", "KRL_cm"}, {"SizeTag/LastRefLen", "10"}};
    PluginPtr plugin = NewPlugin("SizeTag");
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
        auto* widget = dynamic_cast<wxZoomedPicWidget*>(PictureWidgets(dialog).at(0));
        auto* mode = FindChild<wxRadioBox>(dialog);
        auto* reference = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1000));
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetValue(), "10");
        EXPECT_EQ(mode->GetSelection(), 0);
        // 200 px reference line: the mode radio starts on 0 and moves to 1 on its own once the
        // line is drawn, so the next drag measures.
        DragRel(widget, Px(100, 100), Px(300, 100));  // reference line of 200 px
        EXPECT_EQ(mode->GetSelection(), 1);           // switched by itself
        DragRel(widget, Px(100, 300), Px(600, 300));  // two points 500 px apart
        // A decimal comma must be accepted. 500 px against a 200 px reference of 12.5 gives 500 /
        // 200 * 12.5 = 31.25, stored as a float (type 1). The reference text is saved exactly as
        // typed.
        reference->SetValue("12,5");
        ClickButton(dialog, wxID_OK);
    });
    Run(*plugin);
    ASSERT_TRUE(Pattern.GetProperties().Has("KRL_cm"));
    const sVariant length = Pattern.GetProperties().Get("KRL_cm");
    EXPECT_EQ(length.type, 1);
    EXPECT_NEAR(length.fData, 31.25f, 0.4f);
    EXPECT_EQ(Settings.Module["SizeTag/LastRefLen"], "12,5");  // as typed
    EXPECT_TRUE(driver.MessageBoxes.empty());
    EXPECT_EQ(driver.DialogTitles, std::vector<std::string>{"Measuring length of animal - newt 1.png"});
}

TEST_F(AnalysisPlugins, SizeTagAsksBeforeClosingWithoutALength)
{
    const std::string question =
        "You did not measure the animal length! Do you want to close the dialog and leave the length field empty?";
    // "12.5cm" does not parse as a number, so OK cannot compute a length and falls back to the
    // close question.
    Settings.Module = {{"SizeTag/Column", "KRL_cm"}, {"SizeTag/LastRefLen", "12.5cm"}};
    PluginPtr plugin = NewPlugin("SizeTag");
    {
        // "12.5cm" is no number: OK asks, and No keeps the dialog and its points.
        DialogDriver driver;
        driver.BoxAnswers = {wxID_NO};
        driver.Then([&](wxDialog* dialog) {
            auto* widget = dynamic_cast<wxZoomedPicWidget*>(PictureWidgets(dialog).at(0));
            DragRel(widget, Px(100, 100), Px(300, 100));
            DragRel(widget, Px(100, 300), Px(600, 300));
            // SizeTag has no close text, so Close is swallowed silently. Only the later OK
            // produces the question box, and its answer No leaves the dialog modal.
            dialog->Close();  // ignored without a word
            EXPECT_TRUE(dialog->IsModal());
            ClickButton(dialog, wxID_OK);
            EXPECT_TRUE(dialog->IsModal());
            // With a numeric reference OK succeeds without a second question. 500 / 200 * 10 = 25,
            // and "10" replaces the stored reference text.
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1000))->SetValue("10");
            ClickButton(dialog, wxID_OK);
        });
        Run(*plugin);
        EXPECT_EQ(driver.MessageBoxes, std::vector<std::string>{question});
        EXPECT_NEAR(Pattern.GetProperties().Get("KRL_cm").fData, 25.0f, 0.3f);
        EXPECT_EQ(Settings.Module["SizeTag/LastRefLen"], "10");
    }
    {
        // Nothing measured and Yes: closed, nothing stored.
        Pattern.GetProperties_nonconst() = Properties();  // a new pattern
        DialogDriver driver;
        driver.BoxAnswers = {wxID_YES};
        driver.Then([](wxDialog* dialog) {
            // No lines are drawn, so Yes closes the dialog without a length. Because nothing is
            // stored, the new reference "7" is not saved either, and LastRefLen keeps "10".
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1000))->SetValue("7");
            ClickButton(dialog, wxID_OK);
        });
        Run(*plugin);
        EXPECT_EQ(driver.MessageBoxes, std::vector<std::string>{question});
        EXPECT_TRUE(Stored().empty());
        EXPECT_EQ(Settings.Module["SizeTag/LastRefLen"], "10");
    }
}

TEST_F(AnalysisPlugins, PlaceTagWithoutGpsKeyRefusesToRun)
{
    // The GPS key is absent. Constructing the plugin shows one message box and does not throw,
    // while Execute later throws and opens no dialog.
    Settings.Module = {{"PlaceTag/colLocation", "Fundort"}, {"PlaceTag/colDate", "Funddatum"}};
    DialogDriver driver;
    PluginPtr plugin = NewPlugin("PlaceTag");
    EXPECT_EQ(driver.MessageBoxes,
              std::vector<std::string>{"Please select the correct database column names in the options dialog!"});
    try {
        Run(*plugin);
        ADD_FAILURE() << "ran without column names";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Please edit the column names for PlaceTag.dll");
    }
    EXPECT_TRUE(driver.DialogTitles.empty());
}

TEST_F(AnalysisPlugins, PlaceTagStoresLocationTodayAndPosition)
{
    Settings.Module = {{"PlaceTag/colLocation", "Fundort"}, {"PlaceTag/colDate", "Funddatum"},
                       {"PlaceTag/colGPS", "GPS"}};
    DialogDriver driver;
    PluginPtr plugin = NewPlugin("PlaceTag");
    driver.Then([&](wxDialog* dialog) {
        std::vector<wxTextCtrl*> fields;
        TextFields(dialog, fields);
        ASSERT_GE(fields.size(), 2u);
        // The text is UTF-8 for a word with an o-umlaut, so the round trip through wxString and
        // back into the pattern is checked byte for byte.
        fields.front()->SetValue(wxString::FromUTF8("Teich \xc3\xb6stlich"));
        // Without a position OK is refused with a message and the dialog stays modal. The next
        // Close is also refused, with its own message. Only then is a position entered.
        ClickButton(dialog, wxID_OK);  // no position: refused
        EXPECT_TRUE(dialog->IsModal());
        dialog->Close();
        EXPECT_TRUE(dialog->IsModal());
        fields.back()->SetValue("47.1 N 8.2 E");
        ClickButton(dialog, wxID_OK);
    });
    Run(*plugin);
    EXPECT_EQ(driver.MessageBoxes, (std::vector<std::string>{"Please enter valid location information!",
                                                             "Please close the dialog with the OK-Button!"}));
    // Exactly three properties are stored: the typed location, today's date in YYYY-MM-DD form,
    // and the position text.
    ASSERT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Pattern.GetProperties().Get("Fundort").ToString(), "Teich \xc3\xb6stlich");
    EXPECT_EQ(Pattern.GetProperties().Get("Funddatum").ToString(), Today());
    EXPECT_EQ(Pattern.GetProperties().Get("GPS").ToString(), "47.1 N 8.2 E");
}

TEST_F(AnalysisPlugins, ChoiceDialogsStoreTheirCodes)
{
    Settings.Module = {{"SexTag/Column", "Altersstufe"}, {"VitalTag/Column", "Zustand"}};
    const std::string notSet = "Gender has not been set. Keep as \"Not Set\" in database?";
    struct Case {
        const char* plugin;
        int choose;  // -1: untouched
        std::vector<int> answers;
        int expected;
        std::vector<std::string> boxes;
    } cases[] = {
        {"SexTag", -1, {wxID_OK, wxID_NO, wxID_YES}, 0,
         {"Please exit the dialog with the OK-Button!", notSet, notSet}},
        {"SexTag", 5, {}, 5, {"Please exit the dialog with the OK-Button!"}},
        {"VitalTag", -1, {}, 1, {"Please close the dialog with the OK-Button!"}},
        {"VitalTag", 2, {}, 3, {"Please close the dialog with the OK-Button!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " " + std::to_string(c.choose));
        Pattern.GetProperties_nonconst() = Properties();  // a new pattern
        PluginPtr plugin = NewPlugin(c.plugin);
        const std::string column = std::string(c.plugin) == "SexTag" ? "Altersstufe" : "Zustand";
        DialogDriver driver;
        driver.BoxAnswers = c.answers;
        driver.Then([&](wxDialog* dialog) {
            auto* choice = FindChild<wxRadioBox>(dialog);
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->GetSelection(), 0);
            // The frame is built without a close box. A Close request still arrives from code and
            // must only show the plugin's message.
            EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
            dialog->Close();
            EXPECT_TRUE(dialog->IsModal());
            if (c.choose >= 0)
                choice->SetSelection(c.choose);
            ClickButton(dialog, wxID_OK);
            if (dialog->IsModal()) {  // the answer No keeps it open
                EXPECT_FALSE(Pattern.GetProperties().Has(column));
                ClickButton(dialog, wxID_OK);
            }
        });
        Run(*plugin);
        EXPECT_EQ(driver.MessageBoxes, c.boxes);
        const sVariant code = Pattern.GetProperties().Get(column);
        EXPECT_TRUE(Pattern.GetProperties().Has(column));
        EXPECT_EQ(code.type, 0);
        EXPECT_EQ(code.iData, c.expected);
    }
}

TEST_F(AnalysisPlugins, PictureThatCannotBeLoaded)
{
    Settings.Module = {{"SizeTag/Column", "KRL_cm"}, {"SexTag/Column", "Altersstufe"},
                       {"VitalTag/Column", "Zustand"}, {"PlaceTag/colLocation", "Fundort"},
                       {"PlaceTag/colDate", "Funddatum"}, {"PlaceTag/colGPS", "GPS"}};
    const std::string missing = MakeTempDir("analysis-missing") + "/missing.jpg";
    for (const char* name : {"PlaceTag", "SexTag", "VitalTag"}) {
        SCOPED_TRACE(name);
        PluginPtr plugin = NewPlugin(name);
        DialogDriver driver;
        // The three choice and place plugins catch the load failure and show it in "Error!" with
        // the file name, opening no dialog.
        Run(*plugin, missing);  // shown in "Error!", nothing leaves
        ASSERT_EQ(driver.MessageBoxes.size(), 1u);
        EXPECT_NE(driver.MessageBoxes[0].find("missing.jpg"), std::string::npos) << driver.MessageBoxes[0];
        EXPECT_TRUE(driver.DialogTitles.empty());
    }
    PluginPtr size = NewPlugin("SizeTag");
    DialogDriver driver;
    // SizeTag lets the exception escape Execute to the caller and stores nothing.
    EXPECT_THROW(Run(*size, missing), std::exception);  // the host shows it
    EXPECT_TRUE(driver.MessageBoxes.empty());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(AnalysisPlugins, OptionPagesEditTheColumnNames)
{
    Settings.Module = {{"SexTag/Column", "Altersstufe"}, {"PlaceTag/colLocation", "Fundort"},
                       {"PlaceTag/colDate", "Funddatum"}, {"PlaceTag/colGPS", "GPS"}};
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Options");
    {
        PluginPtr plugin = NewPlugin("SexTag");
        optPanel* page = plugin->GetOptionPanel(frame);
        // The options page is created hidden. The options dialog decides when to show it.
        EXPECT_FALSE(page->IsShown());
        std::vector<wxTextCtrl*> fields;
        TextFields(page, fields);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0]->GetValue(), "Altersstufe");
        DialogDriver driver;
        fields[0]->SetValue("");
        // An empty name is refused with a message, and the stored value stays untouched.
        EXPECT_FALSE(page->SaveSettings());
        EXPECT_EQ(driver.MessageBoxes, std::vector<std::string>{"Please enter a column name!"});
        EXPECT_EQ(Settings.Module["SexTag/Column"], "Altersstufe");
        fields[0]->SetValue("Geschlecht");
        // Each entry reads typed/stored: before SaveSettings the stored side still holds the old
        // name, and afterwards both sides match.
        EXPECT_EQ(ColumnUses(page), std::vector<std::string>{"Geschlecht/Altersstufe"});  // what OK would use
        EXPECT_TRUE(page->SaveSettings());
        EXPECT_EQ(Settings.Module["SexTag/Column"], "Geschlecht");
        EXPECT_EQ(ColumnUses(page), std::vector<std::string>{"Geschlecht/Geschlecht"});
        page->Destroy();
    }
    {
        // PlaceTag's page stores even an empty name; the plugin then refuses.
        PluginPtr plugin = NewPlugin("PlaceTag");
        optPanel* page = plugin->GetOptionPanel(frame);
        std::vector<wxTextCtrl*> fields;
        TextFields(page, fields);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[2]->GetValue(), "GPS");
        fields[0]->SetValue("Ort");
        fields[2]->SetValue("");
        EXPECT_EQ(ColumnUses(page), (std::vector<std::string>{"Ort/Fundort", "Funddatum/Funddatum", "/GPS"}));
        EXPECT_TRUE(page->SaveSettings());
        EXPECT_EQ(Settings.Module["PlaceTag/colLocation"], "Ort");
        EXPECT_EQ(Settings.Module["PlaceTag/colGPS"], "");
        EXPECT_THROW(Run(*plugin), std::runtime_error);
        page->Destroy();
    }
    frame->Destroy();
}

TEST_F(AnalysisPlugins, HelpButtonShowsThePluginsHelp)
{
    Settings.Module = {{"VitalTag/Column", "Zustand"}};
    PluginPtr plugin = NewPlugin("VitalTag");
    DialogDriver driver;
    // Handlers run in the order the dialogs open. This one clicks Help, which opens the help
    // dialog inside it. The second handler ends that dialog before OK closes the plugin dialog.
    driver.Then([](wxDialog* dialog) {
        ClickButton(dialog, wxID_HELP);
        ClickButton(dialog, wxID_OK);
    });
    driver.Then([](wxDialog* help) { help->EndModal(wxID_OK); });
    Run(*plugin);
    EXPECT_EQ(driver.DialogTitles,
              (std::vector<std::string>{"Set State of animal - newt 1.png", "Help for Plugin VitalTag"}));
}
