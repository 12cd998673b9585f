/*
 * Holds the binary belly pattern as a column-by-column byte array with a quarter-size comparison
 * array, plus striking areas, stored points and JSON metadata text. SetSize must come first,
 * because width(), height() and every buffer size derive from Size. ReserveMemory then allocates
 * both arrays. copyDataFromcvImage fills the pattern and recalcCmpData reduces it to comparison
 * cells. Metadata is parsed from MetaString on each get or set and written back as emitted JSON
 * text, so MetaString is its only state.
 */
#include "StomachPattern.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "PixelCore.h"
#include "json_emit.h"

namespace {

// Thrown by CopyData and CopyFromPattern when the sizes differ.
const char* const kSizeMismatch = "Verschieden große Muster können nicht ineinander kopiert werden!";

// Metadata holds a flat object of texts; anything nested deeper than this is
// refused before the parser or anything else walks it recursively.
const int kMaxMetaDepth = 32;

// Throws bp::metadata_error for too-deep nesting, for a parse failure and for any top-level value
// that is not an object. The depth check runs on the raw text before parse.
nlohmann::ordered_json parseMeta(const std::string& text) {
    // A pattern file may carry no metadata at all.
    if (text.empty())
        return nlohmann::ordered_json::object();
    if (bp::jsonNestedDeeperThan(text, kMaxMetaDepth))
        throw bp::metadata_error("Metadata nested too deeply");
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers out of range alike.
        throw bp::metadata_error(e.what());
    }
    if (!j.is_object())
        throw bp::metadata_error("Not an object");
    return j;
}

// Well-formed UTF-8 as RFC 3629 defines it (no overlong forms, surrogates or
// code points above U+10FFFF): what the JSON parser accepts back.
bool isUtf8(const std::string& text) {
    // Walks one encoded sequence at a time: the lead byte sets how many continuation bytes follow
    // and the allowed range of the first of them.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more;
        // Narrowed for E0, ED, F0 and F4 leads, which rules out overlong forms, surrogates and
        // values above the maximum.
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // Needs more bytes after the lead, so a sequence cut off at the end of text is refused.
        if (end - p <= more)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += more + 1;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// cStomachPattern

cStomachPattern::~cStomachPattern() = default;

// Copies nothing, properties included, and returns *this.
cStomachPattern& cStomachPattern::operator=(const cStomachPattern&) { return *this; }

void cStomachPattern::Draw(IPatternDrawer& drawer) const { drawer.drawFullPattern(*this); }

// ---------------------------------------------------------------------------
// cContinousPattern: life cycle and sizes

cContinousPattern::cContinousPattern() = default;

// Gives a pattern with no size, no arrays and empty metadata; see the header for how species fill
// it.
cContinousPattern::cContinousPattern(const cContinousPattern&) : cStomachPattern() {}

cContinousPattern::~cContinousPattern() = default;

cStomachPattern& cContinousPattern::operator=(const cStomachPattern&) {
    throw std::runtime_error("Assignment operator Not availble!");
}

void cContinousPattern::Draw(IPatternDrawer& drawer) const { drawer.drawFullPattern(*this); }

void cContinousPattern::DrawCmpData(IPatternDrawer& drawer) const { drawer.drawCmpData(*this); }

// Also accepts a 0 x 0 size. Example: (40.7, 60) truncates to 40 x 60 and passes, and Size keeps
// 40.7 while width() reads 40.
bool cContinousPattern::SetSize(const sPoint& size) {
    // NaN, negative or huge sizes would truncate to nonsense that happens
    // to pass the test below.
    const auto usable = [](float v) { return v >= 0.0f && v < 1073741824.0f; };
    if (!usable(size.x) || !usable(size.y))
        throw std::runtime_error("Invalid size for cmppixelsize!");
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    if (w % 4 != 0 || h % 4 != 0)
        throw std::runtime_error("Invalid size for cmppixelsize!");
    Size = size;
    // CmpSize is the float quotient, e.g. 40.7 gives 10.175.
    CmpSize = size / 4.0f;
    return true;
}

void cContinousPattern::ResetMembers() {
    Free();
    MetaString = "{}";
}

// The new arrays hold indeterminate bytes until filled, and their sizes follow the truncated width
// and height; negative sizes give zero-length arrays.
void cContinousPattern::ReserveMemory() {
    Free();
    const size_t w = static_cast<size_t>(std::max(0, width()));
    const size_t h = static_cast<size_t>(std::max(0, height()));
    // Example: 40 x 60 gives 2400 pattern bytes and 10 * 15 = 150 comparison bytes.
    PatternData.reset(new unsigned char[w * h]);
    CmpData.reset(new unsigned char[(w / 4) * (h / 4)]);
}

void cContinousPattern::Free() {
    PatternData.reset();
    CmpData.reset();
}

const unsigned char* cContinousPattern::IgnoredData() const { return nullptr; }

// ---------------------------------------------------------------------------
// Filling and comparison data

void cContinousPattern::copyDataFromcvImage(const cv::Mat& mask) {
    // Any other type would make at<unsigned char> read the wrong element size.
    if (mask.type() != CV_8UC1)
        throw std::runtime_error("copyDataFromcvImage: the mask must be a single-channel 8-bit matrix");
    if (!PatternData)
        ReserveMemory();
    // Clipped to the pattern: a larger mask must not write past the array.
    const int cols = std::min(mask.cols, width());
    const int rows = std::min(mask.rows, height());
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y)
            DataAt(x, y) = mask.at<unsigned char>(y, x) != 0 ? 1 : 0;
}

