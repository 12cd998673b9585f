#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bp {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The umask without changing it: Linux reports it in /proc, and calling
// umask() twice would race with other threads creating files meanwhile.
mode_t readUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

// The file a chain of symbolic links ends at; the path itself when it is no
// link. A link's own folder is where its relative target starts.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size) + 256);
        const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size())
            return "";
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        current = link[0] == '/' ? link : folderOf(current) + "/" + link;
    }
    return "";
}

}  // namespace

unsigned NewFileMode() {
    static const mode_t mode = 0666 & ~readUmask();
    return mode;
}

AtomicFile::AtomicFile(std::string target) : Target(std::move(target)) {
    if (Target.empty() || Target.back() == '/')
        throw io_error("Cannot write file '" + Target + "': not a file name");
    // A link is kept: the file it leads to is the one replaced.
    Path = followLinks(Target);
    if (Path.empty()) {
        errno = ELOOP;
        fail("cannot follow the symbolic link");
    }
    // A rename would replace a file whose permissions forbid writing it; a
    // direct write would fail, and so does this one.
    if (::access(Path.c_str(), W_OK) != 0 && errno != ENOENT)
        fail("the file may not be written");
    const std::string folder = folderOf(Path);
    const auto slash = Path.rfind('/');
    const std::string name = slash == std::string::npos ? Path : Path.substr(slash + 1);
    const auto dot = name.rfind('.');
    const std::string ext = (dot == std::string::npos || dot == 0) ? "" : name.substr(dot);
    const std::string stem = name.substr(0, name.size() - ext.size());

    std::string tmpl = folder + "/.~" + stem + ".XXXXXX" + ext;
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    Fd = ::mkostemps(buf.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (Fd < 0)
        fail("cannot create a temporary file");
    TempPath.assign(buf.data());
}

AtomicFile::~AtomicFile() {
    closeHandles();
    if (!Committed && !TempPath.empty())
        ::unlink(TempPath.c_str());
}

void AtomicFile::closeHandles() noexcept {
    if (Stream) {
        std::fclose(Stream);  // closes Fd too
        Stream = nullptr;
        Fd = -1;
    } else if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
}

void AtomicFile::fail(const std::string& what) const {
    const int err = errno;
    std::string text = "Cannot write file '" + Target + "': " + what;
    if (err != 0)
        text += " (" + std::string(std::strerror(err)) + ")";
    throw io_error(text);
}

void AtomicFile::write(const void* data, std::size_t size) {
    if (Stream) {
        errno = 0;
        if (size > 0 && std::fwrite(data, 1, size, Stream) != size)
            fail("write failed");
        return;
    }
    if (Fd < 0) {
        errno = 0;
        fail("the file is already closed");
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(Fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write failed");
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::FILE* AtomicFile::stream() {
    if (!Stream) {
        if (Fd < 0) {
            errno = 0;
            fail("the file is already closed");
        }
        Stream = ::fdopen(Fd, "wb");
        if (!Stream)
            fail("cannot open a stream");
    }
    return Stream;
}

void AtomicFile::commit() {
    if (Committed)
        return;
    errno = 0;
    if (Stream && std::fflush(Stream) != 0)
        fail("write failed");
    // Writers that open tempPath() by name have closed their own handle; ours
    // still reaches the same file, so the sync covers what they wrote.
    if (Fd < 0 && !Stream) {
        errno = 0;
        fail("the file is already closed");
    }
    const int fd = Stream ? fileno(Stream) : Fd;
    struct stat old;
    const mode_t mode = ::stat(Path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd, mode) != 0)
        fail("cannot set permissions");
    if (::fsync(fd) != 0)
        fail("sync failed");
    int closed;
    if (Stream) {
        closed = std::fclose(Stream);
        Stream = nullptr;
    } else {
        closed = ::close(Fd);
    }
    Fd = -1;
    if (closed != 0)
        fail("close failed");
    if (::rename(TempPath.c_str(), Path.c_str()) != 0)
        fail("rename failed");
    Committed = true;
    // Make the rename itself durable.
    const int dir = ::open(folderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WriteFileAtomically(const std::string& target, const std::string& bytes) {
    AtomicFile file(target);
    file.write(bytes);
    file.commit();
}

}  // namespace bp
