/*
 * Exercises cPixelCore through its public calls: conversion between relative and pixel
 * coordinates, construction and deep copies, crops padded with transparent black, window average
 * and variance, pasting, resizing of the colour and alpha planes, saving through OpenCV codecs,
 * and load errors. Two helpers build a pattern in which every pixel differs and compare two images
 * pixel by pixel, alpha included. Each file test works in its own TempDir. Save results are
 * checked both as return values and through the files left on disk, with their content and
 * permission bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "AtomicFile.h"
#include "PixelCore.h"
#include "exceptions.h"
#include "tempdir.h"

namespace {

// Every pixel distinct, so that a shift or a swapped channel shows.
cPixelCore patterned(int w, int h)
{
    // Red is 2x, green 3y, blue x + y. The pair (2x, 3y) is unique for every pixel, and the
    // largest size used, 100 x 50, reaches only 198 and 147, so no value wraps past 255.
    cPixelCore img{sPoint(float(w), float(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(sPoint(float(x), float(y)),
                         sColor((unsigned char)(x * 2), (unsigned char)(y * 3), (unsigned char)(x + y)));
    return img;
}

// Checks size first, then colour and alpha of every pixel. A fatal ASSERT inside a helper only
// returns from the helper, so the calling test keeps running after a mismatch.
void expectSamePixels(const cPixelCore& a, const cPixelCore& b)
{
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int y = 0; y < int(a.GetSize().y); ++y)
        for (int x = 0; x < int(a.GetSize().x); ++x) {
            const sPoint p{float(x), float(y)};
            ASSERT_EQ(a.PixelAt(p), b.PixelAt(p)) << x << "," << y;
            ASSERT_EQ(a.AlphaAt(p), b.AlphaAt(p)) << x << "," << y;
        }
}

}  // namespace

// The cases show that relative coordinates are scaled by the 100 x 50 size and that results at or
// past the size become the last pixel: 1 gives 99 and 49, 2 * 50 gives 49, and -0.2 gives 0.
// AbsToRel divides by the size and clamps to 0..1: 150 / 100 gives 1 and 10 / 50 gives 0.2.
TEST(PixelCoreCoords, RelativeAndAbsoluteAreClamped)
{
    const cPixelCore img(sPoint(100, 50));
    struct Case {
        sPoint in, rel2abs;
    };
    const Case cases[] = {
        {{1, 1}, {99, 49}},
        {{-0.2f, 0.5f}, {0, 25}},
        {{0.5f, 2}, {50, 49}},
        {{0.999f, 0}, {99.9f, 0}},  // stays a float, not truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(img.RelToAbs(c.in), c.rel2abs) << c.in.x << "," << c.in.y;
    EXPECT_EQ(img.AbsToRel(sPoint(150, 10)), sPoint(1, 0.2f));
    EXPECT_EQ(img.AbsToRel(sPoint(-5, 25)), sPoint(0, 0.5f));
}

TEST(PixelCoreConstruct, SizeIsTruncatedBlackAndOpaque)
{
    const cPixelCore img(sPoint(10.9f, 5.2f));
    EXPECT_EQ(img.GetSize(), sPoint(10, 5));
    EXPECT_EQ(img.GetAlphaImage().width(), 10);
    EXPECT_EQ(img.PixelAt(sPoint(9, 4)), sColor(0, 0, 0));
    EXPECT_EQ(img.AlphaAt(sPoint(9, 4)), 255);

    EXPECT_THROW(cPixelCore(sPoint(0, 0)), vigra::PreconditionViolation);
    EXPECT_THROW(cPixelCore(sPoint(10, 0.5f)), vigra::PreconditionViolation);
}

// Both copies are taken before a is changed at (1, 1), so they must still hold the pattern colour
// and alpha 7. Copying or assigning an empty image must give size 0 and an alpha plane of width 0.
TEST(PixelCoreConstruct, CopiesAreDeepAndEmptyImagesCopy)
{
    cPixelCore a = patterned(6, 4);
    a.SetAlpha(sPoint(1, 1), 7);
    cPixelCore b(a);
    cPixelCore c;
    c = a;
    a.SetPixel(sPoint(1, 1), sColor(1, 2, 3));
    a.SetAlpha(sPoint(1, 1), 200);
    EXPECT_EQ(b.PixelAt(sPoint(1, 1)), patterned(6, 4).PixelAt(sPoint(1, 1)));
    EXPECT_EQ(b.AlphaAt(sPoint(1, 1)), 7);
    expectSamePixels(b, c);

    // Empty images are used as members filled later; copying them must work.
    const cPixelCore empty;
    cPixelCore e(empty);
    EXPECT_EQ(e.GetSize(), sPoint(0, 0));
    e = empty;
    EXPECT_EQ(e.GetSize(), sPoint(0, 0));
    c = empty;
    EXPECT_EQ(c.GetSize(), sPoint(0, 0));
    EXPECT_EQ(c.GetAlphaImage().width(), 0);
}

// With relative corners (0, 0) and (1, 1), the pixel corners are (0, 0) and (99, 49). The size is
// therefore 99 + 2 by 49 + 2 = 101 x 51. Only x < 99 and y < 49 come from the source; the source's
// last column and row are padding like the two extra ones.
TEST(PixelCoreCrop, FullAreaAddsTwoTransparentBlackColumnsAndRows)
{
    const cPixelCore src = patterned(100, 50);
    const cPixelCore crop(src, sRect(sPoint(0, 0), sPoint(1, 1)));
    ASSERT_EQ(crop.GetSize(), sPoint(101, 51));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 101; ++x) {
            const sPoint p{float(x), float(y)};
            if (x < 99 && y < 49) {
                ASSERT_EQ(crop.PixelAt(p), src.PixelAt(p));
                ASSERT_EQ(crop.AlphaAt(p), 255);
            } else {
                ASSERT_EQ(crop.PixelAt(p), sColor(0, 0, 0)) << x << "," << y;
                ASSERT_EQ(crop.AlphaAt(p), 0) << x << "," << y;
            }
        }
}

// Relative (0.25, 0.5) and (0.5, 0.9) on 100 x 50 give pixel corners (25, 25) and (50, 45). The
// copied block ends at source (49, 44), and crop column 25 is already transparent padding.
TEST(PixelCoreCrop, InnerAreaStartsAtItsTopLeftPixel)
{
    const cPixelCore src = patterned(100, 50);
    const cPixelCore crop(src, sRect(sPoint(0.25f, 0.5f), sPoint(0.5f, 0.9f)));
    // a = (25, 25), b = (50, 45): 25 + 2 by 20 + 2.
    ASSERT_EQ(crop.GetSize(), sPoint(27, 22));
    EXPECT_EQ(crop.PixelAt(sPoint(0, 0)), src.PixelAt(sPoint(25, 25)));
    EXPECT_EQ(crop.PixelAt(sPoint(24, 19)), src.PixelAt(sPoint(49, 44)));
    EXPECT_EQ(crop.AlphaAt(sPoint(25, 19)), 0);

    // Corners out of order: a negative size is refused.
    EXPECT_THROW(cPixelCore(src, sRect(sPoint(0.5f, 0.5f), sPoint(0.1f, 0.1f))), vigra::PreconditionViolation);
}

TEST(PixelCoreWindow, AverageAndFillFollowTheWindowRule)
{
    cPixelCore img(sPoint(4, 4));
    img.SetColor(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor(90, 60, 30));
    // The last column and row never belong to a window.
    EXPECT_EQ(img.PixelAt(sPoint(2, 2)), sColor(90, 60, 30));
    EXPECT_EQ(img.PixelAt(sPoint(3, 0)), sColor(0, 0, 0));
    EXPECT_EQ(img.PixelAt(sPoint(0, 3)), sColor(0, 0, 0));

    img.SetPixel(sPoint(0, 0), sColor(9, 9, 9));
    struct Case {
        sPoint centre, size;
        sColor expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}, {0, 0, 0}},     // no pixels
        {{0, 0}, {0, 0}, {9, 9, 9}},           // raised to the first pixel
        {{0.5f, 0.5f}, {1, 1}, {81, 54, 27}},  // (8*90 + 9) / 9 truncated
        {{1, 1}, {0.5f, 0.5f}, {0, 0, 0}},     // both corners clamp to the last pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(img.AvgColor(c.centre, c.size), c.expected) << c.centre.x << " " << c.size.x;
}

// The variance divides by the pixel count: red 0 and 2 have mean 1 and squared deviations 1 and 1,
// giving 1. The third argument passed as (1, 1, 1) gives the same 5 here, and a window of size 0
// gives 0.
TEST(PixelCoreWindow, VarianceIsTheSumOfChannelVariances)
{
    cPixelCore img(sPoint(3, 2));
    img.SetPixel(sPoint(1, 0), sColor(2, 4, 0));
    // Window of the centre with size (1, 1): pixels (0,0) and (1,0);
    // red 0, 2 -> 1; green 0, 4 -> 4; blue 0.
    EXPECT_FLOAT_EQ(img.ColorVary(sPoint(0.5f, 0.5f), sPoint(1, 1)), 5.0f);
    EXPECT_FLOAT_EQ(img.ColorVary(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor(1, 1, 1)), 5.0f);
    EXPECT_FLOAT_EQ(img.ColorVary(sPoint(1, 1), sPoint(0, 0)), 0.0f);
}

// On a default-constructed image every read returns black or 0. Every write is accepted without
// effect, and the size stays 0 x 0.
TEST(PixelCoreEmpty, AccessDoesNotTouchMemory)
{
    cPixelCore img;
    EXPECT_EQ(img.ColorAt(sPoint(0.5f, 0.5f)), sColor(0, 0, 0));
    EXPECT_EQ(img.AvgColor(sPoint(0.5f, 0.5f), sPoint(1, 1)), sColor(0, 0, 0));
    EXPECT_EQ(img.ColorVary(sPoint(0.5f, 0.5f), sPoint(1, 1)), 0.0f);
    img.SetColor(sPoint(0.5f, 0.5f), sPoint(1, 1), sColor(1, 1, 1));
    img.SetPixel(sPoint(0, 0), sColor(1, 1, 1));
    img.SetAlpha(sPoint(0, 0), 1);
    EXPECT_EQ(img.GetSize(), sPoint(0, 0));
}

// The position (3.7, 2.2) truncates to (3, 2). Only 5 - 3 = 2 columns and 4 - 2 = 2 rows of the 3
// x 3 source fit, and alpha is pasted along with colour. A start at x = 5, equal to the width, or
// at x = -1 is refused with vigra's precondition exception.
TEST(PixelCoreCopy, PastesAndClipsAtTheEdges)
{
    cPixelCore dst(sPoint(5, 4));
    cPixelCore src = patterned(3, 3);
    src.SetAlpha(sPoint(0, 0), 10);
    src.SetAlpha(sPoint(1, 1), 11);

    EXPECT_TRUE(dst.Copy(src, sPoint(3.7f, 2.2f)));  // pastes at (3, 2), 2 x 2 fits
    EXPECT_EQ(dst.PixelAt(sPoint(3, 2)), src.PixelAt(sPoint(0, 0)));
    EXPECT_EQ(dst.PixelAt(sPoint(4, 3)), src.PixelAt(sPoint(1, 1)));
    EXPECT_EQ(dst.AlphaAt(sPoint(3, 2)), 10);
    EXPECT_EQ(dst.AlphaAt(sPoint(4, 3)), 11);
    EXPECT_EQ(dst.PixelAt(sPoint(2, 2)), sColor(0, 0, 0));
    EXPECT_EQ(dst.GetAlphaImage().width(), 5);

    // A source larger than the destination fills it completely.
    cPixelCore small(sPoint(2, 2));
    EXPECT_TRUE(small.Copy(patterned(8, 8), sPoint(0, 0)));
    EXPECT_EQ(small.PixelAt(sPoint(1, 1)), patterned(8, 8).PixelAt(sPoint(1, 1)));

    EXPECT_THROW(dst.Copy(src, sPoint(5, 0)), vigra::PreconditionViolation);
    EXPECT_THROW(dst.Copy(src, sPoint(-1, 0)), vigra::PreconditionViolation);
}

// A pass in plain forward order would overwrite (1, 1) and (2, 2) before reading them, and (3, 3)
// would end up with the original (0, 0). The expected (2, 2) shows the paste reads the original
// pixels.
TEST(PixelCoreCopy, PastingAnImageOntoItselfReadsTheOriginal)
{
    cPixelCore img = patterned(4, 4);
    const cPixelCore before(img);
    img.Copy(img, sPoint(1, 1));
    EXPECT_EQ(img.PixelAt(sPoint(3, 3)), before.PixelAt(sPoint(2, 2)));
    EXPECT_EQ(img.PixelAt(sPoint(1, 1)), before.PixelAt(sPoint(0, 0)));
}

// Shrinking to 50 x 25 keeps the cleared alpha at (10, 10); the one at (60, 10) falls outside the
// new plane. Growing to 120 x 60 fills the new area with 255. The full crop then measures 119 + 2
// by 59 + 2, which needs the colour and alpha planes to match. A width of 1 is expected to be
// refused.
TEST(PixelCoreResize, AlphaPlaneFollowsTheNewSize)
{
    cPixelCore img = patterned(100, 50);
    img.SetAlpha(sPoint(10, 10), 0);
    img.SetAlpha(sPoint(60, 10), 0);
    ASSERT_TRUE(img.Resize(sPoint(50, 25)));
    EXPECT_EQ(img.GetSize(), sPoint(50, 25));
    EXPECT_EQ(img.GetAlphaImage().width(), 50);
    EXPECT_EQ(img.GetAlphaImage().height(), 25);
    EXPECT_EQ(img.AlphaAt(sPoint(10, 10)), 0);  // kept where the planes overlap

    ASSERT_TRUE(img.Resize(sPoint(120, 60)));
    EXPECT_EQ(img.GetAlphaImage().width(), 120);
    EXPECT_EQ(img.AlphaAt(sPoint(10, 10)), 0);
    EXPECT_EQ(img.AlphaAt(sPoint(100, 55)), 255);  // opaque where it is new

    // Planes of equal size: a crop and a save now stay inside the alpha plane.
    TempDir dir;
    EXPECT_TRUE(img.Save(dir.file("r.png")));
    const cPixelCore crop(img, sRect(sPoint(0, 0), sPoint(1, 1)));
    EXPECT_EQ(crop.GetSize(), sPoint(121, 61));

    EXPECT_THROW(img.Resize(sPoint(1, 10)), vigra::PreconditionViolation);
}

// A save and load must give identical colour and alpha. cv::Mat::at takes the row first, so (3, 2)
// is pixel x = 2, y = 3. The folder must hold exactly one entry afterwards, the saved PNG.
TEST(PixelCoreFiles, PngRoundTripKeepsColoursAndAlpha)
{
    TempDir dir;
    cPixelCore img = patterned(7, 5);
    img.SetAlpha(sPoint(2, 3), 17);
    ASSERT_TRUE(img.Save(dir.file("a.png")));
    cPixelCore back(dir.file("a.png"));
    expectSamePixels(back, img);

    // The file is in the codecs' usual blue-green-red order.
    const cv::Mat m = cv::imread(dir.file("a.png"), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(m.type(), CV_8UC4);
    const cv::Vec4b px = m.at<cv::Vec4b>(3, 2);
    const sColor c = img.PixelAt(sPoint(2, 3));
    EXPECT_EQ(px, cv::Vec4b(c.b, c.g, c.r, 17));

    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// These codecs must give back every value exactly. The upper-case ".PNG" is accepted here because
// the image is still fully opaque.
TEST(PixelCoreFiles, OpaqueImagesRoundTripThroughOtherLosslessCodecs)
{
    TempDir dir;
    const cPixelCore img = patterned(7, 5);
    for (const char* name : {"a.bmp", "a.tif", "a.ppm", "a.ras", "a.PNG"}) {
        ASSERT_TRUE(img.Save(dir.file(name))) << name;
        expectSamePixels(cPixelCore(dir.file(name)), img);
    }
}

// Both opaque saves succeed. Once one pixel's alpha is 100, only the lower-case ".png" name is
// accepted. Every other name throws not_implemented_exception with the exact message below and
// leaves no file behind.
TEST(PixelCoreFiles, TransparencyOnlyToLowerCasePng)
{
    TempDir dir;
    cPixelCore img = patterned(4, 4);
    EXPECT_TRUE(img.Save(dir.file("opaque.jpg")));
    EXPECT_TRUE(img.Save(dir.file("opaque.PNG")));
    img.SetAlpha(sPoint(1, 1), 100);
    for (const char* name : {"t.jpg", "t.PNG", "t.bmp", "t"}) {
        try {
            img.Save(dir.file(name));
            ADD_FAILURE() << name << " did not throw";
        } catch (const bp::not_implemented_exception& e) {
            EXPECT_STREQ(e.what(), "Not Implemented: Can only store png with transparency!");
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    }
    EXPECT_TRUE(img.Save(dir.file("t.png")));
}

// These failures return false rather than throw: a missing folder, an extension OpenCV has no
// encoder for, and an empty image.
TEST(PixelCoreFiles, FailedWritesReturnFalse)
{
    TempDir dir;
    const cPixelCore img = patterned(4, 4);
    EXPECT_FALSE(img.Save(dir.file("no-such-folder/a.png")));
    EXPECT_FALSE(img.Save(dir.file("a.unknownext")));
    EXPECT_FALSE(cPixelCore().Save(dir.file("empty.png")));

    // A failed write keeps the file that was there.
    std::filesystem::create_directory(dir.file("locked"));
    ASSERT_TRUE(img.Save(dir.file("locked/a.png")));
    // Without write permission on the folder, no entry can be created, renamed or removed inside
    // it. The save must then return false and leave the earlier 4 x 4 file readable.
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    if (::access(dir.file("locked").c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(patterned(9, 9).Save(dir.file("locked/a.png")));
        EXPECT_EQ(cPixelCore(dir.file("locked/a.png")).GetSize(), sPoint(4, 4));
    }
    // Write permission is restored so that the TempDir destructor can delete the folder.
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
}

// A new file gets exactly the bits from bp::NewFileMode(). After a chmod to 0640, replacing the
// file keeps 0640 and still stores the new 6 x 6 content.
TEST(PixelCoreFiles, ReplacingKeepsTheOldFilesPermissions)
{
    TempDir dir;
    const std::string file = dir.file("a.png");
    ASSERT_TRUE(patterned(4, 4).Save(file));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, bp::NewFileMode());
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(patterned(6, 6).Save(file));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(cPixelCore(file).GetSize(), sPoint(6, 6));
}

// JPEG is lossy, so grey input is only checked for equal channels, not exact values. OpenCV's
// blue-green-red (10, 20, 30) must come back as red 30, green 20, blue 10. A 16-bit image throws
// file_not_found and leaves the target's pixels untouched.
TEST(PixelCoreFiles, LoadConvertsGreyAndColourAndRefusesOtherTypes)
{
    TempDir dir;
    cv::Mat grey(3, 4, CV_8UC1);
    for (int i = 0; i < 12; ++i)
        grey.data[i] = (unsigned char)(i * 20);
    ASSERT_TRUE(cv::imwrite(dir.file("grey.jpg"), grey));
    const cPixelCore g(dir.file("grey.jpg"));
    ASSERT_EQ(g.GetSize(), sPoint(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const sColor c = g.PixelAt(sPoint(float(x), float(y)));
            EXPECT_TRUE(c.r == c.g && c.g == c.b);
            EXPECT_EQ(g.AlphaAt(sPoint(float(x), float(y))), 255);
        }

    cv::Mat bgr(1, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    ASSERT_TRUE(cv::imwrite(dir.file("c.png"), bgr));
    EXPECT_EQ(cPixelCore(dir.file("c.png")).PixelAt(sPoint(1, 0)), sColor(30, 20, 10));

    cv::Mat deep(3, 3, CV_16UC1, cv::Scalar(1000));
    ASSERT_TRUE(cv::imwrite(dir.file("deep.png"), deep));
    cPixelCore keep = patterned(2, 2);
    try {
        keep.Load(dir.file("deep.png"));
        ADD_FAILURE() << "16-bit image loaded";
    } catch (const file_not_found& e) {
        EXPECT_STREQ(e.what(), "Datei Unknown image format! nicht gefunden!");
    }
    expectSamePixels(keep, patterned(2, 2));  // unchanged on failure

    std::ofstream(dir.file("junk.png")) << "not an image";
    // A bitmap header that claims 60000 x 60000 pixels and holds none.
    {
        std::ofstream bmp(dir.file("huge.bmp"), std::ios::binary);
        auto put = [&bmp](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp.put(char((v >> (8 * i)) & 0xff));
        };
        bmp.write("BM", 2);
        for (uint32_t v : {70u, 0u, 54u, 40u, 60000u, 60000u})
            put(v, 4);
        put(1, 2);
        put(24, 2);
        for (uint32_t v : {0u, 16u, 2835u, 2835u, 0u, 0u})
            put(v, 4);
        put(0, 4);
    }
    for (const std::string& bad : {dir.file("junk.png"), dir.file("missing.png"), dir.file("huge.bmp")}) {
        try {
            keep.Load(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            // Refused files also say why.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot load image " + bad, 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(cPixelCore(dir.file("missing.png")), std::runtime_error);
}

// Each cause must appear word for word after the common prefix. The cut file is the first half of
// a valid 30 x 40 PNG. dir.file("") names the folder itself. A file with mode 0 can only be
// checked for a non-root user.
TEST(PixelCoreTest, LoadErrorsNameTheirCause)
{
    TempDir dir;
    cv::Mat bgr(40, 30, CV_8UC3, cv::Scalar(10, 20, 30));
    ASSERT_TRUE(cv::imwrite(dir.file("whole.png"), bgr));
    std::ifstream whole(dir.file("whole.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(dir.file("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    std::ofstream(dir.file("locked.png"), std::ios::binary) << bytes;
    ASSERT_EQ(chmod(dir.file("locked.png").c_str(), 0), 0);

    struct Case {
        std::string file;
        const char* cause;
    };
    std::vector<Case> cases = {
        {dir.file("missing.png"), "not found"},
        {dir.file("cut.png"), "damaged or truncated image data"},
        {dir.file("fifo.png"), "not a regular file"},  // would block in the decoder
        {dir.file(""), "not a regular file"},
    };
    if (geteuid() != 0)  // root reads every file
        cases.push_back({dir.file("locked.png"), "permission denied"});
    for (const Case& c : cases) {
        try {
            cPixelCore image(c.file);
            ADD_FAILURE() << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load image " + c.file + ": " + c.cause);
        }
    }
}
