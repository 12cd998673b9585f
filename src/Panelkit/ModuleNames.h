#pragma once
// Library and program names from settings files become names the loader and
// the process starter can use here.

#include <string>

#include "ProgramFolder.h"

// "X.dll" -> "X.so", "X.exe" -> "X" (extension case ignored); a relative name
// is taken relative to the running program's folder, never the working folder.
std::string FindModuleInPath(const std::string& name);

// The name unchanged.
std::string wxModuleFileName(const std::string& name);
