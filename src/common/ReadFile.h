#pragma once
// Reads a whole file into memory, every read checked: a file that cannot be
// read to its end is an error, never a shorter content.

#include <string>

namespace bp {

// Throws file_not_found (with the path) when the file cannot be opened, and
// std::runtime_error naming the file when a read fails or ends before the
// size the file had when it was opened.
std::string ReadFileBytes(const std::string& path);

// Why the path cannot be read as a regular file: empty when it names one
// (links followed), else "not found", "permission denied", "not a regular
// file" or the system's text. Opening a FIFO or a device would block until
// someone writes to it, so readers ask this before they open a path.
std::string WhyNotRegularFile(const std::string& path);

// The system error of a failed open or stat in the words of WhyNotRegularFile.
std::string FileErrorCause(int error);

}  // namespace bp
