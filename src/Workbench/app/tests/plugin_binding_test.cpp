// Binding the pattern plugin (the real newt module) and general plugins
// (small libraries made for these tests) by the names the settings give.

#include <gtest/gtest.h>

#include <map>

#include <wx/app.h>

#include "IApp.h"
#include "ILog.h"
#include "ISettings.h"
#include "PatPlugin.h"
#include "PluginBinding.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"

namespace {

using TestApp = FakeApp;

// wxTheApp is the FakeApp that main hands to RunWxTests, which is what makes this cast valid.
TestApp& app() { return *static_cast<TestApp*>(wxTheApp); }

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the log and settings, so every test starts with no keys set and an empty log.
        app().Log.Lines.clear();
        app().Settings.Values.clear();
    }
    // Writes into the "KM" section, which the binding reads as the module's settings in these
    // tests.
    void set(const std::string& key, const std::string& value) { app().Settings.SetOption("KM", key, value); }
    // Returns an empty text on success and the exception text otherwise; the library is destroyed
    // when this helper returns.
    std::string bindPatternPluginError()
    {
        std::unique_ptr<cPluginLibrary> library;
        try {
            BindPatternPlugin(app().Settings, &app(), &app().Log, nullptr, library);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST(PluginNames, ListsAndPaths)
{
    // Empty pieces between separators vanish, and a list of separators only gives nothing.
    EXPECT_EQ(SplitPluginList(" a.dll,,b.dll\t"), (std::vector<std::string>{"a.dll", "b.dll"}));
    EXPECT_TRUE(SplitPluginList(" ,\t").empty());
    const std::string bin = BP_BIN_DIR;
    // Names ending in ".dll" resolve to ".so" files; relative ones go below the binary folder's
    // "Plugins", absolute ones stay unchanged.
    EXPECT_EQ(PluginFolderPath("a.dll"), bin + "/Plugins/a.so");
    EXPECT_EQ(PluginFolderPath("sub/g.dll"), bin + "/Plugins/sub/g.so");
    EXPECT_EQ(PluginFolderPath("/opt/x/g.so"), "/opt/x/g.so");
    EXPECT_EQ(PatternPluginPath("NewtModule.dll"), bin + "/NewtModule.so");
}

TEST_F(BindingTest, TheNewtModuleBindsAndItsParameterTextIsChecked)
{
    set("PatternPlugin", "NewtModule.dll");
    std::unique_ptr<cPluginLibrary> library;
    cPatPlugin* plugin = BindPatternPlugin(app().Settings, &app(), &app().Log, nullptr, library);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetName(), "NewtModule");
    EXPECT_EQ(app().Log.Lines.back(), "J Loaded Pattern plugin NewtModule.dll");
    const std::string params = plugin->GetParameterString();

    set("ParamString", params);
    // The plugin's own parameter text passes the check.
    EXPECT_EQ(bindPatternPluginError(), "");
    set("ParamString", params + " ");
    const std::string error = bindPatternPluginError();
    // rfind at position 0 tests only for the prefix; the plugin's actual text must follow "needed:
    // ".
    EXPECT_EQ(error.rfind("The pattern plugin has wrong wrong comparison parameters. This is\n", 0), 0u);
    EXPECT_NE(error.find("\nneeded: " + params), std::string::npos);
    // The marker is the last log line, written just before the throw.
    EXPECT_EQ(app().Log.Lines.back(), "M [] F52");
}

TEST_F(BindingTest, PatternPluginFailuresEndTheBinding)
{
    // With no "PatternPlugin" key the settings lookup itself fails.
    EXPECT_EQ(bindPatternPluginError(), "missing PatternPlugin");
    set("PatternPlugin", "nope.dll");
    EXPECT_EQ(bindPatternPluginError(), "Datei nope.dll nicht gefunden!");
    set("PatternPlugin", "Plugins/TestGeneralA.dll");  // a library without GetPatPlugin
    EXPECT_EQ(bindPatternPluginError(), "PatternPlugin ist invalid!");
}

TEST_F(BindingTest, GeneralPluginsLoadInOrderUntilTheFirstFailure)
{
    set("GeneralPlugins", " TestGeneralA.dll,,TestGeneralMissing.dll\tTestGeneralB.dll");
    auto plugins = BindGeneralPlugins(app().Settings, &app(), &app().Log, nullptr);
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0]->GetName(), "TestGeneralA");
    const std::vector<std::string> expected = {
        "M [] F533",
        "E [] Cannot load Plugin " + std::string(BP_BIN_DIR) + "/Plugins/TestGeneralMissing.so!"};
    // The failure leaves exactly the marker and the error line; no success entries are logged for
    // general plugins.
    EXPECT_EQ(app().Log.Lines, expected);
}

TEST_F(BindingTest, InvalidGeneralPluginsAreNamedWithTheirMarker)
{
    // A factory that returns null and a library without the factory each fail with their own
    // marker.
    const struct { const char* name; const char* marker; } cases[] = {
        {"TestGeneralNull.dll", "F55"},
        {"TestGeneralNoFactory.dll", "F54"},
    };
    for (const auto& c : cases) {
        app().Log.Lines.clear();
        set("GeneralPlugins", c.name);
        EXPECT_TRUE(BindGeneralPlugins(app().Settings, &app(), &app().Log, nullptr).empty());
        // Each failure logs its marker first, then the error that BindGeneralPlugins catches.
        ASSERT_EQ(app().Log.Lines.size(), 2u) << c.name;
        EXPECT_EQ(app().Log.Lines[0], std::string("M [] ") + c.marker);
        EXPECT_NE(app().Log.Lines[1].find(" is invalid"), std::string::npos) << app().Log.Lines[1];
    }
    app().Log.Lines.clear();
    set("GeneralPlugins", "");
    // An empty list binds nothing and logs nothing.
    EXPECT_TRUE(BindGeneralPlugins(app().Settings, &app(), &app().Log, nullptr).empty());
    EXPECT_TRUE(app().Log.Lines.empty());
}

}  // namespace

int main(int argc, char** argv)
{
    // The FakeApp made here becomes wxTheApp, which app() depends on.
    return RunWxTests(argc, argv, new TestApp);
}
