/*
 * Turns two patterns into row-by-row Cells and hands them, with the parts to score, to
 * comparison::compare. PatternComparer converts both patterns on every call into the thread's
 * workspace buffers. PreparedQuery converts the first pattern once and builds a Plan for its own
 * parts against a second grid of its own size, which compareWith passes on when the geometry
 * agrees. PreparedStored converts a second pattern once, so that repeated queries skip the
 * transposition. The parts are the striking areas of the first pattern that looks for areas,
 * checking the first pattern before the second; otherwise they are the grid parts of the first
 * pattern's extent, with margins.
 */
#include "PatternComparer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ComparisonEngine.h"
#include "Properties.h"

using comparison::Cells;
using comparison::Geometry;

namespace {

bool looksForAreas(const cContinousPattern& p)
{
    // Only a property of type 0 with value 1 counts; a missing property or any other value means
    // the pattern does not look for areas.
    const Properties& props = p.GetProperties();
    if (!props.Has("__LookForAreas"))
        return false;
    const sVariant v = props.Get("__LookForAreas");
    return v.type == 0 && v.iData == 1;
}

// Bytes that the block reads of the comparison may read behind the data.
const size_t kReadPad = 32;

// Cells are only read where a grid really has them (the sizes normally
// agree; a pattern without data has none).
void gridOf(const cContinousPattern& p, int& w, int& h)
{
    const sPoint e = p.GetCmpSize();
    const bool any = p.GetCmpData() && e.x >= 1.0f && e.y >= 1.0f;
    // Each extent is floored and clamped below 2147483647 before the cast, so a huge float cannot
    // overflow int; an extent of 12.7 by 3.2 gives a 12 by 3 grid, and missing data or an extent
    // below 1 gives 0 by 0.
    w = any ? static_cast<int>(std::min(std::floor(static_cast<double>(e.x)), 2147483647.0)) : 0;
    h = any ? static_cast<int>(std::min(std::floor(static_cast<double>(e.y)), 2147483647.0)) : 0;
}

#ifdef __SSE2__
// 16 runs of 16 bytes (src, src + stride, ...) turned into 16 runs of 16
// bytes across them (dst, dst + dstStride, ...), in four rounds of
// interleaving.
void transpose16(const unsigned char* src, size_t stride, unsigned char* dst, size_t dstStride)
{
    // Sixteen unaligned loads and stores, so every source and destination run must have 16
    // accessible bytes.
    __m128i r[16], a[16], b[16], c[16];
    for (size_t i = 0; i < 16; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * stride));
    // Byte k of runs 2i and 2i + 1 side by side (k < 8, then k >= 8).
    for (size_t i = 0; i < 8; ++i) {
        a[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    // b[4m + i]: byte k of runs 4i to 4i + 3, for 4m <= k < 4m + 4.
    for (size_t i = 0; i < 4; ++i) {
        b[i] = _mm_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
        b[i + 4] = _mm_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpacklo_epi16(a[8 + 2 * i], a[8 + 2 * i + 1]);
        b[i + 12] = _mm_unpackhi_epi16(a[8 + 2 * i], a[8 + 2 * i + 1]);
    }
    // Runs 0-7 and 8-15 of two bytes each.
    for (size_t g = 0; g < 4; ++g) {
        c[4 * g] = _mm_unpacklo_epi32(b[4 * g], b[4 * g + 1]);
        c[4 * g + 1] = _mm_unpackhi_epi32(b[4 * g], b[4 * g + 1]);
        c[4 * g + 2] = _mm_unpacklo_epi32(b[4 * g + 2], b[4 * g + 3]);
        c[4 * g + 3] = _mm_unpackhi_epi32(b[4 * g + 2], b[4 * g + 3]);
    }
    // After the last 64-bit joins, output run k holds byte k of input runs 0-7 in its low half and
    // of runs 8-15 in its high half.
    for (size_t g = 0; g < 4; ++g) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + 4 * g * dstStride);
        _mm_storeu_si128(out, _mm_unpacklo_epi64(c[4 * g], c[4 * g + 2]));
        out = reinterpret_cast<__m128i*>(dst + (4 * g + 1) * dstStride);
        _mm_storeu_si128(out, _mm_unpackhi_epi64(c[4 * g], c[4 * g + 2]));
        out = reinterpret_cast<__m128i*>(dst + (4 * g + 2) * dstStride);
        _mm_storeu_si128(out, _mm_unpacklo_epi64(c[4 * g + 1], c[4 * g + 3]));
        out = reinterpret_cast<__m128i*>(dst + (4 * g + 3) * dstStride);
        _mm_storeu_si128(out, _mm_unpackhi_epi64(c[4 * g + 1], c[4 * g + 3]));
    }
}
#endif

