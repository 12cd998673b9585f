/*
 * Reads only the header bytes of an image file to get its format name and pixel size, without
 * decoding any pixels. ReadImageHeader reads up to 8 signature bytes, rewinds, and passes the
 * stream to one format reader, which fills width and height from offset 0. The stream state is
 * cleared on return so the caller can seek again. CheckImageFile runs the regular-file check, the
 * open, this header read and the pixel-count limits in turn, throwing one runtime_error for the
 * first problem it finds.
 */
#include "ImageHeader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <istream>
#include <stdexcept>

#include "ReadFile.h"

namespace bp {

namespace {

bool readBytes(std::istream& in, unsigned char* out, std::size_t n)
{
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    // gcount, not the stream state, decides the result, so a short read at end of file returns
    // false.
    return static_cast<std::size_t>(in.gcount()) == n;
}

std::uint32_t be(const unsigned char* p, int n)
{
    std::uint32_t v = 0;
    // Big-endian: the first byte is the most significant, so bytes 01 02 give 0x0102 = 258.
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t le(const unsigned char* p, int n)
{
    std::uint32_t v = 0;
    // Little-endian: the same bytes 01 02 give 0x0201 = 513.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Width and height as two big-endian 32-bit numbers at a fixed offset;
// `tag` (when given) must stand in the 4 bytes before them.
bool readFixedSize(std::istream& in, ImageHeader& h, int at, const char* tag)
{
    unsigned char b[24];
    // Reading starts at offset 0. The callers' offsets, 16 and 4, keep at + 8 within the 24-byte
    // buffer.
    if (!readBytes(in, b, static_cast<std::size_t>(at) + 8))
        return false;
    // The tag is compared as a big-endian number, which amounts to comparing it byte by byte. For
    // PNG, the bytes at 12..15 must be IHDR.
    if (tag && be(b + at - 4, 4) != be(reinterpret_cast<const unsigned char*>(tag), 4))
        return false;
    h.width = be(b + at, 4);
    h.height = be(b + at + 4, 4);
    return true;
}

// Walks the marker segments up to the first frame header.
bool readJpeg(std::istream& in, ImageHeader& h)
{
    unsigned char b[2];
    // These are the two start-of-image bytes, already checked by the caller.
    if (!readBytes(in, b, 2))
        return false;
    for (;;) {
        // The decoder passes over stray bytes before a marker; so do we.
        unsigned char c;
        do {
            if (!readBytes(in, &c, 1))
                return false;
        } while (c != 0xFF);
        do {
            if (!readBytes(in, &c, 1))
                return false;
        } while (c == 0xFF);  // fill bytes
        // TEM (0x01) and the restart markers D0-D7 stand alone, with no length field to skip.
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7))
            continue;  // markers without a segment
        // A second start of image, an end of image, a start of scan, or a stuffed 0x00 before any
        // frame header means no size can be found.
        if (c == 0xD8 || c == 0xD9 || c == 0xDA || c == 0x00)
            return false;  // no frame header before the image data
        unsigned char len[2];
        // The length includes its own two bytes, so a value below 2 is malformed.
        if (!readBytes(in, len, 2) || be(len, 2) < 2)
            return false;
        // Frame headers are C0-CF except C4, C8 and CC, which are other markers in the same range.
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char f[5];  // precision, height, width
            // A frame header needs precision (1), height (2) and width (2) after the length field:
            // 2 + 5 = 7.
            if (be(len, 2) < 7 || !readBytes(in, f, sizeof f))
                return false;
            // In the frame header the height comes before the width.
            h.height = be(f + 1, 2);
            h.width = be(f + 3, 2);
            return true;
        }
        // Skips the rest of the segment; the two length bytes already read count toward its
        // length.
        if (!in.seekg(be(len, 2) - 2, std::ios::cur))
            return false;
    }
}

bool readBmp(std::istream& in, ImageHeader& h)
{
    unsigned char b[26];
    if (!readBytes(in, b, sizeof b))
        return false;
    // The info-header size sits at offset 14, right after the 14-byte file header, and identifies
    // the header version.
    const std::uint32_t infoSize = le(b + 14, 4);
    if (infoSize == 12) {  // the old core header: 16-bit sizes
        h.width = le(b + 18, 2);
        h.height = le(b + 20, 2);
        return true;
    }
    // Any other size below 40 is rejected. Headers of 40 bytes or more all start with a signed
    // 32-bit width at offset 18 and height at offset 22.
    if (infoSize < 40)
        return false;
    const auto w = static_cast<std::int32_t>(le(b + 18, 4));
    const auto ht = static_cast<std::int32_t>(le(b + 22, 4));
    // A negative width is refused; only the height's sign has a meaning, and INT32_MIN is refused
    // too.
    if (w < 0 || ht == INT32_MIN)
        return false;
    h.width = w;
    h.height = ht < 0 ? -static_cast<long long>(ht) : ht;  // negative: stored top-down
    return true;
}

// A decimal number of the PNM header, after blanks and comments.
bool pnmNumber(std::istream& in, long long& value)
{
    int c = in.get();
    // Blanks and comments may repeat in any order; a comment runs to the end of its line.
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n' && c != '\r')
                c = in.get();
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    int digits = 0;
    while (c != EOF && std::isdigit(c)) {
        // At most 10 digits are allowed, so one number stays below 10^10; an 11th digit fails the
        // header.
        if (++digits > 10)
            return false;
        value = value * 10 + (c - '0');
        // The character that ends the number is consumed along with it.
        c = in.get();
    }
    return true;
}

// P7: "WIDTH n" and "HEIGHT n" lines up to "ENDHDR".
bool readPam(std::istream& in, ImageHeader& h)
{
    bool haveWidth = false, haveHeight = false;
    std::string line;
    // At most 64 lines, each at most 256 characters, are read, so a stream without ENDHDR still
    // ends the loop quickly.
    for (int lines = 0; lines < 64 && std::getline(in, line); ++lines) {
        if (line.size() > 256)
            return false;
        const auto take = [&line](const char* key, long long& out) {
            const std::string k(key);
            // The key must be followed by whitespace, so a line such as WIDTHX 5 does not match
            // WIDTH.
            if (line.compare(0, k.size(), k) != 0 || line.size() <= k.size() || !std::isspace(line[k.size()]))
                return false;
            std::size_t i = k.size();
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            const std::size_t start = i;
            out = 0;
            // Up to 10 digits are taken and the rest of the line is ignored. A key with no digits
            // returns false, and the line falls through to the next test.
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && i - start < 10)
                out = out * 10 + (line[i++] - '0');
            return i > start;
        };
        // Other lines, such as DEPTH or TUPLTYPE, are skipped; a repeated WIDTH or HEIGHT
        // overwrites the earlier value.
        if (take("WIDTH", h.width))
            haveWidth = true;
        else if (take("HEIGHT", h.height))
            haveHeight = true;
        else if (line.compare(0, 6, "ENDHDR") == 0)
            return haveWidth && haveHeight;
    }
    // Running out of lines, or reaching 64 lines without ENDHDR, fails.
    return false;
}