void cContinousPattern::recalcCmpData() {
    // The last cell column and row cover three pixels but still divide by
    // 16: stored files carry exactly these values, so keep it.
    const int w = width();
    const int h = height();
    for (int cx = 0; 4 * cx < w; ++cx) {
        // With w = 8: cell 0 spans columns 0 to 3, while cell 1 stops at w - 1 = 7 and spans only
        // 4 to 6. A full cell of ones gives 16 * 255 >> 4 = 255, a 3 x 3 corner 2295 >> 4 = 143.
        const int xe = 4 * cx + 4 < w ? 4 * cx + 4 : w - 1;
        for (int cy = 0; 4 * cy < h; ++cy) {
            const int ye = 4 * cy + 4 < h ? 4 * cy + 4 : h - 1;
            unsigned int sum = 0;
            for (int x = 4 * cx; x < xe; ++x)
                for (int y = 4 * cy; y < ye; ++y)
                    sum += 255u * DataAt(x, y);
            CmpDataAt(cx, cy) = static_cast<unsigned char>(sum >> 4);
        }
    }
}

// ---------------------------------------------------------------------------
// Striking areas

bool cContinousPattern::AddStrikingArea(sRect area) {
    area.tl = PointsByElements(area.tl, CmpSize);
    area.br = PointsByElements(area.br, CmpSize);
    // A drag from lower right to upper left, or past the border, would
    // otherwise give an area the comparison never covers.
    ReorderRect(area);
    area.tl.x = std::clamp(area.tl.x, 0.0f, CmpSize.x);
    area.br.x = std::clamp(area.br.x, 0.0f, CmpSize.x);
    area.tl.y = std::clamp(area.tl.y, 0.0f, CmpSize.y);
    area.br.y = std::clamp(area.br.y, 0.0f, CmpSize.y);
    // Refuses an area of zero width or height after clamping, e.g. a click with no drag.
    if (!(area.br.x > area.tl.x) || !(area.br.y > area.tl.y))
        return false;
    StrikingAreas.insert(StrikingAreas.begin(), area);
    return true;
}

