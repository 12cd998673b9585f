// Voidstore.so as a host loads it: every answer of the empty connector.

#include <fstream>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "ConnectorHost.h"
#include "StomachPattern.h"
#include "gui_test_support.h"

namespace {

// The library comes from the host support's LoadedConnector.
const ConnectorLibrary& Library()
{
    return LoadedConnector("Voidstore.so");
}

}  // namespace

TEST(Voidstore, DescribesItself)
{
    ConnectorPtr c = Library().NewConnector(&TheTestApp());
    EXPECT_EQ(c->GetName(), "Voidstore");
    EXPECT_EQ(c->GetVersion(), "v1.0");
    EXPECT_EQ(c->GetDescription(), "This DBConnector does not do anything. It is used, if you\n"
                                   "do not want to have a real connection to a database.");
    EXPECT_EQ(c->GetFileName(), "Voidstore.dll");
    EXPECT_EQ(c->getDefaultExtension(), "");
    EXPECT_EQ(c->GetOptionPanel(nullptr), nullptr);
}

TEST(Voidstore, AcceptsEverythingAndKeepsNothing)
{
    TestApp& app = TheTestApp();
    app.Reset();
    // No application object at all is fine too: Voidstore never looks at it.
    for (IApp* host : {static_cast<IApp*>(&app), static_cast<IApp*>(nullptr)}) {
        ConnectorPtr c = Library().NewConnector(host);
        const std::string file = MakeTempDir("void") + "/table.txt";
        c->Connect(file, cDBConnector::DBTYPE_MSACCESS);
        // An arbitrary type number is accepted too.
        c->SetDBFile(file, static_cast<cDBConnector::DBTYPE>(7));
        EXPECT_EQ(c->GetDBFile(), "");
        // Neither Connect nor SetDBFile may create the file.
        EXPECT_FALSE(std::ifstream(file).good());
        EXPECT_TRUE(c->CheckDatabaseFormat());

        auto pattern = PatternWith({{"__LookForAreas", sVariant(1)},
                                    {"AnimalName", sVariant(std::string("KM00001"))},
                                    {"OrigImageFileName", sVariant(std::string("/photos/a.jpg"))}});
        EXPECT_TRUE(c->AddToDB(*pattern));
        EXPECT_EQ(c->LastError(), "");
        EXPECT_EQ(c->CanBeAnalyzed("/photos/a.jpg"), 0);
        EXPECT_EQ(c->CanBeAnalyzed(""), 0);
        EXPECT_TRUE(c->DeleteFromDB("/photos/a.jpg", "KM00001"));
        EXPECT_EQ(c->GetNumPicsOfAnimal("KM00001"), 0);

        // The list is not cleared, so its one entry must still be there.
        std::vector<cDBConnector::sPatternFile> list = {{"kept.jpg", "kept.png"}};
        c->GetAllPicsOfAnimal("KM00001", list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].PictureFile, "kept.jpg");
    }
    // Nothing reached the app's log, settings or questions during either pass.
    EXPECT_TRUE(app.Log.Lines.empty());
    EXPECT_TRUE(app.Settings.Module.empty());
    EXPECT_TRUE(app.Questions.empty());
}

TEST(Voidstore, HelpIsAMessageBox)
{
    ConnectorPtr c = Library().NewConnector(&TheTestApp());
    MessageBoxes boxes;
    c->DisplayHelp();
    // Exactly one box is expected, with the help text and the default caption.
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0],
              "The Voidstores does nothing, use it, if you do not want to have a connection to an external database");
    EXPECT_EQ(boxes.Captions[0], wxString(wxMessageBoxCaptionStr).utf8_string());
}

int main(int argc, char** argv)
{
    // Unlike the Sqlbridge host, this run has no server to stop afterwards.
    return RunWxTests(argc, argv, new TestApp());
}