// Column-major cells (x * h + y) row by row (y * w + x).
void transpose(const unsigned char* columns, int w, int h, unsigned char* rows)
{
    // x runs through three passes, each starting where the previous one stopped: 16-column blocks
    // with SSE2, 4-column packed stores on little-endian targets, then single columns; for w = 21
    // that is one block of 16, one of 4 and one single column.
    int x = 0;
#ifdef __SSE2__
    // Sixteen columns at a time, in squares of 16 cells where the rows allow.
    for (; x + 16 <= w; x += 16) {
        const unsigned char* c = columns + static_cast<size_t>(x) * h;
        int y = 0;
        for (; y + 16 <= h; y += 16)
            transpose16(c + y, static_cast<size_t>(h), rows + static_cast<size_t>(y) * w + x, static_cast<size_t>(w));
        // Rows below the last full square of 16 are copied byte by byte for the same 16 columns.
        for (; y < h; ++y)
            for (int i = 0; i < 16; ++i)
                rows[static_cast<size_t>(y) * w + x + i] = c[static_cast<size_t>(i) * h + y];
    }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Four columns at a time, one store per row.
    for (; x + 4 <= w; x += 4) {
        const unsigned char* c = columns + static_cast<size_t>(x) * h;
        for (int y = 0; y < h; ++y) {
            // On little-endian, the lowest byte is stored first, so column x lands at y * w + x
            // and column x + 3 at y * w + x + 3.
            const uint32_t four =
                uint32_t(c[y]) | uint32_t(c[y + h]) << 8 | uint32_t(c[y + 2 * h]) << 16 | uint32_t(c[y + 3 * h]) << 24;
            std::memcpy(rows + static_cast<size_t>(y) * w + x, &four, 4);
        }
    }
#endif
    for (; x < w; ++x) {
        const unsigned char* column = columns + static_cast<size_t>(x) * h;
        for (int y = 0; y < h; ++y)
            rows[static_cast<size_t>(y) * w + x] = column[y];
    }
}

// The pattern's comparison data row by row, and its mask as keep bytes, in
// the given buffers.
Cells rowsOf(const cContinousPattern& p, int w, int h, std::vector<unsigned char>& rows,
             std::vector<unsigned char>& keep)
{
    // n is 0 for an empty grid; rows then holds only the zeroed pad and keep stays untouched.
    const size_t n = static_cast<size_t>(w) * h;
    rows.resize(n + kReadPad);
    transpose(p.GetCmpData(), w, h, rows.data());
    // The pad is zeroed so that the block reads behind the last cell see defined bytes.
    std::fill(rows.begin() + n, rows.end(), 0);
    Cells c;
    c.W = w;
    c.H = h;
    c.data = rows.data();
    const unsigned char* ignored = p.IgnoredData();
    if (ignored && n > 0) {
        keep.resize(n + kReadPad);
        transpose(ignored, w, h, keep.data());
        // Nonzero ignored bytes mark cells left out; they become keep 0, and every other cell
        // becomes 0xFF, as Cells::keep expects.
        for (size_t i = 0; i < n; ++i)
            keep[i] = keep[i] ? 0 : 0xFF;
        std::fill(keep.begin() + n, keep.end(), 0);
        // A mask that leaves out nothing compares as none.
        if (std::memchr(keep.data(), 0, n))
            c.keep = keep.data();
    }
    // data and keep point into the given vectors, so the Cells stay valid only until those buffers
    // are resized or freed, for example by the next comparison on the thread.
    return c;
}