bool cContinousPattern::DeleteStrikingArea(sPoint p) {
    p = PointsByElements(p, CmpSize);
    for (auto it = StrikingAreas.begin(); it != StrikingAreas.end(); ++it) {
        // Checks newest first and removes only the first area hit.
        if (PointHitsRect(p, *it)) {
            StrikingAreas.erase(it);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Copying

void cContinousPattern::CopyData(const cContinousPattern* other) {
    // The size check runs before the self check, so copying onto itself with another size still
    // throws. MetaString and StrikingAreas are left as they are.
    if (other->Size.x != Size.x || other->Size.y != Size.y)
        throw std::runtime_error(kSizeMismatch);
    if (other == this)
        return;
    if (!other->PatternData)
        throw std::runtime_error("CopyData: the source pattern holds no data");
    if (!PatternData)
        ReserveMemory();
    const size_t w = static_cast<size_t>(width());
    const size_t h = static_cast<size_t>(height());
    std::memcpy(PatternData.get(), other->PatternData.get(), w * h);
    std::memcpy(CmpData.get(), other->CmpData.get(), (w / 4) * (h / 4));
    StoredPoints = other->StoredPoints;
    StoredValue = other->StoredValue;
    // Copies the whole property map through its assignment.
    GetProperties_nonconst() = other->GetProperties();
}

void cContinousPattern::CopyFromPattern(const cContinousPattern& other) {
    if (other.Size.x != Size.x || other.Size.y != Size.y)
        throw std::runtime_error(kSizeMismatch);
    if (&other == this)
        return;
    Free();
    // Metadata is reset to an empty object, since CopyData does not copy it.
    MetaString = "{}";
    ReserveMemory();
    CopyData(&other);
}

// ---------------------------------------------------------------------------
// Metadata

std::string cContinousPattern::GetMetaString(const std::string& key) const {
    // Parses on every call; a value that is not a string comes back as its JSON text, e.g. 5 gives
    // "5".
    const nlohmann::ordered_json j = parseMeta(MetaString);
    auto it = j.find(key);
    if (it == j.end())
        throw bp::metadata_key_not_found(key);
    if (it->is_string())
        return it->get<std::string>();
    return bp::emitJson(*it);
}

void cContinousPattern::SetMetaString(const std::string& key, const std::string& value) {
    // Parsing first makes damaged metadata throw before anything changes.
    nlohmann::ordered_json j = parseMeta(MetaString);
    // Metadata that is not UTF-8 could be written but never read again.
    if (!isUtf8(key) || !isUtf8(value))
        throw bp::metadata_error("Metadata must be UTF-8 text");
    // With ordered_json an existing key keeps its position and a new key goes last.
    j[key] = value;
    MetaString = bp::emitJson(j);
}

// ---------------------------------------------------------------------------
// Statistics and colour

namespace {

// n counts the cells in the clipped window and h counts those equal to 1.
struct WindowCount {
    int n = 0;
    int h = 0;
};

// Covers from c - r up to, but not including, c + r on each axis, clipped to the pattern. Example:
// c.x = 1.5, r = 2 starts at int(-0.5) = 0 and stops below 3.5, so x runs 0 to 3.
WindowCount countWindow(const cContinousPattern& p, sPoint c, int r, int w, int hgt) {
    WindowCount wc;
    const float xEnd = std::min(static_cast<float>(w), c.x + static_cast<float>(r));
    const float yEnd = std::min(static_cast<float>(hgt), c.y + static_cast<float>(r));
    for (int x = std::max(0, static_cast<int>(c.x - static_cast<float>(r))); static_cast<float>(x) < xEnd; ++x)
        for (int y = std::max(0, static_cast<int>(c.y - static_cast<float>(r))); static_cast<float>(y) < yEnd; ++y) {
            ++wc.n;
            if (p.DataAt(x, y) == 1)
                ++wc.h;
        }
    return wc;
}

}  // namespace

float cContinousPattern::Avg(sPoint c, int r) const {
    const WindowCount wc = countWindow(*this, c, r, width(), height());
    return wc.n == 0 ? 0.0f : static_cast<float>(wc.h) / static_cast<float>(wc.n);
}

float cContinousPattern::Vary(sPoint c, int r) const {
    const WindowCount wc = countWindow(*this, c, r, width(), height());
    if (wc.n == 0)
        return 0.0f;
    const float h = static_cast<float>(wc.h);
    const float p = h / static_cast<float>(wc.n);
    // Example: n = 4, h = 1 gives p = 0.25 and 1 * 0.75 + 0.25 * 3 = 1.5.
    return h * (1.0f - p) + p * (static_cast<float>(wc.n) - h);
}

sColor cContinousPattern::calcAvgColor(const cPixelCore& image) const {
    const int w = width();
    const int h = height();
    const sPoint imageSize = image.GetSize();
    // A zero or negative size returns the default colour before the image size is checked, which
    // keeps n non-zero below.
    if (w <= 0 || h <= 0)
        return sColor();
    if (imageSize.x < static_cast<float>(w) || imageSize.y < static_cast<float>(h))
        throw std::runtime_error("calcAvgColor: the image is smaller than the pattern");
    // 64-bit sums cannot overflow for any int-sized pattern of 8-bit channels.
    unsigned long long r = 0, g = 0, b = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const sColor c = image.PixelAt(sPoint(static_cast<float>(x), static_cast<float>(y)));
            r += c.r;
            g += c.g;
            b += c.b;
        }
    const unsigned long long n = static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h);
    // Integer division rounds each channel down.
    return sColor(static_cast<unsigned char>(r / n), static_cast<unsigned char>(g / n),
                  static_cast<unsigned char>(b / n));
}

sColor cContinousPattern::ReplaceStomachColor(const sColor& c) {
    const float r = c.r, g = c.g, b = c.b;
    // Example: (100, 40, 20) has g < r with r > 55, g < 50 and b < 30, so it is dark and comes
    // back red.
    const bool dark = g < r && ((r > 55 && g < 50 && b < 30) || (r > 1.2f * g && r > 3 * b));
    const bool reddish = r > 8 && r > 1.5f * g && r > 2.5f * b;
    return dark || reddish ? sColor(255, 0, 0) : sColor(0, 0, 0);
}
