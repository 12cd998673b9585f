/*
 * Translates a plugin's help path and builds the full path of the manual to open. ResolveHelpFile
 * keeps the translation only when it differs from the source and IsPathInsideHelpFolder accepts
 * it. It then puts the program's folder in front of a relative result.
 */
#include "HelpFile.h"

#include <vector>

#include "ModuleNames.h"
#include "TranslatedFormat.h"

bool IsPathInsideHelpFolder(const std::string& path)
{
    // Paths starting at the root, paths starting with a backslash and any path containing ':' fail
    // before the path is split.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    // For example, "Help/en/x.html" splits into Help, en and x.html and passes. "Help" alone and
    // "Help/" fail here, and "Help//x" fails in the loop below on its empty part.
    if (parts.size() < 2 || parts.front() != "Help" || parts.back().empty())
        return false;
    for (const std::string& p : parts)
        if (p == ".." || p.empty())
            return false;
    return true;
}

std::string ResolveHelpFile(const std::string& helpFile)
{
    std::string path = TranslateUtf8(helpFile.c_str());
    // A catalogue must not send the viewer outside the manuals.
    if (path != helpFile && !IsPathInsideHelpFolder(path))
        path = helpFile;
    if (!path.empty() && path[0] != '/')
        path = ProgramFolder() + "/" + path;
    return path;
}
