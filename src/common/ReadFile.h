#pragma once
// Reads a whole file into memory, every read checked: a file that cannot be
// read to its end is an error, never a shorter content.

#include <string>

namespace bp {

// Throws file_not_found (with the path) when the file cannot be opened, and
// std::runtime_error naming the file when it is no regular file, or a read
// fails or ends before the size the file had when it was opened.
std::string ReadFileBytes(const std::string& path);

// The reason given for a FIFO, a device or a folder: reading one would wait
// for a writer or fail. A constant of each translation unit, since this
// library is linked into several shared objects, which must not each define
// one global of that name.
constexpr char NotRegularFile[] = "not a regular file";

// A file error for the user: "not found", "permission denied" or the
// system's text.
std::string FileErrorCause(int error);

// Why the path names no regular file ("not found", "permission denied",
// NotRegularFile or the system's text), or empty when it does.
std::string RegularFileProblem(const std::string& path);

}  // namespace bp
