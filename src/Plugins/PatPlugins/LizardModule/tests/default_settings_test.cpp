// The lizard's default module settings as the program folder carries them:
// a settings file whose first node is its root, naming the plugin, the empty
// connector and the parameter text the plugin reports.

#include <map>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "LZPattern.h"

namespace {

// The text of the element at a "/"-separated path below the root, or
// "<missing>".
std::string Option(const TiXmlNode* root, const std::string& key)
{
    const TiXmlNode* node = root;
    size_t start = 0;
    while (node && start <= key.size()) {
        const size_t end = key.find('/', start);
        const std::string part = key.substr(start, end == std::string::npos ? std::string::npos : end - start);
        node = node->FirstChild(part.c_str());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const TiXmlNode* text = node ? node->FirstChild() : nullptr;
    return text ? text->Value() : "<missing>";
}

}  // namespace

TEST(DefaultSettings, TheProgramFolderHoldsTheLizardModuleSettings)
{
    TiXmlDocument doc(std::string(BP_BIN_DIR) + "/defaultxml/LZ.xml");
    ASSERT_TRUE(doc.LoadFile(TIXML_ENCODING_UNKNOWN)) << doc.ErrorDesc();
    // Keys are read below the first node, so nothing may stand before it.
    const TiXmlNode* root = doc.FirstChild();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->ToElement(), nullptr);

    const std::map<std::string, std::string> expected = {
        {"PatternPlugin", "LizardModule.dll"},
        {"ParamString", LZPattern::GetParameterString()},
        {"Prefix", "LZ"},
        {"DBConnector", "Voidstore.dll"},
        {"Database/File", "USECOMMON"},
        {"Datafile", "<missing>"},  // empty: the user chooses the database at the first start
        {"ExclusiveLock", "1"},
        {"AnalyzePlugins", "<missing>"},
        {"NumPats", "30"},
        {"MaxPats", "-1"},
        {"DlgchoosePattern/ShowOrig", "1"},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(Option(root, entry.first), entry.second) << entry.first;
}
