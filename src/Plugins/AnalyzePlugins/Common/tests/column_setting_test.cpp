// The column prompt of the one-column analysis plugins, without a window, on
// the host's real settings store.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ColumnSetting.h"
#include "Settings.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the prompt: records the preset of each prompt it is shown, writes answer into out
// and returns ok. The lambda captures this, so the Asker must outlive the function that fn()
// returns.
struct Asker {
    bool ok = true;
    std::string answer;
    std::vector<std::string> presets;
    AskColumnName fn()
    {
        return [this](const ColumnPrompt& p, std::string& out) {
            presets.push_back(p.Preset);
            out = answer;
            return ok;
        };
    }
};

// Fields in order: key, preset, prompt text, the error for an empty answer, and the error when the
// prompt is not confirmed. The error tests expect the last two texts.
ColumnPrompt Prompt(const std::string& key, const std::string& preset)
{
    return ColumnPrompt{key, preset, "Please enter a name", "Invalid column name!", "Could not find a column!"};
}

// Each test gets its own temporary folder "columns" with a common and a program folder under it.
class ColumnSetting : public ::testing::Test {
protected:
    // A module settings file "KM" in the common data folder.
    std::unique_ptr<cSettings> Module(const std::string& xml)
    {
        // Both folders exist before the file is written. The common folder is passed with a
        // trailing slash.
        fs::create_directories(Dir / "cmn");
        fs::create_directories(Dir / "prog");
        // The file is overwritten on each call, so Module(FileText()) reloads exactly what was
        // last saved.
        std::ofstream(Dir / "cmn" / "KM.xml") << xml;
        return std::make_unique<cSettings>((Dir / "cmn").string() + "/", "KM", "", (Dir / "prog").string());
    }
    // Reads back KM.xml, for example after SaveAllSettings.
    std::string FileText() const
    {
        std::ifstream in(Dir / "cmn" / "KM.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempFolder Dir{"columns"};
};

}  // namespace

// The shipped defaults must preset every one-column key. The callback is then never called, and
// the preset "unused" is never seen.
TEST_F(ColumnSetting, NewtDefaultsNameEveryColumnSoNothingIsAsked)
{
    std::ifstream defaults(std::string(BP_BIN_DIR) + "/defaultxml/KM.xml");
    std::stringstream xml;
    xml << defaults.rdbuf();
    auto settings = Module(xml.str());
    EXPECT_EQ(settings->GetOptionString("KM", "AnalyzePlugins"), "SizeTag.dll PlaceTag.dll SexTag.dll VitalTag.dll");
    const std::pair<const char*, const char*> columns[] = {
        {"SizeTag/Column", "KRL_cm"}, {"SexTag/Column", "Altersstufe"}, {"VitalTag/Column", "Zustand"}};
    for (const auto& c : columns) {
        Asker ask;
        EXPECT_EQ(LoadColumnName(*settings, Prompt(c.first, "unused"), ask.fn()), c.second);
        EXPECT_TRUE(ask.presets.empty());
    }
    // PlaceTag reads its three keys directly, not through LoadColumnName, so they are only checked
    // for being set.
    for (const char* key : {"PlaceTag/colLocation", "PlaceTag/colDate", "PlaceTag/colGPS"})
        EXPECT_FALSE(settings->GetOptionString("KM", key).empty()) << key;
    EXPECT_EQ(settings->GetOptionString("KM", "SizeTag/LastRefLen"), "10");
}

TEST_F(ColumnSetting, MissingOrEmptyKeyIsAskedOnceAndTheAnswerStored)
{
    // A missing key and a present but empty element both count as unset.
    for (const char* xml : {"<KM></KM>", "<KM><SexTag><Column></Column></SexTag></KM>"}) {
        SCOPED_TRACE(xml);
        auto settings = Module(xml);
        Asker ask;
        ask.answer = "Altersstufe";
        EXPECT_EQ(LoadColumnName(*settings, Prompt("SexTag/Column", "Altersstufe"), ask.fn()), "Altersstufe");
        // Asked exactly once, and shown the preset.
        EXPECT_EQ(ask.presets, std::vector<std::string>{"Altersstufe"});
        // The next start finds it.
        settings->SaveAllSettings();
        // A fresh cSettings built from the saved file stands for the next program start.
        settings = Module(FileText());
        Asker again;
        EXPECT_EQ(LoadColumnName(*settings, Prompt("SexTag/Column", "Altersstufe"), again.fn()), "Altersstufe");
        EXPECT_TRUE(again.presets.empty());
    }
}

TEST_F(ColumnSetting, EmptyAnswerOrNoOkFailWithThePluginsTexts)
{
    // An empty answer with OK, and a prompt that was not confirmed, each throw with their own
    // text.
    struct Case {
        bool ok;
        const char* answer;
        const char* error;
    } cases[] = {{true, "", "Invalid column name!"}, {false, "ignored", "Could not find a column!"}};
    for (const Case& c : cases) {
        auto settings = Module("<KM></KM>");
        Asker ask;
        ask.ok = c.ok;
        ask.answer = c.answer;
        try {
            LoadColumnName(*settings, Prompt("VitalTag/Column", "Zustand"), ask.fn());
            // Reached only if LoadColumnName returns instead of throwing.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // A failed prompt stores nothing, so the fallback "none" comes back.
        EXPECT_EQ(settings->GetOptionString("KM", "VitalTag/Column", "none"), "none");
    }
}
