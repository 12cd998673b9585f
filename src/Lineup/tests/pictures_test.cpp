// The picture list without a window: which files of a folder are
// photographs, the two sorters with the date cache "Filetimes.txt", and the
// arguments Workbench is started with.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ErrorLog.h"
#include "PictureFiles.h"
#include "Profiles.h"
#include "Sorters.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using namespace lineup;
using Strings = std::vector<std::string>;

namespace {

void Touch(const fs::path& p, time_t seconds)
{
    std::ofstream(p) << "x";
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const time_t kDay = 24 * 3600;
const time_t kBase = 1700000000;  // Nov 2023

class DateSortTest : public ::testing::Test {
protected:
    void SetUp() override { luSortByDate::ResetCache(); }
    void TearDown() override { luSortByDate::ResetCache(); }
    std::string Cache() const { return (Scratch / "Filetimes.txt").string(); }
    std::string Pic(const std::string& name) const { return (Scratch / name).string(); }
    testsupport::TempFolder Scratch{"lineup-dates"};
};

}  // namespace

TEST(PictureFiles, PhotographsOfAFolderInAnyLetterCase)
{
    testsupport::TempFolder dir("lineup-list");
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.png", "e.jpeg", ".hidden.jpg", "jpg"})
        std::ofstream(dir / name) << "x";
    fs::create_directory(dir / "folder.jpg");
    Strings found = ListPhotographs(dir.path().string());
    std::sort(found.begin(), found.end());
    const std::string d = dir.path().string() + "/";
    EXPECT_EQ(found, (Strings{d + "B.JPG", d + "a.jpg", d + "c.Jpg"}));
    EXPECT_TRUE(ListPhotographs((dir / "missing").string()).empty());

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
    EXPECT_EQ(progress, (std::vector<int>{13, 23, 33}));
    EXPECT_THROW(AcceptedPhotographs(dir.path().string(),
                                     [](const std::string&) -> bool { throw std::runtime_error("table"); }, {}),
                 std::runtime_error);
}

TEST(PictureFiles, SortByNameBytewise)
{
    Strings list{"/p/a.jpg", "/p/B.jpg", "/p/b.jpg"};
    luSortByName name;
    name.Sort(list, SORT_DESC);
    EXPECT_EQ(list, (Strings{"/p/b.jpg", "/p/a.jpg", "/p/B.jpg"}));
    name.Sort(list, SORT_ASC);
    EXPECT_EQ(list, (Strings{"/p/B.jpg", "/p/a.jpg", "/p/b.jpg"}));
}

TEST(PictureFiles, WorkbenchArgumentsKeepEveryFileNameWhole)
{
    luProfile profile;
    profile.ModuleFile = "KM";
    const std::string picture = "/data/field trip/newt \" -d /tmp/evil \".jpg";
    EXPECT_EQ(WorkbenchArguments("/opt/bp/Workbench", profile, picture),
              (Strings{"/opt/bp/Workbench", "-s", "KM", "-f", picture}));
    profile.ModuleFile = "My Module";
    profile.CmdOptions = "  -c --cmndir \"/my data/cmn\" 'x y'  ";
    EXPECT_EQ(WorkbenchArguments("W", profile, "p.jpg"),
              (Strings{"W", "-s", "My Module", "-f", "p.jpg", "-c", "--cmndir", "/my data/cmn", "x y"}));
}

TEST_F(DateSortTest, SortsByModificationTime)
{
    Touch(Pic("new.jpg"), kBase + 2 * kDay);
    Touch(Pic("old.jpg"), kBase);
    Touch(Pic("mid.jpg"), kBase + kDay);
    Strings list{Pic("new.jpg"), Pic("old.jpg"), Pic("gone.jpg"), Pic("mid.jpg")};
    {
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

TEST_F(DateSortTest, CacheFileRoundTripAndRefresh)
{
    EXPECT_EQ(luSortByDate::ParseTime(luSortByDate::FormatTime(kBase * 1000)), kBase * 1000);
    for (const char* bad : {"", "2023-11-14", "2023-11-14 10:00:00x", "14.11.2023 10:00:00", "2023-13-40 99:00:00"})
        EXPECT_EQ(luSortByDate::ParseTime(bad), luSortByDate::kInvalid) << bad;

    // A cache written by another run: a picture that is gone keeps its
    // recorded time; a picture replaced since sorts by its new time; a record
    // that does not parse is skipped.
    Touch(Pic("replaced.jpg"), kBase + 5 * kDay);
    Touch(Pic("steady.jpg"), kBase + 3 * kDay);
    std::ofstream(Cache()) << Pic("gone.jpg") << "\n" << luSortByDate::FormatTime((kBase + 4 * kDay) * 1000) << "\n"
                           << Pic("replaced.jpg") << "\n" << luSortByDate::FormatTime(kBase * 1000) << "\n"
                           << Pic("broken.jpg") << "\nyesterday\n";
    {
        luSortByDate date(Cache(), nullptr);
        Strings list{Pic("replaced.jpg"), Pic("gone.jpg"), Pic("steady.jpg")};
        date.Sort(list, SORT_ASC);
        EXPECT_EQ(list, (Strings{Pic("steady.jpg"), Pic("gone.jpg"), Pic("replaced.jpg")}));
        // Asked once per run: a change after that is not seen until the next run.
        Touch(Pic("steady.jpg"), kBase + 9 * kDay);
        EXPECT_TRUE(date.cmp(Pic("steady.jpg"), Pic("replaced.jpg")));
    }
    const std::string written = Read(Cache());
    EXPECT_NE(written.find(Pic("gone.jpg") + "\n" + luSortByDate::FormatTime((kBase + 4 * kDay) * 1000) + "\n"),
              std::string::npos);
    EXPECT_NE(written.find(Pic("replaced.jpg") + "\n" + luSortByDate::FormatTime((kBase + 5 * kDay) * 1000) + "\n"),
              std::string::npos);
    EXPECT_EQ(written.find("broken"), std::string::npos);

    // The next run reads every record back.
    luSortByDate::ResetCache();
    fs::remove(Pic("steady.jpg"));
    fs::remove(Pic("replaced.jpg"));
    luSortByDate date(Cache(), nullptr);
    Strings list{Pic("steady.jpg"), Pic("replaced.jpg"), Pic("gone.jpg")};
    date.Sort(list, SORT_DESC);
    EXPECT_EQ(list, (Strings{Pic("replaced.jpg"), Pic("gone.jpg"), Pic("steady.jpg")}));
}

TEST_F(DateSortTest, UnwritableCacheFileIsLogged)
{
    ErrorLog log;
    fs::create_directory(Cache());  // a folder where the file should go
    { luSortByDate date(Cache(), &log); }
    EXPECT_EQ(log.Errors.size(), 1u);
}
