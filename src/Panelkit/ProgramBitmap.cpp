/*
 * Loads a tool bitmap from a path under the program's folder. If the file is missing or won't
 * load, it falls back to the given stock toolbar icon.
 */
#include "ProgramBitmap.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "ModuleNames.h"

wxBitmap LoadProgramBitmap(const std::string& relativePath, const wxArtID& stock)
{
    const std::string path = ProgramFolder() + "/" + relativePath;
    wxBitmap bitmap;
    if (wxFileName::FileExists(wxString::FromUTF8(path.c_str()))) {
        wxLogNull quiet;  // a damaged file falls back below
        bitmap.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_ANY);
    }
    // This covers both a missing file and a file that exists but failed to load.
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(stock, wxART_TOOLBAR);
    return bitmap;
}
