#pragma once
// The pictures of a folder that Lineup steps through, and the argument
// vector that hands one of them to Workbench.

#include <functional>
#include <string>
#include <vector>

namespace lineup {

struct luProfile;

// A photograph by its name: ".jpg" in any letter case ("IMG_0001.JPG").
bool IsPhotograph(const std::string& fileName);

// The folder of a path, without a trailing separator.
std::string FolderOf(const std::string& path);

// The photographs of the folder, as folder + "/" + name: plain files only,
// no sub-folders and no hidden entries, in the order of the listing.
std::vector<std::string> ListPhotographs(const std::string& folder);

// The photographs of the folder that may be processed (accept: the
// connector's answer is 0), asked in the order of the listing; progress gets
// the number done after each. An exception of accept leaves.
std::vector<std::string> AcceptedPhotographs(const std::string& folder,
                                             const std::function<bool(const std::string&)>& accept,
                                             const std::function<void(int done, int total)>& progress);

// Workbench started on the picture: program, "-s", the profile's module
// settings name, "-f", the picture, then the profile's extra options split
// as a command line is (blanks separate, quotes group, backslash escapes).
// Every piece is one argument, whatever characters a file name holds.
std::vector<std::string> WorkbenchArguments(const std::string& program, const luProfile& profile,
                                            const std::string& picture);

}  // namespace lineup
