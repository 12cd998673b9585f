#include "DirectoryLock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::set<std::string> DirectoryLock::lockedDirs;
std::mutex DirectoryLock::lockedDirsMutex;

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Opens the lock file and takes the write lock on all of it without waiting.
// Returns the descriptor, or -1 when another holder has it.
int openAndLock(const std::string& path) {
    // Retried when a holder deleted the file between our open and our lock:
    // a lock on an unlinked file would exclude nobody.
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            throwErrno("Cannot open lock file " + path);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EAGAIN || err == EACCES)
                return -1;
            errno = err;
            throwErrno("Cannot lock " + path);
        }
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) != 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            throwErrno("Cannot examine lock file " + path);
        }
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return fd;
        ::close(fd);
    }
}

}  // namespace

DirectoryLock::DirectoryLock(const std::string& folder) {
    LockFile = folder;
    if (!LockFile.empty() && LockFile.back() != '/')
        LockFile += '/';
    LockFile += "flock.lock";

    struct stat st = {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) {
        if (folder.empty() || errno == ENOENT || errno == ENOTDIR)
            throw bp::file_lock_error("A" + folder);
        throwErrno("Cannot examine " + folder);
    }

    {
        std::lock_guard<std::mutex> guard(lockedDirsMutex);
        if (!lockedDirs.insert(LockFile).second)
            throw bp::file_lock_error("B" + folder);
    }
    try {
        Fd = openAndLock(LockFile);
        if (Fd < 0)
            throw bp::file_lock_error("C" + LockFile);
    } catch (...) {
        std::lock_guard<std::mutex> guard(lockedDirsMutex);
        lockedDirs.erase(LockFile);
        throw;
    }
}

DirectoryLock::~DirectoryLock() {
    // Unlinking while the lock is held leaves no moment in which a second
    // holder could lock the same file; a newcomer that opened the old file
    // notices the changed inode and starts over.
    ::unlink(LockFile.c_str());
    ::close(Fd);
    std::lock_guard<std::mutex> guard(lockedDirsMutex);
    lockedDirs.erase(LockFile);
}
