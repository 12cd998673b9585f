#pragma once
// The folder of the running program: where the suite finds what it installs
// beside itself (plugins, default settings, manuals), never the working folder.

#include <string>

// No trailing slash.
std::string ProgramFolder();