Geometry geometryOf(const cContinousPattern& a, const cContinousPattern& b)
{
    Geometry g;
    // Width and Height are a quarter of the first pattern's size, the same extent that the
    // comparer and the query pass to gridParts.
    g.Width = a.GetSize().x * 0.25f;
    g.Height = a.GetSize().y * 0.25f;
    gridOf(a, g.GridWA, g.GridHA);
    gridOf(b, g.GridWB, g.GridHB);
    return g;
}

}  // namespace

float patternEquality(const cContinousPattern& a, const cContinousPattern& b)
{
    // Uses the first pattern's own compare parameters.
    return patternEquality(a, b, a.GetCompareParameters());
}

float patternEquality(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p)
{
    PatternComparer comparer(a, b, p);
    return comparer.patternEquality();
}

PatternComparer::PatternComparer(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p)
    : PatternA(a), PatternB(b), Width(a.GetSize().x * 0.25f), Height(a.GetSize().y * 0.25f), Params(p)
{
}

// Both patterns go into the thread's workspace buffers, and compare gets no ready plan, so it
// finds or builds a matching plan in the workspace itself.
float PatternComparer::patternEquality()
{
    comparison::Workspace& ws = comparison::threadWorkspace();
    const std::vector<sRect>* parts;
    if (looksForAreas(PatternA)) {
        UseMargins = false;
        parts = &PatternA.GetStrikingAreas();
    } else if (looksForAreas(PatternB)) {
        UseMargins = false;
        parts = &PatternB.GetStrikingAreas();
    } else {
        UseMargins = true;
        // May throw for refused parameters; the exception leaves this method unchanged.
        comparison::gridParts(Params, Width, Height, ws.parts);
        parts = &ws.parts;
    }
    const Geometry g = geometryOf(PatternA, PatternB);
    const Cells a = rowsOf(PatternA, g.GridWA, g.GridHA, ws.rowsA, ws.keepA);
    const Cells b = rowsOf(PatternB, g.GridWB, g.GridHB, ws.rowsB, ws.keepB);
    return comparison::compare(Params, g, UseMargins, *parts, a, b, nullptr, ws);
}

std::vector<sRect> PatternComparer::calcParts() const
{
    std::vector<sRect> parts;
    comparison::gridParts(Params, Width, Height, parts);
    return parts;
}

sRect PatternComparer::applyMargin(const sRect& r) const
{
    return comparison::applyMargin(Params, Width, Height, r);
}

// What is taken from the first pattern once, so each compare only converts or reuses the second
// pattern.
struct PreparedQuery::Data {
    CompareParameters Params;
    float Width = 0, Height = 0;
    int GridW = 0, GridH = 0;
    std::vector<unsigned char> Rows, Keep;
    Cells A;
    bool LooksForAreas = false;
    bool GridValid = false;
    std::vector<sRect> Parts;  // its striking areas or its grid
    // For a second pattern of the same grid and the parts above; null when
    // the parameters are refused (compare then reports why).
    std::shared_ptr<const comparison::Plan> Plan;
    // The geometry the plan was built for: the first pattern against itself, so the plan matches
    // only a second grid of the same size.
    Geometry PlanGeometry;
};

PreparedQuery::PreparedQuery(const cContinousPattern& a) : PreparedQuery(a, a.GetCompareParameters()) {}

PreparedQuery::PreparedQuery(const cContinousPattern& a, CompareParameters p)
{
    auto d = std::make_unique<Data>();
    d->Params = p;
    d->Width = a.GetSize().x * 0.25f;
    d->Height = a.GetSize().y * 0.25f;
    gridOf(a, d->GridW, d->GridH);
    d->A = rowsOf(a, d->GridW, d->GridH, d->Rows, d->Keep);
    d->LooksForAreas = looksForAreas(a);
    // A runtime_error from gridParts or Plan leaves Plan null, and for grid parts GridValid false,
    // so the refusal surfaces again in compareWith; other exceptions leave the constructor.
    try {
        if (d->LooksForAreas) {
            d->Parts = a.GetStrikingAreas();
        } else {
            comparison::gridParts(p, d->Width, d->Height, d->Parts);
            d->GridValid = true;
        }
        // Planned against the query's own grid size, the case where the second pattern's grid
        // agrees.
        d->PlanGeometry = geometryOf(a, a);
        d->Plan = std::make_shared<comparison::Plan>(p, d->PlanGeometry, !d->LooksForAreas, d->Parts);
    } catch (const std::runtime_error&) {
        // Refused parameters: every compare reports them.
    }
    D = std::move(d);
}

