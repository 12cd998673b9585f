// Pattern files: version 1 written, version 0 read, and the headerless
// resampled layout. Everything little-endian.

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "AtomicFile.h"
#include "ReadFile.h"
#include "StomachPattern.h"
#include "exceptions.h"

namespace {

// Two bytes that start a version-1 file; a file that lacks them is read as version 0 from its
// start again.
const unsigned char kMarker[2] = {0x3D, 0x0A};
// The only version written, and the only one accepted after the marker.
const std::uint16_t kVersion = 1;

// Collects the whole body in memory and writes it with one fwrite, so a write failure shows up
// once, in writeTo. Multi-byte values go least significant byte first: u16(0x0102) appends 0x02,
// then 0x01.
class ByteWriter {
public:
    void bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        buf.insert(buf.end(), b, b + n);
    }
    void u16(std::uint16_t v) {
        buf.push_back(static_cast<unsigned char>(v & 0xFF));
        buf.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            buf.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t u;
        // memcpy carries the float's bit pattern unchanged; ByteReader::f32 puts it back the same
        // way.
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    // An empty buffer succeeds without writing; otherwise only a write of every byte counts.
    bool writeTo(FILE* f) const {
        return buf.empty() || std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    }

    std::vector<unsigned char> buf;
};

// Reads with a running count of what the file still holds, so that no count
// or length from the file can make us read or allocate past its end.
class ByteReader {
public:
    // Counts from the caller's current position, not from the file start, to the end, then seeks
    // back there. Any failed tell or seek leaves ok false, so every read fails.
    explicit ByteReader(FILE* f) : file(f) {
        start = ftello(f);
        if (start < 0 || fseeko(f, 0, SEEK_END) != 0)
            return;
        const off_t end = ftello(f);
        if (end < start || fseeko(f, start, SEEK_SET) != 0)
            return;
        remaining = totalSize = end - start;
        ok = true;
    }
    bool good() const { return ok; }
    off_t left() const { return remaining; }

