/*
 * Reads whole files through a POSIX descriptor that is opened without blocking and checked with
 * fstat to be a regular file before any read. A total shorter than the size seen at opening is an
 * error. FileErrorCause turns an errno into user text, and RegularFileProblem applies it to a stat
 * of a path without opening the path.
 */
#include "ReadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "exceptions.h"

namespace bp {

namespace {

// Closes the descriptor when it leaves scope, so each throw in ReadFileBytes releases it.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void readFailed(const std::string& path, const std::string& why) {
    throw std::runtime_error("Cannot read file '" + path + "': " + why);
}

}  // namespace

std::string FileErrorCause(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "not found";
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        return std::generic_category().message(error);
    }
}

std::string RegularFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return FileErrorCause(errno);
    // An empty result means a regular file; callers test for emptiness.
    return S_ISREG(st.st_mode) ? std::string() : NotRegularFile;
}

std::string ReadFileBytes(const std::string& path) {
    // Without waiting: opening a FIFO to read blocks until a writer comes.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    // Every open failure is thrown as file_not_found, whatever errno holds.
    if (file.fd < 0)
        throw file_not_found(path);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        readFailed(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        readFailed(path, NotRegularFile);
    std::string bytes;
    // The size comes from fstat; it is 0 for /proc files, which then grow the string as they are
    // read.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n < 0) {
            // An interrupted read is retried, not reported.
            if (errno == EINTR)
                continue;
            readFailed(path, std::strerror(errno));
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    // Files in /proc and the like report no size; a regular file that ends
    // early was cut while we read it.
    if (bytes.size() < static_cast<std::size_t>(st.st_size))
        readFailed(path, "the file ended after " + std::to_string(bytes.size()) + " of " +
                             std::to_string(st.st_size) + " bytes");
    return bytes;
}

}  // namespace bp
