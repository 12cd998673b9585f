// The column prompt of the one-column analysis plugins, without a window.

#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ColumnSetting.h"
#include "ISettings.h"

namespace {

class MemorySettings : public ISettings {
public:
    std::string GetOptionString(const std::string& file, const std::string& key) override
    {
        if (MissingFile)
            throw std::runtime_error("no file " + file);
        auto it = Values.find(key);
        if (it == Values.end())
            throw std::runtime_error("no element " + key);
        return it->second;
    }
    int GetOptionInt(const std::string&, const std::string&) override { return 0; }
    std::string GetOptionString(const std::string&, const std::string&, const std::string& def) override { return def; }
    int GetOptionInt(const std::string&, const std::string&, int def) override { return def; }
    void SetOption(const std::string& file, const std::string& key, const std::string& value) override
    {
        Writes.push_back(file + ":" + key + "=" + value);
        Values[key] = value;
    }
    void SetOption(const std::string&, const std::string&, int) override {}
    void LoadFile(const std::string&) override {}
    void SetModuleSettingsFileName(const std::string&) override {}
    std::string GetModuleSettingsFileName() const override { return "KM"; }
    std::string GetGlobalSettingsFile() const override { return "Bellyprint"; }
    void SaveAllSettings() override {}

    std::map<std::string, std::string> Values;
    std::vector<std::string> Writes;
    bool MissingFile = false;
};

const ColumnPrompt Prompt{"SexTag/Column", "Altersstufe", "Please enter a name", "Invalid column name!",
                          "Could not find a column for gender of animal!"};

struct Asker {
    bool ok = true;
    std::string answer;
    int calls = 0;
    AskColumnName fn()
    {
        return [this](const ColumnPrompt& p, std::string& out) {
            ++calls;
            EXPECT_EQ(p.Preset, "Altersstufe");
            out = answer;
            return ok;
        };
    }
};

}  // namespace

TEST(ColumnSetting, StoredNameIsTakenWithoutAsking)
{
    MemorySettings settings;
    settings.Values["SexTag/Column"] = "Geschlecht";
    Asker ask;
    EXPECT_EQ(LoadColumnName(settings, Prompt, ask.fn()), "Geschlecht");
    EXPECT_EQ(ask.calls, 0);
    EXPECT_TRUE(settings.Writes.empty());
}

TEST(ColumnSetting, MissingKeyEmptyValueOrMissingFileAskOnceAndStoreTheAnswer)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        MemorySettings settings;
        if (variant == 1)
            settings.Values["SexTag/Column"] = "";
        if (variant == 2)
            settings.MissingFile = true;
        Asker ask;
        ask.answer = "Altersstufe";
        EXPECT_EQ(LoadColumnName(settings, Prompt, ask.fn()), "Altersstufe");
        EXPECT_EQ(ask.calls, 1);
        EXPECT_EQ(settings.Writes, std::vector<std::string>{"KM:SexTag/Column=Altersstufe"});
    }
}

TEST(ColumnSetting, EmptyAnswerOrNoOkFailWithThePluginsTexts)
{
    struct Case {
        bool ok;
        const char* answer;
        const char* error;
    } cases[] = {{true, "", "Invalid column name!"},
                 {false, "ignored", "Could not find a column for gender of animal!"}};
    for (const Case& c : cases) {
        MemorySettings settings;
        Asker ask;
        ask.ok = c.ok;
        ask.answer = c.answer;
        try {
            LoadColumnName(settings, Prompt, ask.fn());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(settings.Writes.empty());
    }
}
