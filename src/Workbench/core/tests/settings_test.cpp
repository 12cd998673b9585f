/*
 * Exercises cSettings, which reads and writes XML option files named by module and addressed by
 * slash-separated element keys, and the free helpers locateFile, CopyDefaultSettingFiles and
 * ExternalDatabaseFile. Each test gets a fresh temporary root with a program folder and a common
 * data folder. It writes the XML files it needs there and builds cSettings from the common folder,
 * module name, global name and program folder, in that order. The tests cover value condensing,
 * defaults, the MODULE and GLOBAL aliases, the folder search order and nesting limits. They also
 * cover writing back on SaveAllSettings and on destruction, and limiting write-back to named
 * files.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ILog.h"
#include "TempFolder.h"
#include "exceptions.h"

namespace fs = std::filesystem;

namespace {

// Read in binary, so file contents are compared byte for byte.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream overwrites the file and is closed at the end of the statement, before any
// cSettings reads it.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A program folder and a common data folder below a fresh temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Prog());
        fs::create_directories(Cmn());
    }
    fs::path Prog() const { return Root / "prog"; }
    fs::path Cmn() const { return Root / "cmn"; }
    // The common folder comes first and the program folder last, the order of cSettings'
    // constructor.
    std::unique_ptr<cSettings> Make(const std::string& module, const std::string& global) {
        return std::make_unique<cSettings>(Cmn().string(), module, global, Prog().string());
    }
    testsupport::TempFolder Scratch{"settings"};
    // Refers into Scratch, which is declared first and so already exists when this reference is
    // bound.
    const fs::path& Root = Scratch.path();
};

const char* const kGlobal = "<Settings>\n<Database><File>global.mdb</File></Database>\n</Settings>\n";
// One element per case under test: padded text, inner tabs and newlines, a number with trailing
// letters, a non-number, a negative, two empty forms, a repeated element and a nested one.
const char* const kModule =
    "<KM>\n"
    "  <Prefix>  KM  </Prefix>\n"
    "  <Spaced>  a \t\n  b  </Spaced>\n"
    "  <Num>12abc</Num><Word>abc</Word><Neg>-7</Neg>\n"
    "  <Empty/><Pair></Pair>\n"
    "  <Twin>first</Twin><Twin>second</Twin>\n"
    "  <Sec><Inner>x</Inner></Sec>\n"
    "</KM>\n";

// Keeps only error texts, so a test can count what the destructor reports.
struct NullLog : ILog {
    std::vector<std::string> errors;
    void Journal(const std::string&) override {}
    void Message(const std::string&, const std::string&) override {}
    void Error(const std::string& text, const std::string&) override { errors.push_back(text); }
    void Warning(const std::string&, const std::string&) override {}
};

}  // namespace

TEST_F(SettingsTest, ReadsWithAndWithoutDefaults) {
    WriteText(Cmn() / "Bellyprint.xml", kGlobal);
    WriteText(Cmn() / "KM.xml", kModule);
    auto s = Make("KM", "Bellyprint");
    EXPECT_EQ(s->GetOptionString("KM", "Prefix"), "KM");  // condensed white space
    // Leading and trailing white space is dropped and the inner run of space, tab and newline
    // becomes one space.
    EXPECT_EQ(s->GetOptionString("KM", "Spaced"), "a b");
    EXPECT_EQ(s->GetOptionString("MODULE", "/Sec//Inner/"), "x");  // empty segments ignored
    EXPECT_EQ(s->GetOptionString("GLOBAL", "Database/File"), "global.mdb");
    // Of two elements with the same name, the first is read.
    EXPECT_EQ(s->GetOptionString("KM", "Twin"), "first");
    // The leading digits of "12abc" are read as 12.
    EXPECT_EQ(s->GetOptionInt("KM", "Num"), 12);
    EXPECT_EQ(s->GetOptionInt("KM", "Neg"), -7);
    EXPECT_EQ(s->GetOptionInt("KM", "Word"), 0);
    EXPECT_EQ(s->GetOptionInt("KM", "Word", 5), 0);  // a number is read, the default unused
    EXPECT_EQ(s->GetOptionInt("KM", "Missing", 5), 5);
    EXPECT_EQ(s->GetOptionString("KM", "Missing", "d"), "d");
    EXPECT_EQ(s->GetOptionString("NoSuchFile", "Prefix", "d"), "d");
    EXPECT_FALSE(fs::exists(Cmn() / "NoSuchFile.xml"));  // a default creates nothing
    // Both an empty element and an empty pair have no text: the plain string read throws, while an
    // int read with a default returns the default.
    for (const char* key : {"Empty", "Pair"}) {
        EXPECT_THROW(s->GetOptionString("KM", key), std::runtime_error) << key;
        EXPECT_EQ(s->GetOptionInt("KM", key, 3), 3) << key;
    }
    try {
        s->GetOptionString("KM", "Sec/Nope");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The error names the key segment that was not found.
        EXPECT_NE(std::string(e.what()).find("Nope"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s->GetModuleSettingsFileName(), "KM");
    EXPECT_EQ(s->GetGlobalSettingsFile(), "Bellyprint");
}

TEST_F(SettingsTest, MissingAndMalformedFiles) {
    WriteText(Cmn() / "Bellyprint.xml", kGlobal);
    try {
        Make("KM", "Bellyprint");
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        // The message names the file alone, not the folder it was looked for in.
        EXPECT_STREQ(e.what(), "Datei KM.xml nicht gefunden!");
    }
    WriteText(Cmn() / "KM.xml", "<KM><Open></KM>");
    try {
        Make("KM", "Bellyprint");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("KM.xml"), std::string::npos) << e.what();
    }
    // A failed load leaves nothing behind: the next access tries again.
    auto s = Make("", "Bellyprint");
    EXPECT_THROW(s->LoadFile("KM"), std::runtime_error);
    WriteText(Cmn() / "KM.xml", kModule);
    // After the failed LoadFile, the first access reads the now valid file.
    EXPECT_EQ(s->GetOptionString("KM", "Prefix"), "KM");
}

TEST_F(SettingsTest, DeeplyNestedFilesAreRefusedBeforeParsing) {
    // Each level adds an attribute value containing "/>", a comment containing a tag and a
    // self-closed child, so depth must be counted by real elements, not by any '<' or "/>".
    auto nested = [](int depth, const std::string& inside) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a x=\"/>\"><!-- <c> --><d/>";
        text += inside;
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    WriteText(Cmn() / "KM.xml", "<KM>" + nested(40000, "") + "</KM>");
    try {
        Make("KM", "");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), (Cmn() / "KM.xml").string() +
                                             ": the elements are nested more than 256 levels deep; this is no "
                                             "settings file");
    }
    // The root, 254 levels and the key's own element: as deep as allowed.
    WriteText(Cmn() / "KM.xml", "<KM>" + nested(254, "<k>deep</k>") + "</KM>");
    std::string key;
    for (int i = 0; i < 254; ++i)
        key += "a/";
    EXPECT_EQ(Make("KM", "")->GetOptionString("KM", key + "k"), "deep");
}

TEST_F(SettingsTest, KeysFindElementsNeverTexts) {
    // The root's text equals the key's first segment.
    WriteText(Cmn() / "KM.xml", "<KM>Fz<Sec>Inner</Sec></KM>");
    {
        auto s = Make("KM", "");
        // The root's text "Fz" is no element, so this creates a new Fz element with NewKey inside
        // it.
        s->SetOption("KM", "Fz/NewKey", "v");
        // Likewise the text "Inner" of Sec is no element, so Inner and Deeper are created as
        // elements.
        s->SetOption("KM", "Sec/Inner/Deeper", "w");
        EXPECT_THROW(s->GetOptionString("KM", "Fz/Other"), std::runtime_error);
    }
    // Read back after the block above closed, so its destructor has already written the file.
    cSettings back(Cmn().string(), "KM", "", Prog().string());
    EXPECT_EQ(back.GetOptionString("KM", "Fz/NewKey"), "v");
    EXPECT_EQ(back.GetOptionString("KM", "Sec/Inner/Deeper"), "w");
    // Sec keeps its text beside the new child element.
    EXPECT_EQ(back.GetOptionString("KM", "Sec"), "Inner");
}

TEST_F(SettingsTest, LooksInProgramFolderThenCommonFolderNeverWorkingFolder) {
    WriteText(Prog() / "KM.xml", "<KM><Where>prog</Where></KM>");
    WriteText(Cmn() / "KM.xml", "<KM><Where>cmn</Where></KM>");
    WriteText(Cmn() / "SA.xml", "<SA><Where>cmn</Where></SA>");
    const fs::path work = Root / "work";
    fs::create_directories(work);
    WriteText(work / "GU.xml", "<GU><Where>work</Where></GU>");
    const fs::path saved = fs::current_path();
    // The working folder holds only GU.xml, which must not be found from here.
    fs::current_path(work);
    {
        auto s = Make("KM", "");
        EXPECT_EQ(s->GetOptionString("KM", "Where"), "prog");
        EXPECT_EQ(s->GetOptionString("SA", "Where"), "cmn");
        EXPECT_THROW(s->LoadFile("GU"), file_not_found);
        // Where each file really came from, for the options dialog.
        EXPECT_EQ(s->LoadedFilePath("MODULE"), (Prog() / "KM.xml").string());
        EXPECT_EQ(s->LoadedFilePath("SA"), (Cmn() / "SA.xml").string());
        EXPECT_EQ(s->LoadedFilePath("GU"), "");
        // Written back when s is destroyed at the end of the block, to the program-folder copy it
        // was read from.
        s->SetOption("KM", "Where", "changed");
    }
    fs::current_path(saved);
    EXPECT_NE(ReadText(Prog() / "KM.xml").find("changed"), std::string::npos);
    EXPECT_EQ(ReadText(Cmn() / "KM.xml"), "<KM><Where>cmn</Where></KM>");
}

TEST_F(SettingsTest, LocateFile) {
    WriteText(Cmn() / "a.xml", "");
    fs::create_directories(Prog() / "d.xml");
    // A trailing slash on a folder is accepted.
    EXPECT_EQ(locateFile("a.xml", {Prog().string(), Cmn().string() + "/"}), (Cmn() / "a.xml").string());
    // A directory named d.xml in the program folder is taken as found, ahead of the common folder.
    EXPECT_EQ(locateFile("d.xml", {Prog().string(), Cmn().string()}), (Prog() / "d.xml").string());
    EXPECT_THROW(locateFile("a.xml", {}), file_not_found);
    try {
        locateFile("b.xml", {Prog().string()});
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        EXPECT_STREQ(e.what(), "Datei b.xml nicht gefunden!");
    }
}

TEST_F(SettingsTest, AliasesAndSharedDocument) {
    WriteText(Cmn() / "KM.xml", kModule);
    WriteText(Cmn() / "SA.xml", "<SA><Prefix>SA</Prefix></SA>");
    WriteText(Cmn() / "module.xml", "<m><Prefix>lower</Prefix></m>");
    {
        // The same name for both: one document, one file.
        auto s = Make("KM", "KM");
        s->SetOption("GLOBAL", "Shared", "g");
        s->SetOption("MODULE", "Shared2", 42);
        EXPECT_EQ(s->GetOptionString("MODULE", "Shared"), "g");
        EXPECT_EQ(s->GetOptionInt("KM", "Shared2"), 42);
        // Aliases are case-sensitive: "module" loads module.xml rather than meaning the module
        // file.
        EXPECT_EQ(s->GetOptionString("module", "Prefix"), "lower");  // only the exact spelling
        s->SetModuleSettingsFileName("SA");
        // Renaming the module file re-points the MODULE alias to SA.
        EXPECT_EQ(s->GetOptionString("MODULE", "Prefix"), "SA");
        s->SetOption("MODULE", "Set", "sa");
    }
    const std::string km = ReadText(Cmn() / "KM.xml");
    EXPECT_NE(km.find("<Shared>g</Shared>"), std::string::npos) << km;
    EXPECT_NE(km.find("<Shared2>42</Shared2>"), std::string::npos) << km;
    EXPECT_NE(ReadText(Cmn() / "SA.xml").find("<Set>sa</Set>"), std::string::npos);
}

TEST_F(SettingsTest, SetOptionCreatesAppendsAndReplaces) {
    WriteText(Cmn() / "KM.xml", kModule);
    auto s = Make("KM", "");
    s->SetOption("KM", "New/Key", "v1");
    s->SetOption("KM", "New/Key", "v2");
    s->SetOption("KM", "Sec/Other", -3);
    s->SetOption("KM", "Empty", "filled");
    s->SetOption("KM", "Twin", "changed");
    s->SetOption("KM", "Sec", "text");  // an element with children keeps them
    // XML special characters and non-ASCII bytes must survive writing and reading back.
    s->SetOption("KM", "Text", "a < b & \"c\" \xc3\xa4\xc3\xb6\xc3\xbc");
    EXPECT_THROW(s->SetOption("KM", "bad name", "v"), std::runtime_error);
    // Names with a space or a leading digit are not valid element names and are refused.
    EXPECT_THROW(s->SetOption("KM", "Sec/1st", "v"), std::runtime_error);
    s->SaveAllSettings();

    const std::string text = ReadText(Cmn() / "KM.xml");
    // One New element only: the second SetOption replaced the value instead of adding an element.
    EXPECT_EQ(text.rfind("<New>"), text.find("<New>"));
    EXPECT_LT(text.find("<Text>"), text.find("</KM>"));
    EXPECT_GT(text.find("<New>"), text.find("<Twin>second</Twin>"));  // appended as last child
    EXPECT_EQ(text.find("v1"), std::string::npos);

    cSettings back(Cmn().string(), "KM", "", Prog().string());
    EXPECT_EQ(back.GetOptionString("KM", "New/Key"), "v2");
    EXPECT_EQ(back.GetOptionInt("KM", "Sec/Other"), -3);
    EXPECT_EQ(back.GetOptionString("KM", "Sec/Inner"), "x");
    EXPECT_EQ(back.GetOptionString("KM", "Sec"), "text");
    EXPECT_EQ(back.GetOptionString("KM", "Empty"), "filled");
    EXPECT_EQ(back.GetOptionString("KM", "Twin"), "changed");
    EXPECT_EQ(back.GetOptionString("KM", "Text"), "a < b & \"c\" \xc3\xa4\xc3\xb6\xc3\xbc");
    // Saving leaves no file whose name starts with ".~" in the folder.
    for (const auto& entry : fs::directory_iterator(Cmn()))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos);
}

TEST_F(SettingsTest, LeadingDeclarationYieldsDefaultsOnly) {
    WriteText(Cmn() / "KM.xml", "<?xml version=\"1.0\"?>\n<KM><Prefix>KM</Prefix></KM>\n");
    auto s = Make("KM", "");
    // With a leading XML declaration, reads fall back to defaults even though the key exists.
    EXPECT_EQ(s->GetOptionString("KM", "Prefix", "none"), "none");
    EXPECT_EQ(s->GetOptionInt("KM", "Prefix", 9), 9);
    // A value set below the declaration would be lost on writing: refused.
    EXPECT_THROW(s->SetOption("KM", "Prefix", "x"), std::runtime_error);
}

TEST_F(SettingsTest, OneUnwritableDocumentDoesNotStopTheOthers) {
    WriteText(Cmn() / "A.xml", "<A><k>a</k></A>");  // sorts first
    WriteText(Cmn() / "KM.xml", "<KM><k>km</k></KM>");
    NullLog log;
    {
        // The global name "A" sorts before "KM", so A.xml is written first and its failure must
        // not stop KM.xml.
        auto s = Make("KM", "A");
        s->SetLog(&log);
        s->SetOption("KM", "k", "saved");
        // A folder in place of the file: no one, not even root, can replace it.
        fs::remove(Cmn() / "A.xml");
        fs::create_directory(Cmn() / "A.xml");
        try {
            s->SaveAllSettings();
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("A.xml"), std::string::npos) << e.what();
        }
        // Despite the exception, the module file was written.
        EXPECT_NE(ReadText(Cmn() / "KM.xml").find("saved"), std::string::npos);
        s->SetOption("KM", "k", "at the end");
    }  // the destructor writes too, and reports instead of throwing
    EXPECT_NE(ReadText(Cmn() / "KM.xml").find("at the end"), std::string::npos);
    // One error from the destructor, naming A.xml, in place of an exception.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("A.xml"), std::string::npos);
}

TEST_F(SettingsTest, CopyDefaultSettingFiles) {
    const fs::path src = Root / "defaultxml";
    fs::create_directories(src / "sub");
    WriteText(src / "KM.xml", "<KM>default</KM>");
    WriteText(src / "SA.xml", "<SA>default</SA>");
    WriteText(src / ".hidden.xml", "<h/>");
    WriteText(src / "notes.txt", "x");
    WriteText(src / "sub" / "GU.xml", "<GU/>");
    const fs::path target = Root / "new" / "CmnData";
    fs::create_directories(target);
    WriteText(target / "KM.xml", "<KM>mine</KM>");

    CopyDefaultSettingFiles(src.string(), target.string());
    // A file already in the target is never overwritten.
    EXPECT_EQ(ReadText(target / "KM.xml"), "<KM>mine</KM>");
    EXPECT_EQ(ReadText(target / "SA.xml"), "<SA>default</SA>");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only non-hidden .xml files at the top of the source are copied; the hidden file, the text
    // file and the subfolder are not.
    EXPECT_EQ(names, (std::vector<std::string>{"KM.xml", "SA.xml"}));

    const fs::path fresh = Root / "a" / "b" / "CmnData";
    // A missing source folder still creates every folder of the target path.
    CopyDefaultSettingFiles((Root / "missing").string(), fresh.string());  // creates, copies nothing
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_TRUE(fs::is_empty(fresh));

    WriteText(Root / "file", "");
    try {
        CopyDefaultSettingFiles(src.string(), (Root / "file" / "CmnData").string());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The target's parent is a regular file, so the folder cannot be created and the exact
        // message names the full target path.
        EXPECT_EQ(std::string(e.what()), "Could not create directory " + (Root / "file" / "CmnData").string() + "!");
    }
}

TEST_F(SettingsTest, WriteBackOnlyLeavesOtherFilesByteIdentical) {
    const std::string module = "<KM>\n   <k>km</k>   <!-- kept -->\n</KM>\n";
    WriteText(Cmn() / "KM.xml", module);
    WriteText(Cmn() / "Lineup.xml", "<Lineup/>");
    {
        auto s = Make("KM", "");
        s->LoadFile("Lineup");
        // Only Lineup may be written; the KM change stays in memory, even through SaveAllSettings
        // and the destructor.
        s->WriteBackOnly({"Lineup"});
        s->SetOption("Lineup", "Profile1/Name", "n");
        s->SetOption("KM", "k", "changed in memory only");
        s->SaveAllSettings();
        // Another program rewrites the module file meanwhile.
        WriteText(Cmn() / "KM.xml", module + "<!-- theirs -->");
    }
    // The rewrite by the other program survives, byte for byte.
    EXPECT_EQ(ReadText(Cmn() / "KM.xml"), module + "<!-- theirs -->");
    EXPECT_NE(ReadText(Cmn() / "Lineup.xml").find("<Name>n</Name>"), std::string::npos);

    WriteText(Cmn() / "KM.xml", module);
    {
        auto s = Make("KM", "");
        // An empty list allows no file to be written at all.
        s->WriteBackOnly({});
        s->SetOption("KM", "k", "x");
    }
    EXPECT_EQ(ReadText(Cmn() / "KM.xml"), module);
}

TEST_F(SettingsTest, ExternalDatabaseFileOfModuleOrGlobal) {
    struct Case {
        const char* module;
        const char* global;
        std::optional<std::string> expected;
    };
    // The module's own file wins; USECOMMON or no entry means the global one; USECOMMON with no
    // global entry gives no file.
    const Case cases[] = {
        {"<KM><Database><File>/t/own.txt</File></Database></KM>", kGlobal, "/t/own.txt"},
        {"<KM><Database><File>USECOMMON</File></Database></KM>", kGlobal, "global.mdb"},
        {"<KM/>", kGlobal, "global.mdb"},
        {"<KM><Database><File>USECOMMON</File></Database></KM>", "<Settings/>", std::nullopt},
    };
    for (const Case& c : cases) {
        WriteText(Cmn() / "KM.xml", c.module);
        WriteText(Cmn() / "Bellyprint.xml", c.global);
        auto s = Make("KM", "Bellyprint");
        // Nothing is written back, so each case starts from the files it wrote.
        s->WriteBackOnly({});
        EXPECT_EQ(ExternalDatabaseFile(*s, "KM"), c.expected) << c.module << " / " << c.global;
    }
}
