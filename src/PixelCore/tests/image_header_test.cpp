// The check in front of the image decoders: real files of every accepted
// format pass with their size, hostile headers are refused with a clear error
// before a decoder allocates anything.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ImageHeader.h"
#include "PixelCore.h"
#include "tempdir.h"

namespace {

// std::string serves as the byte buffer. Pieces with embedded zero bytes are built with an
// explicit length, because a plain literal would end at its first "\0".
typedef std::string Bytes;

// The ofstream is a temporary, so it is closed and flushed at the end of the statement and the
// file is complete before the next line reads it. Its default mode truncates, so reusing a name
// replaces the old content.
void write(const std::string& file, const Bytes& bytes)
{
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the most significant byte first. For example, be32(13) gives the bytes 00 00 00 0D, the
// length field of an IHDR chunk.
Bytes be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Writes the least significant byte first. For example, le32(8) gives 08 00 00 00, the
// first-directory offset in the TIFF builder.
Bytes le32(std::uint32_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Builds the signature, a 13-byte IHDR (width, height, bit depth 8, colour type 2, then three zero
// method bytes) and an empty IEND chunk. Every CRC field is written as zero, so only the size
// fields carry meaning in the cases below.
Bytes png(std::uint32_t w, std::uint32_t h)
{
    return Bytes("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + Bytes("\x08\x02\0\0\0", 5) +
           be32(0) + be32(0) + "IEND" + be32(0);
}

// Builds SOI, then a baseline frame header whose length field 0x11 = 17 covers 2 length bytes, 1
// precision byte, 2 height bytes, 2 width bytes, 1 count byte and 3 components of 3 bytes each. It
// ends with EOI. Height is written before width, the reverse of the argument order.
Bytes jpeg(unsigned w, unsigned h)
{
    return Bytes("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + char(h >> 8) + char(h) + char(w >> 8) + char(w) +
           Bytes("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00\xFF\xD9", 12);
}

// Builds a little-endian header with its directory at offset 8. The directory holds two entries,
// tag 0x0100 (width) and tag 0x0101 (height), each of type 4 with count 1. A zero next-directory
// offset follows.
Bytes tiff(std::uint32_t w, std::uint32_t h)
{
    // One directory of two LONG entries.
    return Bytes("II*\0", 4) + le32(8) + Bytes("\x02\x00", 2) + Bytes("\x00\x01\x04\x00", 4) + le32(1) + le32(w) +
           Bytes("\x01\x01\x04\x00", 4) + le32(1) + le32(h) + le32(0);
}

// Builds a 14-byte file header with pixel offset 54 and a 40-byte info header: width, height, 1
// plane, 24 bits, then 24 zero bytes. A negative height is passed through as its two's-complement
// bits.
Bytes bmp(std::int32_t w, std::int32_t h)
{
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(std::uint32_t(w)) + le32(std::uint32_t(h)) +
           Bytes("\x01\x00\x18\x00", 4) + Bytes(24, '\0');
}

// Returns the text of the std::runtime_error thrown while loading, or "<loaded>" when loading
// succeeds. An exception of any other type escapes and fails the test.
std::string loadError(const std::string& file)
{
    try {
        cPixelCore image(file);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<loaded>";
}

}  // namespace

// Each case is written by OpenCV's own encoder. The header reader must then report the expected
// format name and 7 x 5, and the full loader must agree. cv::Mat takes rows first, so (5, 7) is 7
// wide and 5 high.
TEST(ImageHeader, RealFilesOfEveryFormatPassWithTheirSize)
{
    TempDir dir;
    const cv::Mat colour(5, 7, CV_8UC3, cv::Scalar(10, 120, 230));
    const cv::Mat grey(5, 7, CV_8UC1, cv::Scalar(77));
    const struct {
        const char* name;
        const cv::Mat& image;
        const char* format;
    } cases[] = {
        {"a.jpg", colour, "JPEG"}, {"a.png", colour, "PNG"}, {"a.bmp", colour, "BMP"}, {"a.ppm", colour, "PNM"},
        {"a.pgm", grey, "PNM"},    {"a.pbm", grey, "PNM"},   {"a.pam", colour, "PNM"}, {"a.tif", colour, "TIFF"},
        {"a.ras", colour, "Sun raster"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.file(c.name);
        ASSERT_TRUE(cv::imwrite(file, c.image)) << c.name;
        std::ifstream in(file, std::ios::binary);
        bp::ImageHeader header;
        ASSERT_TRUE(bp::ReadImageHeader(in, header)) << c.name;
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, 7) << c.name;
        EXPECT_EQ(header.height, 5) << c.name;
        EXPECT_EQ(cPixelCore(file).GetSize(), sPoint(7, 5)) << c.name;
    }

    // A camera's JPEG: large metadata segments and a stray byte before the
    // frame header.
    std::vector<unsigned char> encoded;
    ASSERT_TRUE(cv::imencode(".jpg", colour, encoded));
    Bytes camera(encoded.begin(), encoded.end());
    // Inserted right after SOI: an APP1 marker whose length 0xFFFE counts its own two bytes plus
    // 0xFFFC filler bytes, followed by one zero byte that is not a marker. Loading must skip the
    // segment by its length and step over the stray byte.
    camera.insert(2, Bytes("\xFF\xE1\xFF\xFE", 4) + Bytes(0xFFFC, 'x') + Bytes(1, '\0'));
    write(dir.file("camera.jpg"), camera);
    EXPECT_EQ(cPixelCore(dir.file("camera.jpg")).GetSize(), sPoint(7, 5));
}

// Every case overwrites the same file. The message must begin with "Cannot load image <path>: "
// and contain the expected reason. For example, 16384 x 16384 = 268,435,456 pixels, twice the
// 134,217,728 accepted in the last test.
TEST(ImageHeader, HostileFilesAreRefusedBeforeDecoding)
{
    TempDir dir;
    const std::string tooLarge = "megapixels an image may have";
    const std::string unknown = "not a readable JPEG, PNG, PNM, BMP, TIFF or Sun raster file";
    const struct {
        const char* what;
        Bytes bytes;
        const std::string& reason;
    } cases[] = {
        {"PNG of 16384 x 16384", png(16384, 16384), tooLarge},
        {"PNG of 4294967295 x 1", png(0xFFFFFFFF, 1), tooLarge},
        {"JPEG of 65535 x 65535", jpeg(65535, 65535), tooLarge},
        {"TIFF of 100000 x 100000", tiff(100000, 100000), tooLarge},
        {"BMP of 40000 x 40000", bmp(40000, -40000), tooLarge},
        {"PNM of 100000 x 100000", "P6\n# comment\n100000 100000\n255\n", tooLarge},
        {"Sun raster of 70000 x 70000", be32(0x59A66A95) + be32(70000) + be32(70000) + be32(24), tooLarge},
        {"PAM of 20000 x 20000", "P7\nWIDTH 20000\nHEIGHT 20000\nDEPTH 3\nMAXVAL 255\nENDHDR\n", tooLarge},
        {"looks like DICOM", Bytes(128, '\0') + "DICM" + Bytes(64, '\x02'), unknown},
        {"empty", "", unknown},
        {"text", "hello, world", unknown},
        {"PNG cut after its signature", png(5, 5).substr(0, 12), unknown},
        {"JPEG without a frame header", Bytes("\xFF\xD8\xFF\xD9", 4), unknown},
        {"JPEG cut in a segment", jpeg(5, 5).substr(0, 8), unknown},
        {"TIFF directory past the end", Bytes("MM\0*", 4) + be32(1u << 30), unknown},
        {"BMP with the smallest height", bmp(5, INT32_MIN), unknown},
        {"PNM without a size", "P5\n", unknown},
        {"PNM number too long", "P5 123456789012 5 255\n", unknown},
        {"PNG without pixels", png(0, 5), "the image has no pixels"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.file("hostile");
        write(file, c.bytes);
        const std::string error = loadError(file);
        EXPECT_EQ(error.rfind("Cannot load image " + file + ": ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // A missing file yields exactly "not found", with nothing after it.
    EXPECT_EQ(loadError(dir.file("missing.png")), "Cannot load image " + dir.file("missing.png") + ": not found");
}

// Calls the size check directly instead of the loader. 11648 x 8736 = 101,756,928 pixels and 16384
// x 8192 = 134,217,728 pass; 16384 x 8193 = 134,234,112 is refused with std::runtime_error.
TEST(ImageHeader, PhotographsOfFieldCamerasAreWithinTheLimit)
{
    TempDir dir;
    // 102 and 134 megapixels pass the check (the decoder then finds the data
    // missing); one pixel more than the limit does not.
    const struct {
        std::uint32_t w, h;
        bool accepted;
    } cases[] = {
        {11648, 8736, true},
        {16384, 8192, true},
        {16384, 8192 + 1, false},
    };
    for (const auto& c : cases) {
        const std::string file = dir.file("big.png");
        write(file, png(c.w, c.h));
        if (c.accepted)
            EXPECT_NO_THROW(bp::CheckImageFile(file)) << c.w << " x " << c.h;
        else
            EXPECT_THROW(bp::CheckImageFile(file), std::runtime_error) << c.w << " x " << c.h;
    }
}