bool readPnm(std::istream& in, ImageHeader& h)
{
    unsigned char b[2];
    if (!readBytes(in, b, 2))
        return false;
    // P7 (PAM) has a line-based header, and its magic must be followed directly by a newline.
    if (b[1] == '7') {
        if (in.get() != '\n')
            return false;
        return readPam(in, h);
    }
    const int next = in.peek();
    // The other PNM types need whitespace or a comment right after the magic, for example P6
    // followed by a newline.
    if (next == EOF || !(std::isspace(next) || next == '#'))
        return false;
    // Width comes first, then height; maxval and the pixel data are not read.
    return pnmNumber(in, h.width) && pnmNumber(in, h.height);
}

// The first image file directory: tags 256 (width) and 257 (height).
bool readTiff(std::istream& in, ImageHeader& h)
{
    unsigned char b[8];
    if (!readBytes(in, b, sizeof b))
        return false;
    // The caller has checked that the byte-order mark is II or MM; II means little-endian.
    const bool little = b[0] == 'I';
    const auto num = [little](const unsigned char* p, int n) { return little ? le(p, n) : be(p, n); };
    // Bytes 4..7 hold the offset of the first directory, counted from the file start.
    if (!in.seekg(num(b + 4, 4), std::ios::beg))
        return false;
    unsigned char count[2];
    if (!readBytes(in, count, 2))
        return false;
    bool haveWidth = false, haveHeight = false;
    // Each directory entry is 12 bytes: tag, type, count, then a 4-byte value field that holds a
    // SHORT or LONG value directly.
    for (std::uint32_t i = 0; i < num(count, 2); ++i) {
        unsigned char e[12];
        if (!readBytes(in, e, sizeof e))
            return false;
        const std::uint32_t tag = num(e, 2);
        if (tag != 256 && tag != 257)
            continue;
        const std::uint32_t type = num(e + 2, 2);
        long long value;
        // A SHORT value occupies the first two bytes of the value field in either byte order.
        if (type == 3)  // SHORT
            value = num(e + 8, 2);
        else if (type == 4)  // LONG
            value = num(e + 8, 4);
        else
            return false;
        (tag == 256 ? h.width : h.height) = value;
        (tag == 256 ? haveWidth : haveHeight) = true;
    }
    // Both tags must appear in the first directory; no later directory is visited.
    return haveWidth && haveHeight;
}

}  // namespace

