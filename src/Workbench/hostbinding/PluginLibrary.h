#pragma once
// What Workbench and Lineup share of binding plugin libraries by the names
// their settings give: the library handle, the translation catalogue named
// after a library, and the database connector of a species module.

#include <memory>
#include <initializer_list>
#include <string>

class IApp;
class cDBConnector;
class wxDynamicLibrary;
class wxLocale;

// A loaded library (every symbol resolved at once); unloaded when destroyed
// unless kept for the process.
class cPluginLibrary {
public:
    explicit cPluginLibrary(const std::string& path);
    ~cPluginLibrary();
    cPluginLibrary(const cPluginLibrary&) = delete;
    cPluginLibrary& operator=(const cPluginLibrary&) = delete;

    bool IsLoaded() const;
    // Null when the library has no such symbol.
    void* GetSymbol(const char* name) const;
    // The library stays loaded until the process ends (its objects live on).
    void KeepForever();

private:
    std::unique_ptr<wxDynamicLibrary> Library;
};

// Adds the catalogue named after the library (no folders, no extension).
void LoadLocaleForModule(wxLocale* locale, const std::string& name);

// Sets the user's language up with the program's catalogues, looked up beside
// the program and in the common data folder.
void InitProgramLocale(wxLocale& locale, const std::string& cmnDataDir,
                       std::initializer_list<const char*> catalogues);

// Loads the connector library of that name (resolved beside the program) into
// library and makes its connector with the application object. Null when the
// library exports no factory or the factory makes nothing; file_not_found
// naming the library when it cannot be loaded.
cDBConnector* BindDBConnector(const std::string& name, IApp* app, std::unique_ptr<cPluginLibrary>& library);
