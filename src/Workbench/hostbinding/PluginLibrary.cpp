/*
 * These helpers bind plugin libraries by name. A library is loaded with every symbol resolved at
 * load time, while the toolkit's own log messages are suppressed so that callers can report
 * failures themselves. The locale helpers register catalogue folders before adding catalogues.
 * Connector binding loads a library and calls its exported factory.
 */
#include "PluginLibrary.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "DBConnector.h"
#include "ModuleNames.h"
#include "ProgramFolder.h"
#include "exceptions.h"

cPluginLibrary::cPluginLibrary(const std::string& path) : Library(new wxDynamicLibrary)
{
    wxLogNull quiet;  // only our own error reaches the user
    // A failed load does not throw here; it only leaves IsLoaded false.
    Library->Load(wxString::FromUTF8(path), wxDL_NOW);
}

cPluginLibrary::~cPluginLibrary()
{
    // After KeepForever detaches the handle, IsLoaded is false, so the library is not unloaded
    // here.
    if (Library && Library->IsLoaded())
        Library->Unload();
}

bool cPluginLibrary::IsLoaded() const { return Library && Library->IsLoaded(); }

void* cPluginLibrary::GetSymbol(const char* name) const
{
    if (!IsLoaded())
        return nullptr;
    wxLogNull quiet;
    return Library->GetSymbol(name);
}

void cPluginLibrary::KeepForever()
{
    if (Library)
        Library->Detach();
}

void LoadLocaleForModule(wxLocale* locale, const std::string& name)
{
    if (!locale)
        return;
    wxLogNull quiet;  // a library without a catalogue is fine
    // GetName strips folders and the extension, so "/opt/x/libFoo.so" adds catalogue "libFoo".
    locale->AddCatalog(wxFileName(wxString::FromUTF8(name)).GetName());
}

void InitProgramLocale(wxLocale& locale, const std::string& cmnDataDir,
                       std::initializer_list<const char*> catalogues)
{
    {
        wxLogNull quiet;  // missing system catalogues are no error
        locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    // Catalogues lie beside the program (where "." pointed originally) and in
    // the common data folder.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(ProgramFolder()));
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(cmnDataDir));
    wxLogNull quiet;
    for (const char* catalogue : catalogues)
        locale.AddCatalog(catalogue);
}

cDBConnector* BindDBConnector(const std::string& name, IApp* app, std::unique_ptr<cPluginLibrary>& library)
{
    // This replaces whatever the caller's pointer held. On a load failure the unloaded object
    // stays in library, and the function throws.
    library = std::make_unique<cPluginLibrary>(FindModuleInPath(name));
    if (!library->IsLoaded())
        throw file_not_found(name);
    auto factory = reinterpret_cast<GetDBConnectorFunction>(library->GetSymbol("GetDBConnector"));
    return factory ? factory(app) : nullptr;
}
