/*
 * Checks MD5Checksum against known digests, against itself when fed in pieces, and against the
 * md5sum tool on files. The one-shot buffer hash is tested on fixed inputs and on its four-word
 * digest output. Incremental Update/Final must match the one-buffer result at chunk sizes around
 * the 64-byte block. File hashing is checked at sizes around the block and padding edges. A
 * missing path and a path that opens but cannot be read must each raise their own exception. The
 * anonymous helpers adapt std::string to the unsigned-char pointer interface and run md5sum
 * through popen.
 */
#include "MD5Checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "TempFolder.h"
#include "exceptions.h"

namespace fs = std::filesystem;

namespace {

// Takes the text by value so data() yields a writable buffer for the unsigned char* parameter; a
// non-null digest must have room for four words, as the test below provides.
std::string Md5(std::string text, unsigned long* digest = nullptr) {
    return MD5Checksum::GetMD5(reinterpret_cast<unsigned char*>(text.data()), text.size(), digest);
}

// The digest md5sum prints for the file, or "" when the tool is missing.
std::string Md5sum(const fs::path& file) {
    const std::string cmd = "md5sum '" + file.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    // Zero-filled, and 64 bytes is enough for the 32 hex characters that open md5sum's line plus
    // part of the file name that follows them.
    char buf[64] = {};
    const bool ok = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    // Only the first 32 characters are kept, cutting off the separator and file name; when fgets
    // read nothing the result is "", which the caller treats as the tool being absent.
    return ok ? std::string(buf, 32) : "";
}

}  // namespace

// Each fixed input must hash to its lowercase hex digest; a failing case prints the input in
// quotes so an empty string stays visible.
TEST(MD5, Rfc1321Suite) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5(c.in), c.out) << '"' << c.in << '"';

    // Zero-initialised, so words the call failed to write would not pass by chance; only the first
    // and last of the four are compared.
    unsigned long digest[4] = {};
    Md5("", digest);
    EXPECT_EQ(digest[0], 0xd98c1dd4ul);  // words as the bytes d4 1d 8c d9 read little-endian
    EXPECT_EQ(digest[3], 0x7e42f8ecul);
}

TEST(MD5, FeedingInPiecesEqualsOneBuffer) {
    // 131 is odd, so i * 131 + 7 taken as a byte repeats only every 256 positions; consecutive
    // 64-byte blocks start 192 apart in value and never match.
    std::string data(1000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + 7);
    const std::string whole = Md5(data);
    // Chunk sizes on both sides of the 64-byte block; with 65 the loop makes 15 full calls and a
    // final one of 1000 - 975 = 25 bytes through the min.
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
        // A fresh context for every chunk size, so no buffered bytes carry over from the previous
        // size.
        MD5Checksum context;
        for (std::size_t at = 0; at < data.size(); at += piece) {
            const std::size_t n = std::min(piece, data.size() - at);
            context.Update(reinterpret_cast<unsigned char*>(data.data() + at), n);
        }
        EXPECT_EQ(context.Final(nullptr), whole) << piece;
    }
}

TEST(MD5, FilesAtBlockBoundariesAgreeWithMd5sum) {
    const testsupport::TempFolder scratch("md5");
    const fs::path& dir = scratch.path();
    // 0 is the empty file, 55 leaves just room for the padding byte and 8-byte length in one block
    // (55 + 1 + 8 = 64), 56 needs a second block, 63 to 65 sit on the block edge and 100000 spans
    // many blocks.
    for (std::size_t size : {0u, 55u, 56u, 63u, 64u, 65u, 100000u}) {
        const fs::path file = dir / ("f" + std::to_string(size));
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        // The temporary stream is flushed and closed at the end of this statement, before
        // GetMD5OfFile opens the file.
        std::ofstream(file, std::ios::binary) << bytes;
        const std::string ours = MD5Checksum::GetMD5OfFile(file.string());
        EXPECT_EQ(ours, Md5(bytes)) << size;
        // The file digest must be exactly 32 lowercase hex characters, the same form the buffer
        // hash and md5sum give.
        EXPECT_TRUE(std::all_of(ours.begin(), ours.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }));
        EXPECT_EQ(ours.size(), 32u);
        const std::string reference = Md5sum(file);
        // Without md5sum on the machine the comparison with the tool is skipped; the buffer
        // comparison above still applies.
        if (!reference.empty()) {
            EXPECT_EQ(ours, reference) << size;
        }
    }
}

TEST(MD5, UnreadableFilesAreErrorsNeverChecksums) {
    const testsupport::TempFolder scratch("md5");
    const fs::path& dir = scratch.path();
    // The fresh temporary folder holds no such file.
    const std::string missing = (dir / "missing.jpg").string();
    try {
        MD5Checksum::GetMD5OfFile(missing);
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + missing + " nicht gefunden!");
    }
    // Opens, but every read fails: the old code gave the checksum of nothing.
    try {
        // A directory path; the file_not_found handler comes first so that type is rejected even
        // if it also derives from std::runtime_error.
        MD5Checksum::GetMD5OfFile(dir.string());
        FAIL() << "no exception";
    } catch (const file_not_found&) {
        FAIL() << "opened, so not a missing file";
    } catch (const std::runtime_error& e) {
        // Only the "Cannot read" part of the message is required, so the rest of the wording may
        // change.
        EXPECT_NE(std::string(e.what()).find("Cannot read"), std::string::npos) << e.what();
    }
}
