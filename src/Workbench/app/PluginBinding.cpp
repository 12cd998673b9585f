/*
 * Binds plugin libraries named in the settings. For each one it finds the path: the pattern plugin
 * lies beside the program, and relative general-plugin names go below "Plugins". It then loads the
 * library, looks up the factory symbol, calls it and checks the result, with the module's
 * translation catalogue loaded before any of this. Each failure throws std::runtime_error, or
 * file_not_found for a missing pattern library, and most failures first log a marker. The pattern
 * plugin's library goes to the caller's unique_ptr. A general plugin's library is marked to be
 * kept, and BindGeneralPlugins turns the first throw into a logged error and returns what was
 * bound before it.
 */
#include "PluginBinding.h"

#include <stdexcept>

#include <wx/filename.h>
#include <wx/intl.h>

#include "ILog.h"
#include "ISettings.h"
#include "ModuleNames.h"
#include "PatPlugin.h"
#include "TranslatedFormat.h"
#include "WndMain.h"
#include "exceptions.h"

extern "C" {
// C linkage, so the pointer type matches the factory that the library exports under the plain name
// "GetPatPlugin".
typedef cPatPlugin* (*GetPatPluginFunc)();
}

namespace {

std::string ToUtf8(const wxString& text) { return text.utf8_string(); }

// Does nothing without a log, so every binder accepts a null ILog; the second argument is always
// empty.
void Marker(ILog* log, const char* marker)
{
    if (log)
        log->Message(marker, "");
}

}  // namespace

// Empty pieces are dropped, so " a.dll,,b.dll\t" gives {"a.dll", "b.dll"} and " ,\t" gives
// nothing.
std::vector<std::string> SplitPluginList(const std::string& value)
{
    return Split(value, ", \t");
}

std::string PatternPluginPath(const std::string& name)
{
    return FindModuleInPath(name);
}

std::string PluginFolderPath(const std::string& name)
{
    // A relative name gets "Plugins" as its first folder before the search, so "sub/g.dll" becomes
    // "Plugins/sub/g.dll"; an absolute path is searched as given.
    wxFileName file(wxString::FromUTF8(name), wxPATH_NATIVE);
    if (!file.IsAbsolute())
        file.InsertDir(0, "Plugins");
    return FindModuleInPath(ToUtf8(file.GetFullPath()));
}

cPatPlugin* BindPatternPlugin(ISettings& settings, IApp* app, ILog* log, wxLocale* locale,
                              std::unique_ptr<cPluginLibrary>& library)
{
    const std::string module = settings.GetModuleSettingsFileName();
    // No default here, unlike "ParamString", so a missing key fails in the settings lookup before
    // any library is touched.
    const std::string name = settings.GetOptionString(module, "PatternPlugin");
    LoadLocaleForModule(locale, name);
    library = std::make_unique<cPluginLibrary>(PatternPluginPath(name));
    if (!library->IsLoaded())
        throw file_not_found(name);
    // GetSymbol yields null for an absent symbol, which is reported as an invalid plugin.
    auto factory = reinterpret_cast<GetPatPluginFunc>(library->GetSymbol("GetPatPlugin"));
    if (!factory)
        throw std::runtime_error(ToUtf8(_("PatternPlugin ist invalid!")));
    cPatPlugin* plugin = factory();
    if (!plugin)
        throw std::runtime_error(ToUtf8(_("Could not load PatternPlugin!")));
    plugin->SetApp(app);
    const std::string wanted = settings.GetOptionString(module, "ParamString", "");
    // An empty "ParamString" skips the check; any other value must equal the plugin's text
    // exactly, so one extra trailing blank already fails.
    if (!wanted.empty() && wanted != plugin->GetParameterString()) {
        // The marker is logged before the throw, so it appears even when the caller only sees the
        // exception text.
        Marker(log, "F52");
        throw std::runtime_error(ToUtf8(FormatTranslated(
            "The pattern plugin has wrong wrong comparison parameters. This is\nmostly due to a "
            "development version. Please report this error to the developers.\nneeded: %s",
            wxString::FromUTF8(plugin->GetParameterString()))));
    }
    if (log)
        log->Journal("Loaded Pattern plugin " + name);
    return plugin;
}

IGeneralPlugin* BindGeneralPlugin(const std::string& name, IApp* app, ILog* log, wxLocale* locale)
{
    LoadLocaleForModule(locale, name);
    const std::string path = PluginFolderPath(name);
    // Held in a unique_ptr, so any throw below destroys the library object; only a fully checked
    // plugin reaches KeepForever.
    auto library = std::make_unique<cPluginLibrary>(path);
    if (!library->IsLoaded()) {
        Marker(log, "F533");
        throw std::runtime_error(
            ToUtf8(FormatTranslated("Cannot load Plugin %s!", wxString::FromUTF8(path))));
    }
    auto factory = reinterpret_cast<GetGeneralPluginFunc>(library->GetSymbol("GetGeneralPlugin"));
    if (!factory) {
        Marker(log, "F54");
        throw std::runtime_error(
            ToUtf8(FormatTranslated("Plugin %s is invalid", wxString::FromUTF8(path))));
    }
    // Unlike the pattern plugin, which gets the application through SetApp afterwards, the general
    // factory receives it directly.
    IGeneralPlugin* plugin = factory(app);
    if (!plugin) {
        Marker(log, "F55");
        throw std::runtime_error(
            ToUtf8(FormatTranslated("Plugin %s is invalid", wxString::FromUTF8(path))));
    }
    library->KeepForever();  // general plugins live until the process ends
    return plugin;
}

std::vector<IGeneralPlugin*> BindGeneralPlugins(ISettings& settings, IApp* app, ILog* log,
                                                wxLocale* locale)
{
    std::vector<IGeneralPlugin*> plugins;
    const std::string value =
        settings.GetOptionString(settings.GetModuleSettingsFileName(), "GeneralPlugins", "");
    // One try around the whole loop: for "A, missing, B" only A is returned and B is never tried.
    try {
        for (const std::string& name : SplitPluginList(value))
            plugins.push_back(BindGeneralPlugin(name, app, log, locale));
    } catch (const std::exception& e) {
        if (log)
            log->Error(e.what(), "");
    }
    return plugins;
}
