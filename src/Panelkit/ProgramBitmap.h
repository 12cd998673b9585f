#pragma once
// Bitmaps of the tools, found in the folder "bitmaps" beside the program.

#include <string>

#include <wx/artprov.h>
#include <wx/bitmap.h>

// A bitmap from a path relative to the program's folder. A file that cannot be
// read gives the stock icon, since a tool without a bitmap is refused.
wxBitmap LoadProgramBitmap(const std::string& relativePath, const wxArtID& stock = wxART_FIND);
