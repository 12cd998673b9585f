#pragma once
// Scratch folders, files as bytes, child processes and a write failure on
// demand, for the pattern database tests.

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ILog.h"
#include "TempFolder.h"

namespace dbtest {

// A scratch folder addressed by text; permissions a test took away are
// given back first, so that it can be removed.
class TempDir {
public:
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::string file(const std::string& name) const { return Path + "/" + name; }
    const std::string& path() const { return Path; }

private:
    testsupport::TempFolder Folder{"bp-stomachdb"};
    std::string Path = Folder.path().string();
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process; returns its exit code (-signal when killed).
inline int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Writes of more than a few bytes fail with EFBIG while it lives (root ignores
// folder permissions, file size limits it does not).
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes = 16) {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = Old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~WriteLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

struct RecordingLog : ILog {
    void Journal(const std::string& text) override { Lines.push_back("J " + text); }
    void Message(const std::string& text, const std::string& c) override { Lines.push_back("M " + c + ": " + text); }
    void Error(const std::string& text, const std::string& c) override { Lines.push_back("E " + c + ": " + text); }
    void Warning(const std::string& text, const std::string& c) override { Lines.push_back("W " + c + ": " + text); }
    bool has(const std::string& prefix) const {
        for (const auto& l : Lines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> Lines;
};

}  // namespace dbtest
