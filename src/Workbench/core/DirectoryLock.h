#pragma once
// A folder reserved for one holder: one DirectoryLock object within the
// process, one process among all that reach the folder. The lock is an open
// file description lock on "flock.lock" in the folder, so it belongs to this
// object's descriptor alone (a second open of the file, in this process or
// another, is refused) and the system drops it when the holder dies.

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace bp {

// The reason is a code letter followed directly by a path: "A" + folder (no
// such folder), "B" + folder (this process holds it already), "C" + lock file
// (another holder has it).
class file_lock_error : public std::runtime_error {
public:
    explicit file_lock_error(const std::string& reason)
        : std::runtime_error("Could not lock " + reason), Reason(reason) {}
    const std::string& reason() const { return Reason; }

private:
    std::string Reason;
};

}  // namespace bp

class DirectoryLock {
public:
    // Takes the lock or throws bp::file_lock_error; other system failures
    // throw std::system_error.
    explicit DirectoryLock(const std::string& folder);
    // Deletes the lock file while the lock is still held, then releases it.
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    const std::string& lockFilePath() const { return LockFile; }

private:
    std::string LockFile;
    int Fd = -1;

    // Lock file paths held by this process, compared byte for byte.
    static std::set<std::string> lockedDirs;
    static std::mutex lockedDirsMutex;
};