bool ReadImageHeader(std::istream& in, ImageHeader& header)
{
    unsigned char sig[8] = {};
    // Files shorter than 8 bytes are allowed: the missing bytes stay zero, and clear() resets the
    // end-of-file state before the rewind.
    in.read(reinterpret_cast<char*>(sig), sizeof sig);
    const std::streamsize got = in.gcount();
    in.clear();
    // Every reader starts at offset 0 and reads the signature bytes again itself.
    if (got < 2 || !in.seekg(0, std::ios::beg))
        return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok = false;
    // The full 8-byte PNG signature is required; width and height follow at offset 16.
    if (got == 8 && std::equal(png, png + 8, sig)) {
        header.format = "PNG";
        ok = readFixedSize(in, header, 16, "IHDR");  // signature, chunk length and type
    } else if (got >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) {
        header.format = "JPEG";
        ok = readJpeg(in, header);
    } else if (sig[0] == 'B' && sig[1] == 'M') {
        header.format = "BMP";
        ok = readBmp(in, header);
    } else if (sig[0] == 'P' && sig[1] >= '1' && sig[1] <= '7') {
        header.format = "PNM";
        ok = readPnm(in, header);
    } else if (got >= 4 && be(sig, 4) == 0x59A66A95) {
        header.format = "Sun raster";
        ok = readFixedSize(in, header, 4, nullptr);  // behind the magic number
    } else if (got >= 4 && ((sig[0] == 'I' && sig[1] == 'I' && sig[2] == 42 && sig[3] == 0) ||
                            (sig[0] == 'M' && sig[1] == 'M' && sig[2] == 0 && sig[3] == 42))) {
        header.format = "TIFF";
        ok = readTiff(in, header);
    }
    // The state is cleared again so that a failed read does not leave the stream unusable for the
    // caller.
    in.clear();
    return ok;
}

void CheckImagePath(const std::string& file)
{
    // Opening a FIFO or a device would block until someone writes to it.
    const std::string problem = RegularFileProblem(file);
    // An empty problem text means the path passed the check.
    if (!problem.empty())
        throw std::runtime_error("Cannot load image " + file + ": " + problem);
}

void CheckImageFile(const std::string& file)
{
    CheckImagePath(file);
    // errno is zeroed first; if the open fails without setting it, the message falls back to the
    // cause for EACCES.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot load image " + file + ": " + FileErrorCause(errno ? errno : EACCES));
    ImageHeader header;
    if (!ReadImageHeader(in, header))
        throw std::runtime_error("Cannot load image " + file +
                                 ": not a readable JPEG, PNG, PNM, BMP, TIFF or Sun raster file");
    // A zero size gets through the header readers, for example a BMP with width 0, and is refused
    // here.
    if (header.width <= 0 || header.height <= 0)
        throw std::runtime_error("Cannot load image " + file + ": the image has no pixels");
    // The megapixel figure in the message is MaxImagePixels divided by a million and rounded down.
    if (header.width * header.height > MaxImagePixels)
        throw std::runtime_error("Cannot load image " + file + ": " + std::to_string(header.width) + " x " +
                                 std::to_string(header.height) + " pixels are more than the " +
                                 std::to_string(MaxImagePixels / 1000000) + " megapixels an image may have");
}

}  // namespace bp
