#pragma once
// Binding plugin libraries by the names the settings give: the translation
// catalogue first, then the library with every symbol resolved at once, then
// the factory by name. Relative names of analysis and general plugins lie
// below the program's "Plugins" folder; others beside the program.

#include <memory>
#include <string>
#include <vector>

#include "IGeneralPlugin.h"
#include "PluginLibrary.h"

class IApp;
class ILog;
class ISettings;
class cPatPlugin;
class wxLocale;

// The pieces of a plugin list: commas, blanks and tabs only separate.
std::vector<std::string> SplitPluginList(const std::string& value);

// Where a plugin named in the settings is loaded from.
std::string PatternPluginPath(const std::string& name);   // beside the program
std::string PluginFolderPath(const std::string& name);    // below "Plugins" when relative

// The pattern plugin of the module settings "PatternPlugin"; checks
// "ParamString". The library is handed to the caller even when binding fails,
// so that it is unloaded only after everything made from it.
cPatPlugin* BindPatternPlugin(ISettings& settings, IApp* app, ILog* log, wxLocale* locale,
                              std::unique_ptr<cPluginLibrary>& library);

// The general plugins of "GeneralPlugins", in order; the first failure is
// logged as an error and ends the list.
std::vector<IGeneralPlugin*> BindGeneralPlugins(ISettings& settings, IApp* app, ILog* log,
                                                wxLocale* locale);
IGeneralPlugin* BindGeneralPlugin(const std::string& name, IApp* app, ILog* log, wxLocale* locale);
