#pragma once
// The one way the suite replaces a file: everything is written to a temporary
// file in the target's folder, synced and renamed over the target, so that a
// crash or a full disk at any moment leaves either the old or the new file.
// A target that is a symbolic link stays one: the file it leads to is
// replaced, beside that file.

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace bp {

// A file could not be written, synced or renamed; the text names the file.
class io_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    // Creates the temporary file beside the file the target leads to. Its name keeps the target's extension,
    // because image codecs choose the format by it. Throws io_error, also when the target exists and the
    // user may not write it.
    explicit AtomicFile(std::string target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& target() const { return Target; }
    // For writers that open the file by name themselves (image codecs).
    const std::string& tempPath() const { return TempPath; }

    void write(const void* data, std::size_t size);  // throws io_error
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    // A stdio stream on the temporary file, for writers that want one; it
    // stays owned by this object.
    std::FILE* stream();

    // Flushes, syncs, gives the file the old file's permissions (or those the
    // umask allows), renames it over the target and syncs the folder.
    // Throws io_error; the target is then unchanged.
    void commit();

private:
    void closeHandles() noexcept;
    [[noreturn]] void fail(const std::string& what) const;

    std::string Target;
    std::string Path;  // the file written: Target with its links followed
    std::string TempPath;
    int Fd = -1;
    std::FILE* Stream = nullptr;
    bool Committed = false;
};

// Replaces target by bytes in one step. Throws io_error.
void WriteFileAtomically(const std::string& target, const std::string& bytes);

// The permissions a new file gets under the process umask (read once).
unsigned NewFileMode();

}  // namespace bp
