/*
 * Turns library and program names from settings files into names usable here: ".dll" becomes ".so"
 * and ".exe" is dropped. Relative names are placed under the program folder and normalised
 * lexically. wxModuleFileName returns names unchanged.
 */
#include "ModuleNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string FindModuleInPath(const std::string& name)
{
    // An empty name stays empty instead of becoming the program folder.
    if (name.empty())
        return name;
    fs::path p(name);
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".dll")
        p.replace_extension(".so");
    else if (ext == ".exe")
        p.replace_extension();
    if (p.is_relative())
        p = fs::path(ProgramFolder()) / p;
    return p.lexically_normal().string();
}

std::string wxModuleFileName(const std::string& name)
{
    return name;
}