    bool bytes(void* p, size_t n) {
        if (n == 0)  // p may be the null data() of an empty vector
            return ok;
        // Once a read fails, ok stays false, so a chain of reads can be checked at its end.
        // Checking n against remaining before fread keeps a short or growing file from being read
        // past its measured end.
        if (!ok || static_cast<off_t>(n) > remaining || std::fread(p, 1, n, file) != n)
            return ok = false;
        remaining -= static_cast<off_t>(n);
        return true;
    }
    bool u16(std::uint16_t& v) {
        unsigned char b[2];
        if (!bytes(b, 2))
            return false;
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(std::uint32_t& v) {
        unsigned char b[4];
        if (!bytes(b, 4))
            return false;
        v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
            (std::uint32_t(b[3]) << 24);
        return true;
    }
    bool i32(std::int32_t& v) {
        std::uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v) {
        std::uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    // Returns to the position measured in the constructor and restores the full count.
    bool rewind() {
        if (!ok || fseeko(file, start, SEEK_SET) != 0)
            return ok = false;
        remaining = totalSize;
        return true;
    }

private:
    FILE* file;
    off_t start = 0;
    off_t remaining = 0;
    off_t totalSize = 0;
    bool ok = false;
};


}  // namespace

// commit is reached only when writer returns true. A bp::io_error at any step becomes false; other
// exceptions propagate.
bool cContinousPattern::WriteFileAtomically(const std::string& file,
                                            const std::function<bool(FILE*)>& writer) {
    try {
        bp::AtomicFile out(file);
        if (!writer(out.stream()))
            return false;
        out.commit();
        return true;
    } catch (const bp::io_error&) {
        return false;
    }
}

// Layout: marker, version, width, height, stored value, pattern bytes, comparison bytes, point
// count with x,y floats, then metadata length and text. Counts larger than int32 give false
// instead of a wrapped count.
bool cContinousPattern::storeDataToFile(FILE* f) const {
    if (!PatternData || !CmpData)
        return false;
    const int w = width();
    const int h = height();
    if (StoredPoints.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()) ||
        MetaString.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    ByteWriter out;
    out.bytes(kMarker, 2);
    out.u16(kVersion);
    out.i32(w);
    out.i32(h);
    out.f32(StoredValue);
    out.bytes(PatternData.get(), static_cast<size_t>(w) * h);
    // Example: 8 x 12 gives 96 pattern bytes and 2 * 3 = 6 comparison bytes.
    out.bytes(CmpData.get(), static_cast<size_t>(w / 4) * (h / 4));
    out.i32(static_cast<std::int32_t>(StoredPoints.size()));
    for (const sPoint& p : StoredPoints) {
        out.f32(p.x);
        out.f32(p.y);
    }
    out.i32(static_cast<std::int32_t>(MetaString.size()));
    out.bytes(MetaString.data(), MetaString.size());
    return out.writeTo(f);
}

// The pattern's size must be set before loading, because the width and height in the file must
// match it exactly. Version 0 has no marker and no metadata.
bool cContinousPattern::loadDataFromFile(FILE* f) {
    ByteReader in(f);
    if (!in.good())
        return false;

    int version = 0;
    unsigned char marker[2];
    if (!in.bytes(marker, 2))
        return false;
    if (marker[0] == kMarker[0] && marker[1] == kMarker[1]) {
        std::uint16_t v;
        if (!in.u16(v) || v != kVersion)
            return false;
        version = 1;
    } else if (!in.rewind()) {
        return false;
    }

    const int w = width();
    const int h = height();
    std::int32_t fileW, fileH;
    if (!in.i32(fileW) || fileW != w || !in.i32(fileH) || fileH != h)
        return false;

    // Everything is read into locals first: a refused file leaves the
    // pattern as it was.
    float storedValue;
    // Buffer sizes come from the pattern's own size, never from the file.
    std::vector<unsigned char> data(static_cast<size_t>(w) * h);
    std::vector<unsigned char> cmp(static_cast<size_t>(w / 4) * (h / 4));
    if (!in.f32(storedValue) || !in.bytes(data.data(), data.size()) || !in.bytes(cmp.data(), cmp.size()))
        return false;

    std::int32_t n;
    if (!in.i32(n))
        return false;
    std::vector<sPoint> points;
    if (n > 0) {
        // A version-1 file needs 4 more bytes for the metadata length. Dividing avoids overflow
        // from n * 8; e.g. 100 bytes left allows (100 - 4) / 8 = 12 points.
        const off_t trailer = version == 1 ? 4 : 0;
        if (static_cast<off_t>(n) > (in.left() - trailer) / 8)
            return false;
        points.resize(static_cast<size_t>(n));
        for (sPoint& p : points)
            if (!in.f32(p.x) || !in.f32(p.y))
                return false;
    }

    std::string meta;
    if (version == 1) {
        std::int32_t len;
        // The length is checked against the bytes left before anything is allocated.
        if (!in.i32(len) || len < 0 || static_cast<off_t>(len) > in.left())
            return false;
        std::vector<char> text(static_cast<size_t>(len));
        if (!in.bytes(text.data(), text.size()))
            return false;
        // The text ends at its first NUL byte, or uses all len bytes when it has none. It is not
        // parsed here; damage shows up later in GetMetaString or SetMetaString.
        if (!text.empty())
            meta.assign(text.data(), strnlen(text.data(), text.size()));
    }

    // Existing arrays are reused as they are; only missing ones are allocated for the current
    // size.
    if (!PatternData || !CmpData)
        ReserveMemory();
    // A 0 x 0 pattern has empty vectors, whose data() may be null.
    if (!data.empty())
        std::memcpy(PatternData.get(), data.data(), data.size());
    if (!cmp.empty())
        std::memcpy(CmpData.get(), cmp.data(), cmp.size());
    StoredValue = storedValue;
    StoredPoints = std::move(points);
    if (version == 1) {
        MetaString = meta;
    } else {
        // SetMetaString needs parseable text, so the empty object is set first.
        MetaString = "{}";
        SetMetaString("source", "Loaded with no metadata");
    }
    return true;
}

bool cContinousPattern::Save(const std::string& file) {
    return WriteFileAtomically(file, [this](FILE* f) { return storeDataToFile(f); });
}

cContinousPattern::FilePtr cContinousPattern::OpenForReading(const std::string& file) {
    // A non-empty problem text refuses the file; a failed fopen also yields a null FilePtr.
    if (!bp::RegularFileProblem(file).empty())
        return nullptr;
    return FilePtr(std::fopen(file.c_str(), "rb"));
}

bool cContinousPattern::Load(const std::string& file) {
    const FilePtr f = OpenForReading(file);
    // The file is closed when f goes out of scope, on both paths.
    if (!f)
        return false;
    return loadDataFromFile(f.get());
}

bool cContinousPattern::LoadFromFile(const std::string& file) {
    MetaString = "{}";
    // Fresh arrays are made so that a loaded file fills them in place.
    ReserveMemory();
    if (!Load(file)) {
        const size_t w = static_cast<size_t>(std::max(0, width()));
        const size_t h = static_cast<size_t>(std::max(0, height()));
        // The arrays come from ReserveMemory with indeterminate bytes; zeroing them gives a
        // defined pattern before the throw.
        std::memset(PatternData.get(), 0, w * h);
        std::memset(CmpData.get(), 0, (w / 4) * (h / 4));
        throw file_not_found(file);
    }
    return true;
}

namespace {

// Nearest lower source index of column by column resampling. q is rounded
// to float first and the product taken in double: stored resampled files
// depend on exactly this (column 7 of 40 from 80 is source column 13).
void resample(ByteWriter& out, const unsigned char* src, int srcW, int srcH, int dstW, int dstH,
              float dstWf, float dstHf) {
    for (int x = 0; x < dstW; ++x) {
        const float q = static_cast<float>(x) / dstWf;
        // min keeps the index inside the source when rounding lands on srcW.
        const int sx = std::min(srcW - 1, static_cast<int>(static_cast<double>(q) * srcW));
        for (int y = 0; y < dstH; ++y) {
            const int sy = std::min(
                srcH - 1, static_cast<int>(static_cast<double>(srcH) * (static_cast<double>(y) / dstHf)));
            out.buf.push_back(src[static_cast<size_t>(sx) * srcH + sy]);
        }
    }
}

}  // namespace

bool cContinousPattern::SaveAsSize(const std::string& file, sPoint size) {
    // The range is checked in float before the casts; the comparisons also turn NaN away.
    if (!(size.x >= 4.0f && size.x < 1073741824.0f && size.y >= 4.0f && size.y < 1073741824.0f))
        return false;
    const int newW = static_cast<int>(size.x);
    const int newH = static_cast<int>(size.y);
    // Fractional sizes truncate: 40.5 gives 40, which passes, while 40.5 is still the divisor
    // handed to resample.
    if (newW <= 0 || newH <= 0 || newW % 4 != 0 || newH % 4 != 0)
        return false;
    if (!PatternData || !CmpData || width() <= 0 || height() <= 0)
        return false;
    ByteWriter out;
    // Only width, height, both resampled arrays and a zero point count are written, with no
    // marker, version, stored value or metadata.
    out.i32(newW);
    out.i32(newH);
    resample(out, PatternData.get(), width(), height(), newW, newH, size.x, size.y);
    // The comparison array is resampled from its own quarter-size data, not recomputed from the
    // resampled pattern.
    resample(out, CmpData.get(), width() / 4, height() / 4, newW / 4, newH / 4, size.x / 4.0f, size.y / 4.0f);
    out.i32(0);
    // out is captured by reference; WriteFileAtomically calls the lambda before returning.
    return WriteFileAtomically(file, [&out](FILE* f) { return out.writeTo(f); });
}
