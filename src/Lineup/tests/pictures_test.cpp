// The picture list without a window: which files of a folder are
// photographs, the two sorters with the date cache "Filetimes.txt", and the
// arguments Workbench is started with.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ErrorLog.h"
#include "FifoDeadline.h"
#include "PictureFiles.h"
#include "Profiles.h"
#include "Sorters.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using namespace lineup;
using Strings = std::vector<std::string>;

namespace {

// Writes a one-byte file and sets both its access and modification times to seconds. ASSERT_EQ in
// a void function returns only from this helper, so the caller's later checks still run after a
// failure.
void Touch(const fs::path& p, time_t seconds)
{
    std::ofstream(p) << "x";
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

std::string Read(const fs::path& p)
{
    // The whole file as bytes, for exact comparison with the expected cache text.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const time_t kDay = 24 * 3600;
const time_t kBase = 1700000000;  // Nov 2023

// The date cache is a process-wide static, so each test starts and ends with it empty. Otherwise
// earlier entries would decide the times and make the constructor skip reading Filetimes.txt.
class DateSortTest : public ::testing::Test {
protected:
    void SetUp() override { luSortByDate::ResetCache(); }
    void TearDown() override { luSortByDate::ResetCache(); }
    // The cache file lies in the test's temporary folder, beside the pictures.
    std::string Cache() const { return (Scratch / "Filetimes.txt").string(); }
    std::string Pic(const std::string& name) const { return (Scratch / name).string(); }
    testsupport::TempFolder Scratch{"lineup-dates"};
};

}  // namespace

TEST(PictureFiles, PhotographsOfAFolderInAnyLetterCase)
{
    testsupport::TempFolder dir("lineup-list");
    // Only the three regular, non-hidden files ending in jpg, in any letter case, count. The .png,
    // the .jpeg, the hidden file, a file named just "jpg" and a folder named "folder.jpg" are left
    // out.
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.png", "e.jpeg", ".hidden.jpg", "jpg"})
        std::ofstream(dir / name) << "x";
    fs::create_directory(dir / "folder.jpg");
    Strings found = ListPhotographs(dir.path().string());
    // Sorted first, because the listing order is not part of the expectation.
    std::sort(found.begin(), found.end());
    const std::string d = dir.path().string() + "/";
    EXPECT_EQ(found, (Strings{d + "B.JPG", d + "a.jpg", d + "c.Jpg"}));
    EXPECT_TRUE(ListPhotographs((dir / "missing").string()).empty());

    // FolderOf drops the last slash and the name, but the root keeps its slash.
    EXPECT_EQ(FolderOf(d + "a.jpg"), dir.path().string());
    EXPECT_EQ(FolderOf("/a.jpg"), "/");

    // Only what the connector accepts, asked once each, with progress.
    Strings asked;
    std::vector<int> progress;
    Strings accepted = AcceptedPhotographs(
        dir.path().string(), [&](const std::string& p) { asked.push_back(p); return p != d + "a.jpg"; },
        [&](int done, int total) { progress.push_back(done * 10 + total); });
    std::sort(accepted.begin(), accepted.end());
    EXPECT_EQ(accepted, (Strings{d + "B.JPG", d + "c.Jpg"}));
    EXPECT_EQ(asked.size(), 3u);
    // The total is three, the photographs seen, not the two accepted.
    EXPECT_EQ(progress, (std::vector<int>{13, 23, 33}));
    // A predicate that throws lets the exception out of AcceptedPhotographs.
    EXPECT_THROW(AcceptedPhotographs(dir.path().string(),
                                     [](const std::string&) -> bool { throw std::runtime_error("table"); }, {}),
                 std::runtime_error);
}

TEST(PictureFiles, SortByNameBytewise)
{
    Strings list{"/p/a.jpg", "/p/B.jpg", "/p/b.jpg"};
    luSortByName name;
    name.Sort(list, SORT_DESC);
    // In byte order uppercase sorts before lowercase, so "B" comes before "a".
    EXPECT_EQ(list, (Strings{"/p/b.jpg", "/p/a.jpg", "/p/B.jpg"}));
    name.Sort(list, SORT_ASC);
    EXPECT_EQ(list, (Strings{"/p/B.jpg", "/p/a.jpg", "/p/b.jpg"}));
}

TEST(PictureFiles, WorkbenchArgumentsKeepEveryFileNameWhole)
{
    luProfile profile;
    profile.ModuleFile = "KM";
    const std::string picture = "/data/field trip/newt \" -d /tmp/evil \".jpg";
    // The quotes and the option inside the file name stay one argument after "-f".
    EXPECT_EQ(WorkbenchArguments("/opt/bp/Workbench", profile, picture),
              (Strings{"/opt/bp/Workbench", "-s", "KM", "-f", picture}));
    profile.ModuleFile = "My Module";
    profile.CmdOptions = "  -c --cmndir \"/my data/cmn\" 'x y'  ";
    // CmdOptions is split at blanks. Quotes group words and are removed, surrounding blanks give
    // no empty arguments, and the options follow the picture.
    EXPECT_EQ(WorkbenchArguments("W", profile, "p.jpg"),
              (Strings{"W", "-s", "My Module", "-f", "p.jpg", "-c", "--cmndir", "/my data/cmn", "x y"}));
}

TEST_F(DateSortTest, SortsByModificationTime)
{
    Touch(Pic("new.jpg"), kBase + 2 * kDay);
    Touch(Pic("old.jpg"), kBase);
    Touch(Pic("mid.jpg"), kBase + kDay);
    // gone.jpg does not exist, so its time is kInvalid.
    Strings list{Pic("new.jpg"), Pic("old.jpg"), Pic("gone.jpg"), Pic("mid.jpg")};
    {
        // The block ends the sorter's life, and its destructor writes the cache before the file is
        // read below.
        luSortByDate date(Cache(), nullptr);
        date.Sort(list, SORT_ASC);
        // A file whose time cannot be read sorts before every other.
        EXPECT_EQ(list, (Strings{Pic("gone.jpg"), Pic("old.jpg"), Pic("mid.jpg"), Pic("new.jpg")}));
        date.Sort(list, SORT_DESC);
        EXPECT_EQ(list, (Strings{Pic("new.jpg"), Pic("mid.jpg"), Pic("old.jpg"), Pic("gone.jpg")}));
        Strings empty;
        date.Sort(empty, SORT_ASC);
        EXPECT_TRUE(empty.empty());
    }
    // The cache file: two lines per readable picture, in path order.
    EXPECT_EQ(Read(Cache()), Pic("mid.jpg") + "\n" + luSortByDate::FormatTime((kBase + kDay) * 1000) + "\n" +
                                 Pic("new.jpg") + "\n" + luSortByDate::FormatTime((kBase + 2 * kDay) * 1000) + "\n" +
                                 Pic("old.jpg") + "\n" + luSortByDate::FormatTime(kBase * 1000) + "\n");
}

TEST_F(DateSortTest, FileAskedOnceCachedTimesKeptAcrossRuns)
{
    // FormatTime and ParseTime round-trip whole seconds.
    EXPECT_EQ(luSortByDate::ParseTime(luSortByDate::FormatTime(kBase * 1000)), kBase * 1000);
    // Rejected: empty text, a date only, trailing text, another layout, and fields out of range.
    for (const char* bad : {"", "2023-11-14", "2023-11-14 10:00:00x", "14.11.2023 10:00:00", "2023-13-40 99:00:00"})
        EXPECT_EQ(luSortByDate::ParseTime(bad), luSortByDate::kInvalid) << bad;

    // A cache written by another run: a picture that is gone keeps its
    // recorded time, and so does a picture changed since; a record that does
    // not parse is skipped.
    Touch(Pic("changed.jpg"), kBase + 5 * kDay);
    Touch(Pic("unseen.jpg"), kBase + 3 * kDay);
    // The recorded time of changed.jpg is kBase although the file says kBase plus 5 days; the
    // broken record is skipped.
    std::ofstream(Cache()) << Pic("gone.jpg") << "\n" << luSortByDate::FormatTime((kBase + 4 * kDay) * 1000) << "\n"
                           << Pic("changed.jpg") << "\n" << luSortByDate::FormatTime(kBase * 1000) << "\n"
                           << Pic("broken.jpg") << "\nyesterday\n";
    {
        luSortByDate date(Cache(), nullptr);
        Strings list{Pic("unseen.jpg"), Pic("gone.jpg"), Pic("changed.jpg")};
        date.Sort(list, SORT_ASC);
        // changed (kBase, from the cache) comes before unseen (3 days, from its file), which comes
        // before gone (4 days, from the cache).
        EXPECT_EQ(list, (Strings{Pic("changed.jpg"), Pic("unseen.jpg"), Pic("gone.jpg")}));
        // The picture not seen before was read once: a change after that,
        // or its removal, is not seen.
        Touch(Pic("unseen.jpg"), kBase + 9 * kDay);
        // unseen keeps 3 days, still before gone's 4, although the file now says 9.
        EXPECT_TRUE(date.cmp(Pic("unseen.jpg"), Pic("gone.jpg")));
        fs::remove(Pic("unseen.jpg"));
        // After removal unseen still counts as 3 days, not kInvalid.
        EXPECT_TRUE(date.cmp(Pic("changed.jpg"), Pic("unseen.jpg")));
    }
    // broken.jpg is not written back, and unseen joins with the time read in this run.
    EXPECT_EQ(Read(Cache()), Pic("changed.jpg") + "\n" + luSortByDate::FormatTime(kBase * 1000) + "\n" +
                                 Pic("gone.jpg") + "\n" + luSortByDate::FormatTime((kBase + 4 * kDay) * 1000) + "\n" +
                                 Pic("unseen.jpg") + "\n" + luSortByDate::FormatTime((kBase + 3 * kDay) * 1000) + "\n");

    // The next run reads every record back and asks no file: all three are
    // gone or changed now.
    luSortByDate::ResetCache();
    Touch(Pic("changed.jpg"), kBase + 10 * kDay);
    // With the cache reset, the constructor reads the file again. The new time of changed.jpg is
    // ignored, so descending order gives gone, unseen, changed.
    luSortByDate date(Cache(), nullptr);
    Strings list{Pic("changed.jpg"), Pic("unseen.jpg"), Pic("gone.jpg")};
    date.Sort(list, SORT_DESC);
    EXPECT_EQ(list, (Strings{Pic("gone.jpg"), Pic("unseen.jpg"), Pic("changed.jpg")}));
}

TEST_F(DateSortTest, FarFutureTimesSortLast)
{
    using T = luSortByDate;
    // The largest seconds whose milliseconds still fit in 64 bits.
    const std::int64_t maxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    EXPECT_EQ(T::FromFileTime(kBase, 123456789), kBase * 1000 + 123);
    // -1 s plus half a second is -500 ms, since the nanoseconds count forward from the second.
    EXPECT_EQ(T::FromFileTime(-1, 500000000), -500);
    EXPECT_EQ(T::FromFileTime(maxSeconds, 0), maxSeconds * 1000);
    // Ordered as the times are, and never invalid.
    const std::vector<std::pair<std::int64_t, long>> ascending{
        {std::numeric_limits<std::int64_t>::min(), 0}, {-maxSeconds, 0}, {-1, 0}, {0, 0}, {kBase, 0},
        {kBase, 999999999}, {maxSeconds, 0}, {maxSeconds + 1, 0}, {9300000000000000, 0},
        {std::numeric_limits<std::int64_t>::max(), 999999999}};
    // INT64_MIN seconds overflow to kInvalid + 1, and maxSeconds + 1 and beyond saturate at the
    // maximum, so the order holds and no entry is invalid.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        const T::Time t = T::FromFileTime(ascending[i].first, ascending[i].second);
        EXPECT_GT(t, T::kInvalid) << i;
        if (i > 0) {
            EXPECT_LE(T::FromFileTime(ascending[i - 1].first, ascending[i - 1].second), t) << i;
        }
    }
    // maxSeconds - 1 stays an exact time below the saturated one.
    EXPECT_LT(T::FromFileTime(maxSeconds - 1, 0), T::FromFileTime(9300000000000000, 0));

    // A file dated that far ahead (tmpfs keeps such times, ext4 does not)
    // sorts last.
    Touch(Pic("now.jpg"), kBase);
    std::string far = "/dev/shm/lineup-far-XXXXXX";
    // mkstemp replaces the X's in place, hence the writable string.
    const int fd = mkstemp(far.data());
    if (fd < 0)
        GTEST_SKIP() << "no tmpfs in /dev/shm";
    close(fd);
    const struct timespec times[2] = {{9300000000000000, 0}, {9300000000000000, 0}};
    struct stat st {};
    // The time counts as kept only when setting it succeeds and stat returns the same seconds.
    const bool kept = utimensat(AT_FDCWD, far.c_str(), times, 0) == 0 && stat(far.c_str(), &st) == 0 &&
                      st.st_mtim.tv_sec == times[1].tv_sec;
    if (kept) {
        luSortByDate date(Cache(), nullptr);
        Strings list{far, Pic("now.jpg")};
        date.Sort(list, SORT_ASC);
        EXPECT_EQ(list, (Strings{Pic("now.jpg"), far}));
    }
    // Removed before skipping, so a skip leaves nothing behind in /dev/shm.
    fs::remove(far);
    if (!kept)
        GTEST_SKIP() << "the file system keeps no time that far ahead";
}

TEST_F(DateSortTest, FifoAsCacheFileIsNoCache)
{
    // A FIFO at the cache path: with no writer, opening it for reading would wait.
    ASSERT_EQ(mkfifo(Cache().c_str(), 0600), 0);
    Touch(Pic("b.jpg"), kBase);
    Touch(Pic("a.jpg"), kBase + kDay);
    EXPECT_TRUE(testsupport::EndsWithoutWriter(Cache(), [&] {
        luSortByDate date(Cache(), nullptr);
        Strings list{Pic("a.jpg"), Pic("b.jpg")};
        date.Sort(list, SORT_ASC);
        // The order comes from the files themselves: b is older than a.
        EXPECT_EQ(list, (Strings{Pic("b.jpg"), Pic("a.jpg")}));
    }));
}

TEST_F(DateSortTest, UnwritableCacheFileIsLogged)
{
    ErrorLog log;
    // Reading a folder fails, so there is no cache, and the destructor's write to it fails too.
    // That gives exactly one logged error, even with an empty cache.
    fs::create_directory(Cache());  // a folder where the file should go
    { luSortByDate date(Cache(), &log); }
    EXPECT_EQ(log.Errors.size(), 1u);
}
