// The options page of Flatstore.so inside a frame: the fields it shows, and
// renamed key columns that reach the table's header with their cells, checked
// all before anything changes.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "ConnectorHost.h"
#include "ReadFile.h"
#include "optColumns.h"
#include "optPanel.h"

namespace {

// One record under the three default key columns plus an extra column Ort. Each test starts from
// this file, and most compare its bytes afterwards to show that nothing was written.
const char* const Table = "Bildname\tTiername\tMusterdatei\tOrt\na.jpg\tKM00001\tKM00001_1.jpg\tTeich\n";

// Walks the child windows depth first and collects every text field in the order the window tree
// lists them. The tests expect four: the file field, then picture, animal and pattern image, and
// index them that way.
void CollectFields(wxWindow* window, std::vector<wxTextCtrl*>& fields)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
        CollectFields(child, fields);
    }
}

class FlatstoreOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Reset();
        // Each test gets its own folder, made from the test's name, so no two tests write the same
        // table file.
        file = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/animals.txt";
        WriteFile(file, Table);
        connector = LoadedConnector("Flatstore.so").NewConnector(&app);
        connector->Connect(file, cDBConnector::DBTYPE_MSACCESS);
        frame = new wxFrame(nullptr, wxID_ANY, "Options");
        page = connector->GetOptionPanel(frame);
        CollectFields(page, fields);
    }
    void TearDown() override
    {
        frame->Destroy();  // the page before the connector
        // Destroy on a top-level window only schedules deletion. Processing idle events deletes
        // the frame and its page now, before the connector that the page points to is released.
        wxTheApp->ProcessIdle();
        connector.reset();
    }
    // Picture, animal and pattern-image fields get these texts.
    void Enter(const char* picture, const char* animal, const char* patImage)
    {
        // Indices 1 to 3 skip the file field at index 0, which is read-only.
        fields[1]->SetValue(wxString::FromUTF8(picture));
        fields[2]->SetValue(wxString::FromUTF8(animal));
        fields[3]->SetValue(wxString::FromUTF8(patImage));
    }

    TestApp& app = TheTestApp();
    std::string file;
    ConnectorPtr connector{nullptr, nullptr};
    wxFrame* frame = nullptr;
    optPanel* page = nullptr;
    std::vector<wxTextCtrl*> fields;  // file, picture, animal, pattern image
};

}  // namespace

TEST_F(FlatstoreOptions, ShowsTheFileAndTheKeyColumnsHidden)
{
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsShown());
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0]->GetValue().utf8_string(), file);
    EXPECT_FALSE(fields[0]->IsEditable());
    EXPECT_EQ(fields[1]->GetValue(), "Bildname");
    EXPECT_EQ(fields[2]->GetValue(), "Tiername");
    EXPECT_EQ(fields[3]->GetValue(), "Musterdatei");
    // Nothing changed: nothing written.
    EXPECT_TRUE(page->SaveSettings());
    EXPECT_EQ(bp::ReadFileBytes(file), Table);
}

TEST_F(FlatstoreOptions, TellsTheOptionsDialogItsKeyColumnsAsTheTableMatchesThem)
{
    // The page must also offer the key-column interface that the options dialog asks for.
    const auto* keys = dynamic_cast<IKeyColumnPage*>(page);
    ASSERT_NE(keys, nullptr);
    Enter("Bildname", "Tier", "Musterdatei");
    std::vector<std::string> uses;
    for (const auto& use : keys->ColumnUses())
        uses.push_back(use.AfterOK + "/" + use.Stored);
    EXPECT_EQ(uses, (std::vector<std::string>{"Bildname/Bildname", "Tier/Tiername", "Musterdatei/Musterdatei"}));
    // The header's names are matched exactly.
    EXPECT_TRUE(keys->SameColumn("Ort", "Ort"));
    EXPECT_FALSE(keys->SameColumn("Ort", "ort"));
}

TEST_F(FlatstoreOptions, RenamedColumnsReachTheHeaderWithTheirCellsAndTheSettings)
{
    Enter("Bildname", "Animal", "Musterdatei");
    EXPECT_TRUE(page->SaveSettings());
    // Only the header's second name changed. The data row is byte for byte the same, and a lookup
    // by animal still finds KM00001 under the renamed column.
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tAnimal\tMusterdatei\tOrt\na.jpg\tKM00001\tKM00001_1.jpg\tTeich\n");
    EXPECT_EQ(connector->GetNumPicsOfAnimal("KM00001"), 1);
    // Two key columns swapping their names is no clash.
    Enter("Bildname", "Musterdatei", "Animal");
    EXPECT_TRUE(page->SaveSettings());
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tMusterdatei\tAnimal\tOrt\na.jpg\tKM00001\tKM00001_1.jpg\tTeich\n");
    connector.reset();
    // Resetting the connector runs its destructor, which hands the key names to the module
    // settings. The animal and pattern-image keys now carry each other's former names.
    EXPECT_EQ(app.Settings.Module["Database/colAnimal"], "Musterdatei");
    EXPECT_EQ(app.Settings.Module["Database/colPatImg"], "Animal");
}

TEST_F(FlatstoreOptions, AClashOrAMissingColumnChangesNothing)
{
    // Each case is one set of names with the exact message the refusal throws. After every case
    // the file must still hold the starting table.
    const struct { const char* picture; const char* animal; const char* patImage; const char* error; } cases[] = {
        {"Foto", "Ort", "Musterdatei", "Column with name Ort exists already!"},
        {"Foto", "Tier", "Tier", "Column with name Tier exists already!"},
        {"Foto", "", "Musterdatei", "A column name must not be empty!"},
        {"Foto", "Tier\tname", "Musterdatei",
         "The name 'Tier\tname' holds a TAB or a line break, which the table file cannot keep!"},
    };
    for (const auto& c : cases) {
        Enter(c.picture, c.animal, c.patImage);
        // The animal text is streamed so that a failing case can be told apart.
        EXPECT_EQ(ErrorOf([&] { page->SaveSettings(); }), c.error) << c.animal;
        EXPECT_EQ(bp::ReadFileBytes(file), Table) << c.animal;
    }
    // The file was replaced by hand and lacks the animal column.
    WriteFile(file, "Bildname\tTier\tMusterdatei\n");
    Enter("Foto", "Animal", "Musterdatei");
    // The renames are checked against the file as it is now. Its hand-written header lacks
    // Tiername, so the animal rename is refused, although the picture rename alone would pass, and
    // neither is applied.
    EXPECT_EQ(ErrorOf([&] { page->SaveSettings(); }), "Column with name Tiername does not exist!");
    EXPECT_EQ(bp::ReadFileBytes(file), "Bildname\tTier\tMusterdatei\n");
    connector.reset();
    // A refused set leaves the settings with the names the connector had before.
    EXPECT_EQ(app.Settings.Module["Database/colPicture"], "Bildname");
    EXPECT_EQ(app.Settings.Module["Database/colAnimal"], "Tiername");
}
