#pragma once
// Where a plugin's manual lies: below the folder "Help" beside the program,
// under the name the translation catalogue gives.

#include <string>

// Whether a relative path names a file inside the folder "Help": no absolute
// path, no ".." and "Help" as its first part.
bool IsPathInsideHelpFolder(const std::string& path);

// The manual to open for a plugin's help path: its translation when that
// stays inside the Help folder, otherwise the path itself; a relative path is
// taken relative to the program's folder.
std::string ResolveHelpFile(const std::string& helpFile);
