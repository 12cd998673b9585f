/*
 * Checks that ReadFileBytes returns whole contents or throws, with file_not_found only for a path
 * that cannot be opened, and that RegularFileProblem reports FIFOs, regular files and missing
 * paths.
 */
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FifoDeadline.h"
#include "TempFolder.h"
#include "exceptions.h"

namespace fs = std::filesystem;

TEST(ReadFileBytes, WholeContentOrAnError) {
    const testsupport::TempFolder scratch("read");
    const fs::path& dir = scratch.path();

    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    // i % 251 puts many NULs and every byte 0..250 in the data, so a read that stopped at a zero
    // or changed bytes would not compare equal.
    std::ofstream(dir / "data.bin", std::ios::binary) << bytes;
    EXPECT_EQ(bp::ReadFileBytes((dir / "data.bin").string()), bytes);
    std::ofstream(dir / "empty", std::ios::binary).flush();
    EXPECT_EQ(bp::ReadFileBytes((dir / "empty").string()), "");
    EXPECT_FALSE(bp::ReadFileBytes("/proc/self/status").empty());  // no size, still read to its end

    EXPECT_THROW(bp::ReadFileBytes((dir / "missing").string()), file_not_found);
    try {
        // A folder opens read-only but is no regular file. The runtime_error branch must catch it,
        // and file_not_found is caught first because it derives from runtime_error.
        bp::ReadFileBytes(dir.string());  // opens, but cannot be read
        FAIL() << "no exception";
    } catch (const file_not_found&) {
        FAIL() << "a folder exists";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.string() + "': not a regular file"), std::string::npos) << e.what();
    }

    // A FIFO is refused at once, not waited on for a writer.
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(bp::RegularFileProblem(fifo), bp::NotRegularFile);
    EXPECT_EQ(bp::RegularFileProblem((dir / "data.bin").string()), "");
    EXPECT_EQ(bp::RegularFileProblem((dir / "missing").string()), "not found");
    // ReadFileBytes opens with O_NONBLOCK, so on a FIFO the open returns at once and the
    // regular-file check throws.
    EXPECT_TRUE(testsupport::EndsWithoutWriter(fifo, [&] {
        EXPECT_THROW(bp::ReadFileBytes(fifo), std::runtime_error);
    }));
}