PreparedQuery::~PreparedQuery() = default;
PreparedQuery::PreparedQuery(PreparedQuery&&) noexcept = default;
PreparedQuery& PreparedQuery::operator=(PreparedQuery&&) noexcept = default;

// The second pattern's converted cells and, only when it looks for areas, a copy of its striking
// areas.
struct PreparedStored::Data {
    int GridW = 0, GridH = 0;
    std::vector<unsigned char> Rows, Keep;
    Cells B;  // into Rows and Keep
    bool LooksForAreas = false;
    std::vector<sRect> Areas;
};

PreparedStored::PreparedStored(const cContinousPattern& b)
{
    auto d = std::make_unique<Data>();
    gridOf(b, d->GridW, d->GridH);
    d->B = rowsOf(b, d->GridW, d->GridH, d->Rows, d->Keep);
    d->LooksForAreas = looksForAreas(b);
    if (d->LooksForAreas)
        d->Areas = b.GetStrikingAreas();
    D = std::move(d);
}

PreparedStored::~PreparedStored() = default;
PreparedStored::PreparedStored(PreparedStored&&) noexcept = default;
PreparedStored& PreparedStored::operator=(PreparedStored&&) noexcept = default;

std::size_t PreparedStored::MemoryUsage() const
{
    // Counts both objects plus the heap capacity of the row, keep and area vectors, so reserved
    // but unused bytes count too.
    return sizeof(PreparedStored) + sizeof(Data) + D->Rows.capacity() + D->Keep.capacity() +
           D->Areas.capacity() * sizeof(sRect);
}

float PreparedQuery::compare(const cContinousPattern& b) const
{
    comparison::Workspace& ws = comparison::threadWorkspace();
    int gridW = 0, gridH = 0;
    gridOf(b, gridW, gridH);
    // The second pattern's areas are used only when the query does not look for areas itself; its
    // cells go into ws.rowsB and ws.keepB.
    const bool areas = !D->LooksForAreas && looksForAreas(b);
    const Cells cb = rowsOf(b, gridW, gridH, ws.rowsB, ws.keepB);
    return compareWith(cb, areas ? &b.GetStrikingAreas() : nullptr, ws);
}

float PreparedQuery::compare(const PreparedStored& b) const
{
    // Same choice of parts as the other overload, without converting anything.
    const bool areas = !D->LooksForAreas && b.D->LooksForAreas;
    return compareWith(b.D->B, areas ? &b.D->Areas : nullptr, comparison::threadWorkspace());
}

float PreparedQuery::compareWith(const Cells& cb, const std::vector<sRect>* areasB, comparison::Workspace& ws) const
{
    // Parts in the same priority as PatternComparer: the query's own areas, then the second
    // pattern's areas, then the query's grid with margins.
    const std::vector<sRect>* parts = &D->Parts;
    bool useMargins = false, own = true;
    if (D->LooksForAreas) {
    } else if (areasB) {
        parts = areasB;
        own = false;
    } else {
        useMargins = true;
        // GridValid is false only when the constructor's gridParts threw, so this call raises that
        // refusal to the caller.
        if (!D->GridValid)
            comparison::gridParts(D->Params, D->Width, D->Height, ws.parts);  // throws
    }
    // Only the second grid can differ from PlanGeometry, since the other fields hold the values
    // that the plan was built from.
    Geometry g = D->PlanGeometry;
    g.Width = D->Width;
    g.Height = D->Height;
    g.GridWA = D->GridW;
    g.GridHA = D->GridH;
    g.GridWB = cb.W;
    g.GridHB = cb.H;
    // The prepared plan is passed only for the query's own parts and an equal geometry; a 40 by 30
    // second grid against a 40 by 32 first one gives null, and compare then uses or builds the
    // thread's plan.
    const comparison::Plan* ready = own && D->Plan && g == D->PlanGeometry ? D->Plan.get() : nullptr;
    return comparison::compare(D->Params, g, useMargins, *parts, D->A, cb, ready, ws);
}
