/*
 * Picks out a folder's photographs and hands one of them to Workbench. Names are tested by
 * extension, one directory level is listed in the listing's order, and that list is filtered
 * through the caller's accept function with progress reported after each picture.
 * WorkbenchArguments builds the argument vector for a chosen picture.
 */
#include "PictureFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <boost/program_options/parsers.hpp>

#include "Profiles.h"

namespace fs = std::filesystem;

namespace lineup {

bool IsPhotograph(const std::string& fileName)
{
    // Names shorter than ".jpg" cannot match; ".jpg" itself, four characters long, does.
    if (fileName.size() < 4)
        return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".jpg";
}

std::string FolderOf(const std::string& path)
{
    std::string folder = fs::path(path).parent_path().string();
    // parent_path of "/a/b.jpg" is "/a"; the loop strips trailing separators but keeps a lone "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::vector<std::string> ListPhotographs(const std::string& folder)
{
    std::vector<std::string> pictures;
    std::error_code ec;
    // An error opening or advancing the listing ends it with what was gathered so far, so an
    // unreadable folder gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        // The entry's own error code lets a broken entry be skipped without ending the listing.
        if (name.empty() || name[0] == '.' || !IsPhotograph(name) || !it->is_regular_file(fileEc))
            continue;
        pictures.push_back((fs::path(folder) / name).string());
    }
    return pictures;
}

std::vector<std::string> AcceptedPhotographs(const std::string& folder,
                                             const std::function<bool(const std::string&)>& accept,
                                             const std::function<void(int done, int total)>& progress)
{
    const std::vector<std::string> found = ListPhotographs(folder);
    std::vector<std::string> accepted;
    int done = 0;
    for (const std::string& picture : found) {
        if (accept(picture))
            accepted.push_back(picture);
        if (progress)
            progress(++done, static_cast<int>(found.size()));
    }
    return accepted;
}

std::vector<std::string> WorkbenchArguments(const std::string& program, const luProfile& profile,
                                            const std::string& picture)
{
    std::vector<std::string> args{program, "-s", profile.ModuleFile, "-f", picture};
    // The extra options come after the picture, each split piece as one argument.
    for (const std::string& option : boost::program_options::split_unix(profile.CmdOptions))
        args.push_back(option);
    return args;
}

}  // namespace lineup
