/*
 * Reads the /proc/self/exe link for the program's folder and returns the working folder when that
 * link cannot be read.
 */
#include "ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path().string();
    return exe.parent_path().string();
}
