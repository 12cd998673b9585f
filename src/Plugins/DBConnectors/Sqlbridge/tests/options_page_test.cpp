// The options page of Sqlbridge.so inside a frame: the fields it shows, names
// the table lacks refused with the connector's names kept, and the button
// that opens the database file.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include "ConnectorHost.h"
#include "Odbc.h"
#include "optColumns.h"
#include "optPanel.h"
#include "test_databases.h"
#include "wxDisplayFile.h"

namespace {

const ConnectorLibrary& Library()
{
    return LoadedConnector("Sqlbridge.so");
}

void CollectFields(wxWindow* window, std::vector<wxTextCtrl*>& fields)
{
    // Depth-first in child order, which gives the fields in layout order.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
        CollectFields(child, fields);
    }
}

class OptionsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Reset();
        app.Settings.Module = AnimalTableSettings();
        file = MakeTempDir("options") + "/animals.sqlite";
        {
            OdbcConnection db("Driver=SQLite3;Database=" + file + ";");
            MakeAnimalTable(db, {});
        }
        connector = Library().NewConnector(&app);
        connector->Connect(file, cDBConnector::DBTYPE_MSACCESS);
        frame = new wxFrame(nullptr, wxID_ANY, "Options");
    }

    void TearDown() override
    {
        // The pages keep a raw pointer to the connector. Destroy only schedules their deletion, so
        // idle processing runs it before the connector goes.
        frame->Destroy();  // the pages before the connector
        wxTheApp->ProcessIdle();
        connector.reset();
    }

    // The page's fields: file, table, picture, animal, pattern image.
    std::vector<wxTextCtrl*> Fields(optPanel* page)
    {
        std::vector<wxTextCtrl*> fields;
        CollectFields(page, fields);
        return fields;
    }

    // The names the connector hands to the settings at its end.
    std::vector<std::string> NamesKept()
    {
        // The connector's destructor writes the names to the settings. The reset also leaves
        // connector empty, so the later reset in TearDown does nothing.
        connector.reset();
        auto& m = app.Settings.Module;
        return {m["Database/Table"], m["Database/colPicture"], m["Database/colAnimal"], m["Database/colPatImg"]};
    }

    TestApp& app = TheTestApp();
    std::string file;
    ConnectorPtr connector{nullptr, nullptr};
    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(OptionsPage, ShowsTheConnectorsFileAndNames)
{
    optPanel* page = connector->GetOptionPanel(frame);
    ASSERT_NE(page, nullptr);
    // Every call builds a new page, and the frame owns both of them.
    EXPECT_NE(page, connector->GetOptionPanel(frame));  // a new page per call
    EXPECT_EQ(page->GetParent(), frame);
    EXPECT_FALSE(page->IsShown());
    const std::vector<wxTextCtrl*> f = Fields(page);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0]->GetValue().utf8_string(), file);
    // The file field cannot be edited; only the button works with it.
    EXPECT_FALSE(f[0]->IsEditable());
    EXPECT_EQ(f[1]->GetValue(), "animals");
    EXPECT_EQ(f[2]->GetValue(), "Bildname");
    EXPECT_EQ(f[3]->GetValue(), "Tiername");
    EXPECT_EQ(f[4]->GetValue(), "Musterdatei");

    // Confirming without changes keeps everything.
    EXPECT_TRUE(page->SaveSettings());
    EXPECT_EQ(NamesKept(), (std::vector<std::string>{"animals", "Bildname", "Tiername", "Musterdatei"}));
}

TEST_F(OptionsPage, TellsTheOptionsDialogItsKeyColumnsAsTheTableMatchesThem)
{
    optPanel* page = connector->GetOptionPanel(frame);
    const auto* keys = dynamic_cast<IKeyColumnPage*>(page);
    ASSERT_NE(keys, nullptr);
    // ColumnUses reads the fields as they are now, before any confirm.
    Fields(page)[3]->SetValue("Tier");
    std::vector<std::string> uses;
    for (const auto& use : keys->ColumnUses())
        uses.push_back(use.AfterOK + "/" + use.Stored);
    EXPECT_EQ(uses, (std::vector<std::string>{"Bildname/Bildname", "Tier/Tiername", "Musterdatei/Musterdatei"}));
    // A property finds its column ignoring case.
    EXPECT_TRUE(keys->SameColumn("Fundort", "FUNDORT"));
    EXPECT_FALSE(keys->SameColumn("Fundort", "Fundorte"));
}

TEST_F(OptionsPage, NamesTheTableLacksAreRefusedAndTheOldOnesKept)
{
    {
        OdbcConnection db("Driver=SQLite3;Database=" + file + ";");
        // The column is added over a separate connection and committed, so the connector's
        // connection sees it.
        OdbcStatement s(db, "ALTER TABLE \"animals\" ADD COLUMN \"Tier\" VARCHAR(200)");
        s.Execute();
        db.Commit();
    }
    optPanel* page = connector->GetOptionPanel(frame);
    const std::vector<wxTextCtrl*> f = Fields(page);
    const std::pair<int, const char*> refused[] = {
        {1, "tiere"}, {2, "Bild"}, {3, "tiername"}, {4, ""},
    };
    // Each case changes one field, expects one error box, and puts the field back, so the next
    // case tests only its own name.
    for (const auto& r : refused) {
        const wxString before = f[r.first]->GetValue();
        f[r.first]->SetValue(r.second);
        MessageBoxes boxes;
        EXPECT_FALSE(page->SaveSettings()) << r.second;
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Captions[0], "Error in external Database");
        f[r.first]->SetValue(before);
    }

    // The name is quoted as a single identifier, so the error quotes it whole and the table
    // survives.
    f[1]->SetValue("animals\"; DROP TABLE \"animals");
    {
        MessageBoxes boxes;
        EXPECT_FALSE(page->SaveSettings());
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0].rfind("Could not get the contents of table 'animals\"; DROP TABLE \"animals'.", 0), 0u);
    }
    f[1]->SetValue("animals");
    // The refusals restored the connector's names, so the table still answers.
    EXPECT_EQ(connector->GetNumPicsOfAnimal("KM1"), 0);  // the old names still work

    f[3]->SetValue("Tier");  // only the animal column changes
    // "Tier" exists since the ALTER above, so the check passes and the new name is kept.
    EXPECT_TRUE(page->SaveSettings());
    EXPECT_EQ(NamesKept(), (std::vector<std::string>{"animals", "Bildname", "Tier", "Musterdatei"}));
}

TEST_F(OptionsPage, TheButtonOpensTheDatabaseFile)
{
    std::vector<std::vector<std::string>> launched;
    // Records the command instead of launching a program; the old launcher is restored at the end.
    ProgramLauncher previous = SetDocumentLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    optPanel* page = connector->GetOptionPanel(frame);
    wxCommandEvent click(wxEVT_BUTTON, 1000);
    page->ProcessWindowEvent(click);
    ASSERT_EQ(launched.size(), 1u);
    // The database file is the last argument of the launched command.
    EXPECT_EQ(launched[0].back(), file);

    // Never connected: the field is empty and the opener's error is logged.
    ConnectorPtr fresh = Library().NewConnector(&app);
    optPanel* empty = fresh->GetOptionPanel(frame);
    EXPECT_EQ(Fields(empty)[0]->GetValue(), "");
    {
        CapturedLog log;
        // The empty field makes the opener fail; the error reaches the log and nothing is
        // launched.
        empty->ProcessWindowEvent(click);
        EXPECT_NE(log.Text, "");
    }
    EXPECT_EQ(launched.size(), 1u);
    empty->Destroy();
    SetDocumentLauncher(previous);
}
