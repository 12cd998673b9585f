/*
 * Tests WriteFileAtomically and AtomicFile inside a fresh mkdtemp folder for each test. They check
 * contents, permissions, that no temporary file is left (through countEntries), that error text
 * names the target, and how links are followed.
 */
#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int countEntries(const std::string& dir) {
    int n = 0;
    DIR* d = ::opendir(dir.c_str());
    // Every entry but . and .. is counted, so a leftover temporary file raises the count.
    while (dirent* e = ::readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(d);
    return n;
}

// The text of the io_error that writing target raises; empty when none.
std::string failureOf(const std::string& target) {
    try {
        bp::WriteFileAtomically(target, "new");
    } catch (const bp::io_error& e) {
        return e.what();
    }
    return "";
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/atomicfileXXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl and creates the folder.
        Dir = ::mkdtemp(tmpl);
    }
    // Write permission is given back first, because one test makes the folder read-only and rm
    // would then fail.
    void TearDown() override {
        ::chmod(Dir.c_str(), 0700);
        std::system(("rm -rf '" + Dir + "'").c_str());
    }
    std::string Dir;
};

TEST_F(AtomicFileTest, ReplacesContentAndKeepsTheOldPermissions) {
    const std::string f = Dir + "/data.db";
    bp::WriteFileAtomically(f, "first");
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // A file written for the first time gets the umask's permissions.
    EXPECT_EQ(st.st_mode & 0777, bp::NewFileMode());
    ::chmod(f.c_str(), 0640);
    // Seven bytes with an embedded NUL check that writing is binary and not cut at a zero.
    bp::WriteFileAtomically(f, std::string("se\0cond", 7));
    EXPECT_EQ(readFile(f), std::string("se\0cond", 7));
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the target is left; the temporary file was renamed over it.
    EXPECT_EQ(countEntries(Dir), 1);
}

TEST_F(AtomicFileTest, TemporaryNameKeepsTheExtensionAndVanishesWithoutCommit) {
    const std::string f = Dir + "/belly.png";
    {
        bp::AtomicFile file(f);
        const std::string& tmp = file.tempPath();
        EXPECT_EQ(tmp.substr(tmp.size() - 4), ".png");
        EXPECT_EQ(tmp.substr(0, Dir.size() + 1), Dir + "/");
        std::fputs("abc", file.stream());
    }
    // Destruction without commit removes the temporary file, and the target was never created.
    EXPECT_EQ(countEntries(Dir), 0);
}

TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndSaysWhichFile) {
    // Root ignores permission bits, so the failure would not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string f = Dir + "/table.txt";
    bp::WriteFileAtomically(f, "old");
    ::chmod(Dir.c_str(), 0500);
    // With the folder at 0500 the temporary file cannot be created; the message must hold the
    // path.
    EXPECT_NE(failureOf(f).find(f), std::string::npos);
    EXPECT_EQ(readFile(f), "old");
}

TEST_F(AtomicFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    const std::string f = Dir + "/animals.txt";
    bp::WriteFileAtomically(f, "old");
    ::chmod(f.c_str(), 0444);
    ASSERT_EQ(::symlink("animals.txt", (Dir + "/link.txt").c_str()), 0);
    // The file is refused both directly and through a link, and each message names the path that
    // was passed.
    for (const std::string& target : {f, Dir + "/link.txt"})
        EXPECT_NE(failureOf(target).find(target), std::string::npos) << target;
    EXPECT_EQ(readFile(f), "old");
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Only the file and the link remain.
    EXPECT_EQ(countEntries(Dir), 2);
}

TEST_F(AtomicFileTest, ARenameThatCannotHappenIsReportedAndTheTargetStays) {
    // A folder in the target's place cannot be replaced by a file; this works as root too.
    const std::string f = Dir + "/occupied";
    ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
    // Construction succeeds; only commit's rename fails, because a folder occupies the target.
    bp::AtomicFile file(f);
    file.write("x");
    EXPECT_THROW(file.commit(), bp::io_error);
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndItsFileIsReplacedBesideIt) {
    // The real files lie in another folder, as in a synchronised one.
    const std::string real = Dir + "/synced";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    struct Case {
        const char* link;
        const char* leadsTo;  // as the link holds it
        const char* file;     // the file it ends at, below Dir
    };
    const Case cases[] = {
        {"abs.txt", "", "synced/abs.txt"},  // absolute: filled in below
        {"rel.db", "synced/rel.db", "synced/rel.db"},
        {"chain.xml", "synced/hop.xml", "synced/end.xml"},  // hop.xml links on to end.xml
        {"dangling.txt", "synced/new.txt", "synced/new.txt"},
    };
    ASSERT_EQ(::symlink("end.xml", (real + "/hop.xml").c_str()), 0);
    for (const Case& c : cases) {
        const std::string link = Dir + "/" + c.link;
        const std::string file = Dir + "/" + c.file;
        // An empty leadsTo stands for the absolute path of the file itself.
        const std::string leadsTo = *c.leadsTo ? c.leadsTo : file;
        // The dangling link's file does not exist before it is written through the link.
        if (std::string(c.link) != "dangling.txt")
            bp::WriteFileAtomically(file, "old");
        ASSERT_EQ(::symlink(leadsTo.c_str(), link.c_str()), 0) << c.link;
        // Only rel.db gets other permissions, to check that they survive replacement through a
        // link.
        if (std::string(c.link) == "rel.db")
            ::chmod(file.c_str(), 0604);

        bp::WriteFileAtomically(link, std::string("new ") + c.link);
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link;
        EXPECT_EQ(readFile(file), std::string("new ") + c.link);
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, std::string(c.link) == "rel.db" ? 0604u : bp::NewFileMode()) << c.link;
    }
    // Nothing but the links is left beside them, nothing but the files beside those.
    EXPECT_EQ(countEntries(Dir), 5);
    // Dir holds four links plus the synced folder; synced holds abs.txt, rel.db, hop.xml, end.xml
    // and new.txt.
    EXPECT_EQ(countEntries(real), 5);

    // A loop of links is reported, not followed for ever.
    ASSERT_EQ(::symlink("loop2", (Dir + "/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (Dir + "/loop2").c_str()), 0);
    // loop1 and loop2 lead to each other.
    EXPECT_THROW(bp::WriteFileAtomically(Dir + "/loop1", "x"), bp::io_error);
}

TEST_F(AtomicFileTest, AMissingFolderIsAnError) {
    EXPECT_THROW(bp::AtomicFile(Dir + "/nope/x.txt"), bp::io_error);
    // A path ending in a slash names a folder, not a file.
    EXPECT_THROW(bp::AtomicFile(Dir + "/"), bp::io_error);
}

}  // namespace
