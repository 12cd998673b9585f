/*
 * Tests how CmdLineParams reads an argv-style list: the short, long, prefixed and joined spellings
 * it accepts, the errors that name the offending option, the text constructor, and the error text
 * translated when it is thrown. Parse turns an Args list, with the program name first, into a
 * null-terminated argv and hands it to the parser.
 */
#include "CmdLineParams.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// argv as the program gets it: its own name first.
struct Args {
    std::vector<std::string> words;
    // The program name always comes first, so words[1] is the first real argument, which the tests
    // use as their trace label.
    Args(std::initializer_list<const char*> list) : words{"Workbench"} {
        words.insert(words.end(), list.begin(), list.end());
    }
};

// Args comes by value so its strings outlive the argv pointers taken from them; argc counts only
// the words, and the trailing nullptr ends argv as in a real program.
CmdLineParams Parse(Args args) {
    std::vector<char*> argv;
    for (auto& w : args.words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return CmdLineParams(static_cast<int>(args.words.size()), argv.data());
}

}  // namespace

TEST(CmdLine, NoArguments) {
    const CmdLineParams p = Parse({});
    EXPECT_FALSE(p.HasSettingsFile());
    try {
        (void)p.GetSettingsFile();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The missing option is named by its long name, "setting", not by its letter.
        EXPECT_STREQ(e.what(), "Option setting not available");
    }
}

TEST(CmdLine, AcceptedForms) {
    struct Case {
        Args args;
        std::string setting, cmndir, file;
        bool python, console;
    };
    // An empty cmndir or file means that option must be absent; the settings file must be present
    // in every case.
    const std::vector<Case> cases = {
        {{"-s", "KM", "-f", "p.jpg"}, "KM", "", "p.jpg", false, false},
        {{"--setting=KM", "--console"}, "KM", "", "", false, true},
        {{"--setting", "KM", "--cmndir", "/data/x"}, "KM", "/data/x", "", false, false},
        {{"--set", "KM"}, "KM", "", "", false, false},          // unique prefix
        {{"-sKM", "-d/data", "-c"}, "KM", "/data", "", false, true},  // value joined to the letter
        {{"-s", "KM", "extra", "words"}, "KM", "", "", false, false},  // positionals dropped
        {{"-s", "KM", "--", "-f", "x.jpg"}, "KM", "", "", false, false},
        {{"--with-python", "-s", ""}, "", "", "", true, false},          // empty value accepted
        // UTF-8 stays whole, so a photograph path with umlauts is found.
        {{"-s", "KM", "--file", "/fotos/Kammmolch \xc3\xa4\xc3\xb6\xc3\xbc.jpg"}, "KM", "",
         "/fotos/Kammmolch \xc3\xa4\xc3\xb6\xc3\xbc.jpg", false, false},
    };
    for (const Case& c : cases) {
        // An empty label when only the program name is given.
        SCOPED_TRACE(c.args.words.size() > 1 ? c.args.words[1] : "");
        const CmdLineParams p = Parse(c.args);
        EXPECT_TRUE(p.HasSettingsFile());
        EXPECT_EQ(p.GetSettingsFile(), c.setting);
        EXPECT_EQ(p.HasCmnDataDir(), !c.cmndir.empty());
        if (p.HasCmnDataDir()) {
            EXPECT_EQ(p.GetCmnDataDir(), c.cmndir);
        }
        EXPECT_EQ(p.HasImageFile(), !c.file.empty());
        if (p.HasImageFile()) {
            EXPECT_EQ(p.GetImageFile(), c.file);
        }
        EXPECT_EQ(p.HasOption("with-python"), c.python);
        EXPECT_EQ(p.HasOption("console"), c.console);
        if (c.console) {
            EXPECT_EQ(p.GetOption("console"), "");
        }
        EXPECT_FALSE(p.HasOption("s"));  // keyed by long names
    }
}

// Each case expects the message to contain the quoted option; "--c" is ambiguous because it
// prefixes both cmndir and console.
TEST(CmdLine, ErrorsNameTheOption) {
    const struct {
        Args args;
        const char* named;
    } cases[] = {
        {{"--c"}, "'--c'"},                        // cmndir or console
        {{"-s", "KM", "-s", "SA"}, "'--setting'"},  // given twice
        {{"--console", "-c"}, "'--console'"},       // a switch twice
        {{"--foo"}, "'--foo'"},
        {{"-s", "KM", "-x"}, "'-x'"},
        {{"-s"}, "'--setting'"},                    // value missing at the end
        {{"--console=yes"}, "'--console'"},         // value to a switch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.words[1]);
        try {
            (void)Parse(c.args);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

TEST(CmdLine, TextConstructorIsEmpty) {
    // The text constructor parses nothing: even "-s KM" leaves no settings file.
    const CmdLineParams p(std::string("-s KM"));
    EXPECT_FALSE(p.HasSettingsFile());
}

TEST(CmdLine, ErrorTextIsLookedUpAtTheMomentOfUse) {
    // Only this one source text is translated; every other text passes through unchanged.
    bp::SetTextTranslator([](const char* source) {
        return std::string(source) == "Option %s not available" ? "Option %s fehlt" : source;
    });
    const CmdLineParams p = Parse({});
    try {
        (void)p.GetImageFile();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The translated format gets the long name "file" in place of %s.
        EXPECT_STREQ(e.what(), "Option file fehlt");
    }
    // Removing the lookup leaves the global translator empty for later tests; the same object
    // still throws, now with the source text.
    bp::SetTextTranslator(nullptr);
    EXPECT_THROW(p.GetImageFile(), std::runtime_error);
}
