#pragma once
// Reads a whole file into memory, every read checked: a file that cannot be
// read to its end is an error, never a shorter content.

#include <string>

namespace bp {

// Throws file_not_found (with the path) when the file cannot be opened, and
// std::runtime_error naming the file when a read fails or ends before the
// size the file had when it was opened.
std::string ReadFileBytes(const std::string& path);

}  // namespace bp
