#include "DirectoryLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <system_error>

#include <fcntl.h>

#include "db_test_support.h"

namespace fs = std::filesystem;
using dbtest::TempDir;

namespace {

std::string lockReason(const std::string& folder) {
    try {
        DirectoryLock lock(folder);
    } catch (const bp::file_lock_error& e) {
        EXPECT_EQ(std::string(e.what()), "Could not lock " + e.reason());
        return e.reason();
    }
    return "granted";
}

// 0: another process could lock the folder now, 1: the system refuses it.
// (A forked child shares this process's list of held folders, so it asks the
// system directly.)
int probeFromChild(const std::string& folder) {
    return dbtest::inChild([&] {
        const int fd = open((folder + "/flock.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        return fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : 1;
    });
}

}  // namespace

TEST(DirectoryLock, ReasonsWithinOneProcess) {
    TempDir dir;
    EXPECT_EQ(lockReason(dir.file("missing")), "A" + dir.file("missing"));
    EXPECT_EQ(lockReason(""), "A");
    {
        DirectoryLock first(dir.path());
        EXPECT_EQ(first.lockFilePath(), dir.path() + "/flock.lock");
        EXPECT_TRUE(fs::exists(dir.file("flock.lock")));
        EXPECT_EQ(lockReason(dir.path()), "B" + dir.path());
        // The same text with a trailing "/" names the same lock file.
        EXPECT_EQ(lockReason(dir.path() + "/"), "B" + dir.path() + "/");
        // Another spelling passes the process's list; the system refuses it,
        // and the first lock is still held for other processes.
        EXPECT_EQ(lockReason(dir.path() + "/."), "C" + dir.path() + "/./flock.lock");
        EXPECT_EQ(probeFromChild(dir.path()), 1);
    }
    // Released: the file is gone and the failed attempts left no trace.
    EXPECT_FALSE(fs::exists(dir.file("flock.lock")));
    EXPECT_EQ(lockReason(dir.path()), "granted");
    EXPECT_EQ(lockReason(dir.path() + "/."), "granted");
    EXPECT_EQ(probeFromChild(dir.path()), 0);
}

TEST(DirectoryLock, HeldByAnotherProcessUntilItDies) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        DirectoryLock lock(dir.path());
        char c = 'x';
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);

    EXPECT_EQ(lockReason(dir.path()), "C" + dir.path() + "/flock.lock");
    EXPECT_TRUE(fs::exists(dir.file("flock.lock")));  // the holder's file is untouched

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The stale lock file is reused as it stands.
    ASSERT_TRUE(fs::exists(dir.file("flock.lock")));
    EXPECT_EQ(lockReason(dir.path()), "granted");
}

TEST(DirectoryLock, AFileInPlaceOfTheFolderIsASystemError) {
    TempDir dir;
    dbtest::writeBytes(dir.file("plain"), "x");
    EXPECT_THROW(DirectoryLock lock(dir.file("plain")), std::system_error);
}
