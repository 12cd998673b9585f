#include "ComparisonEngine.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BP_HAVE_AVX2_KERNEL 1
#endif

#include "Interruption.h"
#include "TransformIterator.h"

namespace comparison {

namespace {

// (int) of a double without the undefined behaviour of out-of-range values:
// saturates, and NaN becomes 0.
int truncSat(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// Smallest int not below v (saturating): for an int x, x < v exactly when
// x < ceilSat(v).
int ceilSat(double v)
{
    if (!(v == v))
        return INT_MIN;
    return truncSat(std::ceil(v));
}

// Limits of the row-sum scoring; beyond them parts are scored transform by
// transform (only scripts can ask for that much).
const size_t kMaxTransforms = size_t(1) << 20;
const size_t kMaxMapEntries = size_t(1) << 22;
const size_t kMaxTableEntries = size_t(1) << 21;
// areaR times a float bound is exact in double below this.
const int kMaxExactArea = 1 << 29;
// With masks, a group of runs of at most 32 cells whose parts have fewer
// rows than this keeps the counts of its row sums above the sums, from this
// bit on: the sums stay below 2^20 (127 rows of 32 cells of 255) and the
// counts below 2^12, so one table and one walk serve both.
const int kMaxPackedRows = 127;
const int kPackShift = 20;

inline int absDiff(unsigned char a, unsigned char b)
{
    return a > b ? a - b : b - a;
}

#ifdef __SSE2__
// Keeps the first n (0..16) bytes of a block.
inline __m128i firstBytes(int n)
{
    static const unsigned char ones[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ones + 16 - n));
}

inline __m128i load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline int horizontalSum(__m128i sad)
{
    return _mm_cvtsi128_si32(sad) + _mm_extract_epi16(sad, 4);
}

// Set bits of a 16-bit mask (without relying on a popcount instruction).
inline int bitCount(unsigned v)
{
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return static_cast<int>((v + (v >> 8)) & 0x1Fu);
}
#endif

// Sum of |a[i] - b[i]| for i < n. Reads whole blocks of 16 bytes, so up to
// 15 bytes behind either run must be readable; they do not count.
inline int absDiffSum(const unsigned char* a, const unsigned char* b, int n)
{
#ifdef __SSE2__
    if (n <= 16) {
        const __m128i keep = firstBytes(n);
        return horizontalSum(_mm_sad_epu8(_mm_and_si128(load(a), keep), _mm_and_si128(load(b), keep)));
    }
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(load(a + i), load(b + i)));
    if (i < n) {
        const __m128i keep = firstBytes(n - i);
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(load(a + i), keep), _mm_and_si128(load(b + i), keep)));
    }
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
#else
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += absDiff(a[i], b[i]);
    return sum;
#endif
}

// The same over the cells that both keep masks (0xFF or 0) let count;
// count receives their number. Reads like absDiffSum.
inline int absDiffSumKept(const unsigned char* a, const unsigned char* ka, const unsigned char* b,
                          const unsigned char* kb, int n, int& count)
{
#ifdef __SSE2__
    __m128i acc = _mm_setzero_si128();
    int kept = 0;
    for (int i = 0; i < n; i += 16) {
        __m128i both = _mm_and_si128(load(ka + i), load(kb + i));
        if (n - i < 16)
            both = _mm_and_si128(both, firstBytes(n - i));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(load(a + i), both), _mm_and_si128(load(b + i), both)));
        kept += bitCount(static_cast<unsigned>(_mm_movemask_epi8(both)));
    }
    count = kept;
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
#else
    int sum = 0;
    count = 0;
    for (int i = 0; i < n; ++i)
        if (ka[i] && kb[i]) {
            sum += absDiff(a[i], b[i]);
            ++count;
        }
    return sum;
#endif
}

// The row sums of a group whose column keys are each one run of at most 16
// cells: row rows[i] of the first pattern against row targets[j] of the
// second, rowStart[i] <= j < rowStart[i + 1], stored CS ints per target row.
struct ShortRowSums {
    const int* rows;
    const uint32_t* rowStart;
    size_t numRows;
    const int* targets;
    const unsigned char* a;
    int aW;
    const unsigned char* b;
    int bW;
    const int* from;  // first column of each key in the first pattern
    const int* to;    // and in the second
    const int32_t* validCols;
    size_t C, CS;
    int32_t* out;
};

#ifdef __SSE2__
// Sums of the keys from c on, one at a time; the rest of the block is 0.
inline void shortTail(const unsigned char* ra, const unsigned char* rb, const ShortRowSums& j, const __m128i* keep,
                      size_t c, int32_t* out)
{
    if (c == j.CS)
        return;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j.CS - 4), _mm_setzero_si128());
    for (; c < j.C; ++c)
        out[c] = horizontalSum(
            _mm_sad_epu8(_mm_and_si128(load(ra + j.from[c]), keep[c]), _mm_and_si128(load(rb + j.to[c]), keep[c])));
}

const size_t kMaxShortKeys = 32;

void shortRowSumsSse2(const ShortRowSums& j)
{
    // The first pattern's blocks are loaded once per row; four sums are
    // stored at once.
    __m128i keep[kMaxShortKeys], rowA[kMaxShortKeys];
    for (size_t c = 0; c < j.CS; ++c)
        keep[c] = firstBytes(j.validCols[c]);
    const size_t quads = j.C / 4 * 4;
    for (size_t i = 0; i < j.numRows; ++i) {
        const unsigned char* ra = j.a + static_cast<size_t>(j.rows[i]) * j.aW;
        for (size_t c = 0; c < quads; ++c)
            rowA[c] = _mm_and_si128(load(ra + j.from[c]), keep[c]);
        for (uint32_t t = j.rowStart[i]; t < j.rowStart[i + 1]; ++t) {
            const unsigned char* rb = j.b + static_cast<size_t>(j.targets[t]) * j.bW;
            int32_t* out = j.out + t * j.CS;
            for (size_t c = 0; c < quads; c += 4) {
                __m128i s[4];
                for (size_t q = 0; q < 4; ++q)
                    s[q] = _mm_sad_epu8(rowA[c + q], _mm_and_si128(load(rb + j.to[c + q]), keep[c + q]));
                const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi64(s[0], s[1]), _mm_unpackhi_epi64(s[0], s[1]));
                const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi64(s[2], s[3]), _mm_unpackhi_epi64(s[2], s[3]));
                const __m128 four =
                    _mm_shuffle_ps(_mm_castsi128_ps(s01), _mm_castsi128_ps(s23), _MM_SHUFFLE(2, 0, 2, 0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_castps_si128(four));
            }
            shortTail(ra, rb, j, keep, quads, out);
        }
    }
}
#endif

#ifdef BP_HAVE_AVX2_KERNEL
// The same eight keys at a time: keys c and c + 4 share a 256-bit register,
// so that the sums come out in order.
__attribute__((target("avx2"))) void shortRowSumsAvx2(const ShortRowSums& j)
{
    // Over all CS keys: the padding keys keep no cell and sum to 0, which
    // is what their entries must hold. CS is a multiple of 4, so a last
    // group of four keys is left for one 128-bit step.
    __m128i keep[kMaxShortKeys], rowA[4];
    __m256i keep2[kMaxShortKeys / 2], rowA2[kMaxShortKeys / 2];
    for (size_t c = 0; c < j.CS; ++c)
        keep[c] = firstBytes(j.validCols[c]);
    const size_t octs = j.CS / 8 * 8;
    const bool quad = octs < j.CS;
    for (size_t c = 0; c < octs; c += 8)
        for (size_t q = 0; q < 4; ++q)
            keep2[c / 2 + q] = _mm256_inserti128_si256(_mm256_castsi128_si256(keep[c + q]), keep[c + 4 + q], 1);
    for (size_t i = 0; i < j.numRows; ++i) {
        const unsigned char* ra = j.a + static_cast<size_t>(j.rows[i]) * j.aW;
        for (size_t c = 0; c < octs; c += 8)
            for (size_t q = 0; q < 4; ++q) {
                const __m256i pair = _mm256_inserti128_si256(_mm256_castsi128_si256(load(ra + j.from[c + q])),
                                                             load(ra + j.from[c + 4 + q]), 1);
                rowA2[c / 2 + q] = _mm256_and_si256(pair, keep2[c / 2 + q]);
            }
        if (quad)
            for (size_t q = 0; q < 4; ++q)
                rowA[q] = _mm_and_si128(load(ra + j.from[octs + q]), keep[octs + q]);
        for (uint32_t t = j.rowStart[i]; t < j.rowStart[i + 1]; ++t) {
            const unsigned char* rb = j.b + static_cast<size_t>(j.targets[t]) * j.bW;
            int32_t* out = j.out + t * j.CS;
            for (size_t c = 0; c < octs; c += 8) {
                __m256i s[4];
                for (size_t q = 0; q < 4; ++q) {
                    const __m256i pair = _mm256_inserti128_si256(_mm256_castsi128_si256(load(rb + j.to[c + q])),
                                                                 load(rb + j.to[c + 4 + q]), 1);
                    s[q] = _mm256_sad_epu8(rowA2[c / 2 + q], _mm256_and_si256(pair, keep2[c / 2 + q]));
                }
                const __m256i s01 =
                    _mm256_add_epi32(_mm256_unpacklo_epi64(s[0], s[1]), _mm256_unpackhi_epi64(s[0], s[1]));
                const __m256i s23 =
                    _mm256_add_epi32(_mm256_unpacklo_epi64(s[2], s[3]), _mm256_unpackhi_epi64(s[2], s[3]));
                const __m256 eight =
                    _mm256_shuffle_ps(_mm256_castsi256_ps(s01), _mm256_castsi256_ps(s23), _MM_SHUFFLE(2, 0, 2, 0));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), _mm256_castps_si256(eight));
            }
            if (quad) {
                __m128i s[4];
                for (size_t q = 0; q < 4; ++q)
                    s[q] = _mm_sad_epu8(rowA[q], _mm_and_si128(load(rb + j.to[octs + q]), keep[octs + q]));
                const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi64(s[0], s[1]), _mm_unpackhi_epi64(s[0], s[1]));
                const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi64(s[2], s[3]), _mm_unpackhi_epi64(s[2], s[3]));
                const __m128 four =
                    _mm_shuffle_ps(_mm_castsi128_ps(s01), _mm_castsi128_ps(s23), _MM_SHUFFLE(2, 0, 2, 0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + octs), _mm_castps_si128(four));
            }
        }
    }
}

// Keeps the first n (0..32) bytes of a 32-byte block.
__attribute__((target("avx2"))) inline __m256i firstBytes32(int n)
{
    static const unsigned char ones[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ones + 32 - n));
}

__attribute__((target("avx2"))) inline __m256i load32(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The four 64-bit sums of each of four blocks, as four ints in key order.
__attribute__((target("avx2"))) inline __m128i fourSums(const __m256i s[4])
{
    const __m256i s01 = _mm256_add_epi32(_mm256_unpacklo_epi64(s[0], s[1]), _mm256_unpackhi_epi64(s[0], s[1]));
    const __m256i s23 = _mm256_add_epi32(_mm256_unpacklo_epi64(s[2], s[3]), _mm256_unpackhi_epi64(s[2], s[3]));
    const __m256i four = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(s01), _mm256_castsi256_ps(s23), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm_add_epi32(_mm256_castsi256_si128(four), _mm256_extracti128_si256(four, 1));
}

// The sums of |a - b| over the cells keep lets count, a already kept.
__attribute__((target("avx2"))) inline __m256i runSum(__m256i keptA, const unsigned char* b, __m256i keep)
{
    return _mm256_sad_epu8(keptA, _mm256_and_si256(load32(b), keep));
}

// The CS row sums of a target row rb that keeps every cell, the first
// pattern's runs keptA under the masks keep (keys from C on as 0); plus,
// per four keys, add when given.
__attribute__((target("avx2"))) inline void wholeRowSums(const __m256i* keptA, const __m256i* keep,
                                                         const unsigned char* rb, const int* to, size_t C, size_t CS,
                                                         const __m128i* add, int32_t* out)
{
    size_t c = 0;
    for (; c + 4 <= C; c += 4) {
        const __m256i s[4] = {runSum(keptA[c], rb + to[c], keep[c]), runSum(keptA[c + 1], rb + to[c + 1], keep[c + 1]),
                              runSum(keptA[c + 2], rb + to[c + 2], keep[c + 2]),
                              runSum(keptA[c + 3], rb + to[c + 3], keep[c + 3])};
        const __m128i sums = fourSums(s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), add ? _mm_add_epi32(sums, add[c / 4]) : sums);
    }
    if (c < CS) {
        __m256i s[4];
        for (size_t q = 0; q < 4; ++q)
            s[q] = c + q < C ? runSum(keptA[c + q], rb + to[c + q], keep[c + q]) : _mm256_setzero_si256();
        const __m128i sums = fourSums(s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), add ? _mm_add_epi32(sums, add[c / 4]) : sums);
    }
}

// Row sums of column keys that are each one run of at most 32 cells, with
// the keep masks of both patterns when ka is set (counts then receives the
// number of cells both keep). A pair of rows that both keep every cell
// (fullA and fullB, per row) is summed as without masks. Reads 32 bytes from
// the start of every run; the padding keys (up to CS) keep no cell and sum
// to 0, and are not computed: the last four keys may hold up to three.
__attribute__((target("avx2,popcnt"))) void runRowSumsAvx2(const ShortRowSums& j, const unsigned char* ka,
                                                           const unsigned char* kb, const unsigned char* fullA,
                                                           const unsigned char* fullB, int32_t* counts)
{
    const size_t C = j.C, CS = j.CS;
    const int* const to = j.to;
    const int* const targets = j.targets;
    const unsigned char* const b = j.b;
    __m256i keep[kMaxShortKeys], rowA[kMaxShortKeys], keptA[kMaxShortKeys], keepA[kMaxShortKeys];
    for (size_t c = 0; c < CS; ++c)
        keep[c] = firstBytes32(j.validCols[c]);
    for (size_t i = 0; i < j.numRows; ++i) {
        const size_t rowStartA = static_cast<size_t>(j.rows[i]) * j.aW;
        const bool wholeA = !ka || fullA[j.rows[i]];
        for (size_t c = 0; c < CS; ++c) {
            rowA[c] = load32(j.a + rowStartA + j.from[c]);
            keptA[c] = _mm256_and_si256(rowA[c], keep[c]);
            keepA[c] = ka ? _mm256_and_si256(load32(ka + rowStartA + j.from[c]), keep[c]) : keep[c];
        }
        for (uint32_t t = j.rowStart[i], tEnd = j.rowStart[i + 1]; t < tEnd; ++t) {
            const size_t rowStartB = static_cast<size_t>(targets[t]) * j.bW;
            const unsigned char* rb = b + rowStartB;
            int32_t* out = j.out + t * CS;
            if (wholeA && (!ka || fullB[targets[t]])) {
                wholeRowSums(keptA, keep, rb, to, C, CS, nullptr, out);
                if (ka)
                    std::memcpy(counts + t * CS, j.validCols, CS * sizeof(int32_t));
                continue;
            }
            const unsigned char* kbRow = kb + rowStartB;
            int32_t* outCount = counts + t * CS;
            for (size_t c = 0; c < CS; c += 4) {
                __m256i s[4];
                for (size_t q = 0; q < 4; ++q) {
                    if (c + q >= C) {
                        s[q] = _mm256_setzero_si256();
                        outCount[c + q] = 0;
                        continue;
                    }
                    const __m256i both = _mm256_and_si256(keepA[c + q], load32(kbRow + to[c + q]));
                    s[q] = _mm256_sad_epu8(_mm256_and_si256(rowA[c + q], both),
                                           _mm256_and_si256(load32(rb + to[c + q]), both));
                    outCount[c + q] = __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(both)));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), fourSums(s));
            }
        }
    }
}

// runRowSumsAvx2 with both masks, each count packed above its sum
// (kPackShift). A row of the first pattern brings the masks of its runs and
// their counts, so that a target row that keeps every cell costs as without
// masks.
__attribute__((target("avx2"))) void packedRowSumsAvx2(const ShortRowSums& j, const unsigned char* ka,
                                                      const unsigned char* kb, const unsigned char* fullA,
                                                      const unsigned char* fullB)
{
    const size_t C = j.C, CS = j.CS;
    const int* const to = j.to;
    const int* const targets = j.targets;
    const unsigned char* const b = j.b;
    const __m256i ones = _mm256_set1_epi8(1), zero = _mm256_setzero_si256();
    __m256i rowA[kMaxShortKeys], keptA[kMaxShortKeys], keepA[kMaxShortKeys];
    __m128i countsA[kMaxShortKeys / 4];
    for (size_t i = 0; i < j.numRows; ++i) {
        const size_t rowStartA = static_cast<size_t>(j.rows[i]) * j.aW;
        const bool wholeA = fullA[j.rows[i]];
        for (size_t c = 0; c < CS; c += 4) {
            __m256i n[4];
            for (size_t q = 0; q < 4; ++q) {
                const __m256i keep = firstBytes32(j.validCols[c + q]);
                rowA[c + q] = load32(j.a + rowStartA + j.from[c + q]);
                keepA[c + q] = wholeA ? keep : _mm256_and_si256(load32(ka + rowStartA + j.from[c + q]), keep);
                keptA[c + q] = _mm256_and_si256(rowA[c + q], keepA[c + q]);
                n[q] = _mm256_sad_epu8(_mm256_and_si256(keepA[c + q], ones), zero);
            }
            countsA[c / 4] = _mm_slli_epi32(fourSums(n), kPackShift);
        }
        for (uint32_t t = j.rowStart[i], tEnd = j.rowStart[i + 1]; t < tEnd; ++t) {
            const size_t rowStartB = static_cast<size_t>(targets[t]) * j.bW;
            const unsigned char* rb = b + rowStartB;
            int32_t* out = j.out + t * CS;
            if (fullB[targets[t]]) {
                wholeRowSums(keptA, keepA, rb, to, C, CS, countsA, out);
                continue;
            }
            const unsigned char* kbRow = kb + rowStartB;
            for (size_t c = 0; c < CS; c += 4) {
                __m256i s[4];
                for (size_t q = 0; q < 4; ++q) {
                    if (c + q >= C) {
                        s[q] = zero;
                        continue;
                    }
                    const __m256i both = _mm256_and_si256(keepA[c + q], load32(kbRow + to[c + q]));
                    const __m256i sum = _mm256_sad_epu8(_mm256_and_si256(rowA[c + q], both),
                                                        _mm256_and_si256(load32(rb + to[c + q]), both));
                    const __m256i n = _mm256_sad_epu8(_mm256_and_si256(both, ones), zero);
                    s[q] = _mm256_add_epi64(sum, _mm256_slli_epi64(n, kPackShift));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), fourSums(s));
            }
        }
    }
}

// Row sums of a group with sliding runs (Group::slidingRuns), without
// masks: the sums of the L cells from the first column against the second
// pattern from to[0] + i, for every key i at once, four cells at a time by
// multiple sums of absolute differences (eight shifts in each half of a
// register) and the last L % 4 cells one by one. Reads 32 bytes from to[0]
// and 16 from the first column; writes 16 ints per target row, the keys
// from C on as 0 (the table has room behind its end).
__attribute__((target("avx2"))) void slidingRowSumsAvx2(const ShortRowSums& j)
{
    const int L = j.validCols[0], blocks = L / 4;
    const size_t C = j.C, CS = j.CS;
    const int to0 = j.to[0];
    alignas(32) uint16_t lanes[16];
    for (size_t i = 0; i < 16; ++i)
        lanes[i] = i < C ? 0xFFFF : 0;
    const __m256i inKeys = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    for (size_t i = 0; i < j.numRows; ++i) {
        const unsigned char* ra = j.a + static_cast<size_t>(j.rows[i]) * j.aW + j.from[0];
        const __m256i rowA = _mm256_broadcastsi128_si256(load(ra));
        __m128i cellA[3];
        for (int r = 0; r < L % 4; ++r)
            cellA[r] = _mm_set1_epi8(static_cast<char>(ra[4 * blocks + r]));
        for (uint32_t t = j.rowStart[i], tEnd = j.rowStart[i + 1]; t < tEnd; ++t) {
            const unsigned char* rb = j.b + static_cast<size_t>(j.targets[t]) * j.bW + to0;
            // Shifts 0-7 in the low half, 8-15 in the high one.
            const __m256i b0 = _mm256_permute4x64_epi64(load32(rb), _MM_SHUFFLE(2, 1, 1, 0));
            __m256i sum = _mm256_setzero_si256();
            if (blocks > 0)
                sum = _mm256_mpsadbw_epu8(b0, rowA, 0x00);
            if (blocks > 1)
                sum = _mm256_add_epi16(sum, _mm256_mpsadbw_epu8(b0, rowA, 0x2D));
            if (blocks > 2) {
                const __m256i b8 = _mm256_permute4x64_epi64(load32(rb + 8), _MM_SHUFFLE(2, 1, 1, 0));
                sum = _mm256_add_epi16(sum, _mm256_mpsadbw_epu8(b8, rowA, 0x12));
                if (blocks > 3)
                    sum = _mm256_add_epi16(sum, _mm256_mpsadbw_epu8(b8, rowA, 0x3F));
            }
            for (int r = 0; r < L % 4; ++r) {
                const __m128i cb = load(rb + 4 * blocks + r);
                const __m128i d = _mm_or_si128(_mm_subs_epu8(cb, cellA[r]), _mm_subs_epu8(cellA[r], cb));
                sum = _mm256_add_epi16(sum, _mm256_cvtepu8_epi16(d));
            }
            sum = _mm256_and_si256(sum, inKeys);
            int32_t* out = j.out + t * CS;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(sum)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8),
                                _mm256_cvtepu16_epi32(_mm256_extracti128_si256(sum, 1)));
        }
    }
}

std::atomic<bool> wideAllowed{true};

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && wideAllowed.load(std::memory_order_relaxed);
}
#endif

void shortRowSums(const ShortRowSums& j)
{
#ifdef BP_HAVE_AVX2_KERNEL
    if (haveAvx2())
        return shortRowSumsAvx2(j);
#endif
#ifdef __SSE2__
    shortRowSumsSse2(j);
#else
    (void)j;  // only called where SSE2 exists
#endif
}

// Row of the second pattern that row y meets (before truncation).
inline double rowTarget(int y, float cy, float ty, float sy)
{
    return (static_cast<double>(y) - cy + ty) * sy + cy;
}

// The centre and translation a transform uses.
struct Centred {
    float c, t;
};
inline Centred centred(const CompareParameters& p, float lo, double extent, float trans, float scale)
{
    if (p.scaleOrigin != CompareParameters::FROM_PARTCENTER)
        return {0.0f, trans};
    return {static_cast<float>(lo + 0.5 * extent), static_cast<float>(static_cast<double>(trans) / scale)};
}

}  // namespace

void useWideInstructions(bool on)
{
#ifdef BP_HAVE_AVX2_KERNEL
    wideAllowed.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

sRect applyMargin(const CompareParameters& p, float width, float height, const sRect& r)
{
    const double mx = p.MarginLeftRight;
    const double my = p.MarginTopBottom;
    const double W = width, H = height;
    const int left = std::max(truncSat(std::floor(W * mx)), truncSat(r.tl.x));
    const int top = std::max(truncSat(std::floor(H * my)), truncSat(r.tl.y));
    const int right = std::min(truncSat(std::ceil(W * (1.0 - mx))), truncSat(r.br.x));
    const int bottom = std::min(truncSat(std::ceil(H * (1.0 - my))), truncSat(r.br.y));
    return sRect(sPoint(static_cast<float>(left), static_cast<float>(top)),
                 sPoint(static_cast<float>(right), static_cast<float>(bottom)));
}

namespace {

PartSetup setupPart(const CompareParameters& p, const Geometry& g, bool useMargins, const sRect& part)
{
    PartSetup s;
    s.R = useMargins ? applyMargin(p, g.Width, g.Height, part) : part;
    s.w = static_cast<double>(s.R.br.x) - s.R.tl.x;
    s.h = static_cast<double>(s.R.br.y) - s.R.tl.y;
    s.areaR = truncSat(s.w * s.h);
    s.minCount = 0.1 * ((static_cast<double>(part.br.x) - part.tl.x) * (static_cast<double>(part.br.y) - part.tl.y));
    // Cells outside the first grid are passed over, and so are whole rows
    // outside it (without the bound test), so the loops can be clipped.
    s.x0 = std::max(truncSat(s.R.tl.x), 0);
    s.x1 = std::min(ceilSat(s.R.br.x), g.GridWA);
    s.y0 = std::max(truncSat(s.R.tl.y), 0);
    s.y1 = std::min(ceilSat(s.R.br.y), g.GridHA);
    if (s.x1 < s.x0)
        s.x1 = s.x0;
    if (s.y1 < s.y0)
        s.y1 = s.y0;
    // A float sum of whole numbers below 2^24 is exact, so an int sum gives
    // the same result as long as the part cannot reach that.
    const double cells = static_cast<double>(s.x1 - s.x0) * (s.y1 - s.y0);
    s.exactSums = cells * 255.0 < 16777216.0;
    s.pruneUnseen = cells <= s.areaR;
    return s;
}

}  // namespace

void gridParts(const CompareParameters& p, float width, float height, std::vector<sRect>& parts)
{
    if (p.NumPartsY < p.PartStepY || p.NumPartsX < p.PartStepX)
        throw std::runtime_error("Invalid combination of Parameters for Comparison!");
    parts.clear();
    if (p.NumPartsX <= 0 || p.NumPartsY <= 0)
        return;
    const double pw = static_cast<double>(width) / p.PartStepX;
    const double ph = static_cast<double>(height) / p.PartStepY;
    // At once: part counts that no memory can hold fail here, before any
    // time is spent on them.
    parts.reserve(static_cast<size_t>(p.NumPartsX) * static_cast<size_t>(p.NumPartsY));
    for (int i = 0; i < p.NumPartsX; ++i)
        for (int j = 0; j < p.NumPartsY; ++j) {
            const sPoint tl(static_cast<float>(i * static_cast<double>(width) / p.NumPartsX),
                            static_cast<float>(j * static_cast<double>(height) / p.NumPartsY));
            const sPoint br(static_cast<float>(tl.x + pw), static_cast<float>(tl.y + ph));
            parts.emplace_back(tl, br);
            if (parts.size() % 4096 == 0)
                checkInterruption();
        }
}

namespace {

// The score of one transform exactly as the comparison defines it, with the
// abandoning below bound. columnMap: room for x1 - x0 + 1 ints.
float scoreTransform(const CompareParameters& p, const Geometry& g, const PartSetup& s, const Cells& a, const Cells& b,
                     sPoint trans, sPoint scale, float bound, int* columnMap)
{
    const float sx = scale.x, sy = scale.y;
    const Centred hx = centred(p, s.R.tl.x, s.w, trans.x, sx);
    const Centred hy = centred(p, s.R.tl.y, s.h, trans.y, sy);
    const int limW = std::min(g.GridWA, g.GridWB);
    const int limH = std::min(g.GridHA, g.GridHB);
    const int nx = s.x1 - s.x0;

    // Where each column meets the second pattern, -1 outside its grid. A
    // value between -1 and 0 truncates to 0 and counts. When the cells of a
    // row that count form one run, a row is one block sum.
    int first = -1, last = -1, valid = 0;
    for (int i = 0; i < nx; ++i) {
        const double x2 = (static_cast<double>(s.x0 + i) - hx.c + hx.t) * sx + hx.c;
        if (x2 > -1.0 && x2 < limW) {
            columnMap[i] = static_cast<int>(x2);
            ++valid;
            if (first < 0)
                first = i;
            last = i;
        } else {
            columnMap[i] = -1;
        }
    }
    bool run = valid > 0 && last - first + 1 == valid;
    for (int i = first; run && i <= last; ++i)
        run = columnMap[i] == columnMap[first] + (i - first);

    const bool integer = s.exactSums && !a.keep && !b.keep;
    const double pruneAt = static_cast<double>(s.areaR) * bound;
    float sum = 0.0f;
    int total = 0;  // -sum, while integer
    int count = 0;
    // -sum falls below the bound once total exceeds this. A part of negative
    // extent has a positive pruneAt: any row stops it.
    const double totalLimitD = std::floor(-pruneAt);
    const int totalLimit = totalLimitD >= 2147483647.0 ? INT_MAX
                           : totalLimitD < 0.0         ? -1
                                                       : static_cast<int>(totalLimitD);
    for (int y = s.y0; y < s.y1; ++y) {
        const double y2d = rowTarget(y, hy.c, hy.t, sy);
        if (!(y2d > -1.0 && y2d < limH))
            continue;
        const int y2 = static_cast<int>(y2d);
        const unsigned char* ra = a.data + static_cast<size_t>(y) * a.W + s.x0;
        const unsigned char* rb = b.data + static_cast<size_t>(y2) * b.W;
        if (integer) {
            if (run) {
                total += absDiffSum(ra + first, rb + columnMap[first], valid);
            } else {
                for (int i = 0; i < nx; ++i)
                    if (columnMap[i] >= 0)
                        total += absDiff(ra[i], rb[columnMap[i]]);
            }
            count += valid;
            if (total > totalLimit)
                return -FLT_MAX;
        } else {
            const unsigned char* ka = a.keep ? a.keep + static_cast<size_t>(y) * a.W + s.x0 : nullptr;
            const unsigned char* kb = b.keep ? b.keep + static_cast<size_t>(y2) * b.W : nullptr;
            for (int i = 0; i < nx; ++i) {
                const int x2 = columnMap[i];
                if (x2 < 0)
                    continue;
                if (ka && !ka[i])
                    continue;
                if (kb && !kb[x2])
                    continue;
                sum = sum - static_cast<float>(absDiff(ra[i], rb[x2]));
                ++count;
            }
            if (pruneAt > sum)
                return -FLT_MAX;
        }
    }
    if (integer)
        sum = static_cast<float>(-total);
    if (count == 0 || s.minCount > count)
        return -FLT_MAX;
    return static_cast<float>(static_cast<double>(sum) / count);
}

}  // namespace

// Parts that share their columns and the columns' mapping under every
// column key share their row sums too (the grid parts of one column do).
struct Plan::Group {
    int x0 = 0, nx = 0;
    std::vector<int> maps;      // target column per (column key, column), -1 outside
    std::vector<int> from, to;  // per column key: first counted column and its target, for a run
                                // (ColStride entries)
    std::vector<unsigned char> run;
    std::vector<int32_t> validCols;  // counted columns per column key (ColStride entries)
    bool shortRuns = false;          // every column key a run of at most 16 cells
    bool wideRuns = false;           // every column key a run of at most 32 cells
    // At most 16 column keys, each a run of the same 1 to 16 cells from the
    // same first column, each key one cell further right in the second
    // pattern than the one before: the row sums of a row are a sliding sum.
    bool slidingRuns = false;
    // With masks the counts are packed above the sums (kPackShift): runs of
    // at most 32 cells, and every part scored over all its transforms with
    // fewer than kMaxPackedRows rows.
    bool packable = false;
    std::vector<float> colCells;     // validCols as floats (ColStride entries)
    std::vector<size_t> parts;
    // The row sums the parts need, ordered by row: rows[i] of the first
    // pattern against targets[j] of the second for rowStart[i] <= j <
    // rowStart[i + 1].
    std::vector<int> rows;
    std::vector<uint32_t> rowStart;
    std::vector<int> targets;
    // Runs of rows that parts share (when a row maps alike in every part
    // that has it; else each part is a run of its own): K + 1 offsets per
    // segment into blocks, the row sums that a row key adds up there (as
    // offsets of the sums, ColStride per row sum). A part is the segments
    // (first, count).
    std::vector<uint32_t> segRanges;
    std::vector<uint32_t> blocks;
    std::vector<std::pair<uint32_t, uint32_t>> partSegments;
    // Per part, its row keys by the number of rows they count (K entries
    // each): keys that count alike share their cells per column key, so
    // that the least sum among them wins.
    std::vector<uint32_t> keyOrder;
};

Plan::Plan(const CompareParameters& p, const Geometry& g, bool useMargins, const std::vector<sRect>& parts)
    : Params(p), Geo(g), UseMargins(useMargins), Parts(parts), GroupOf(parts.size(), -1)
{
    for (const sRect& part : Parts) {
        Setups.push_back(setupPart(p, g, useMargins, part));
        if (Setups.size() % 4096 == 0)
            checkInterruption();
    }

    std::vector<float> tx, ty, sx, sy;
    if (!TransformIterator(p).AxisValues(tx, ty, sx, sy, kMaxTransforms))
        return;
    RowScaleCount = sy.size();
    ColScaleCount = sx.size();
    for (float s : sy)
        for (float t : ty) {
            RowTrans.push_back(t);
            RowScale.push_back(s);
        }
    for (float s : sx)
        for (float t : tx) {
            ColTrans.push_back(t);
            ColScale.push_back(s);
        }
    const size_t K = RowTrans.size(), C = ColTrans.size();
    ColStride = static_cast<int>((C + 3) / 4 * 4);
    const int limW = std::min(g.GridWA, g.GridWB);
    const int limH = std::min(g.GridHA, g.GridHB);

    // Columns: group the parts by their column mapping.
    std::vector<int> maps;
    for (size_t i = 0; i < Parts.size(); ++i) {
        checkInterruption();
        const PartSetup& s = Setups[i];
        if (!s.exactSums)
            continue;
        const int rows = s.y1 - s.y0, nx = s.x1 - s.x0;
        if (K * rows > kMaxMapEntries || C * nx > kMaxMapEntries)
            continue;
        maps.resize(C * nx);
        for (size_t c = 0; c < C; ++c) {
            const Centred hx = centred(p, s.R.tl.x, s.w, ColTrans[c], ColScale[c]);
            for (int k = 0; k < nx; ++k) {
                const double x2 = (static_cast<double>(s.x0 + k) - hx.c + hx.t) * ColScale[c] + hx.c;
                maps[c * nx + k] = (x2 > -1.0 && x2 < limW) ? static_cast<int>(x2) : -1;
            }
        }
        size_t gi = 0;
        while (gi < Groups.size() && !(Groups[gi]->x0 == s.x0 && Groups[gi]->nx == nx && Groups[gi]->maps == maps))
            ++gi;
        if (gi == Groups.size()) {
            auto group = std::make_unique<Group>();
            group->x0 = s.x0;
            group->nx = nx;
            group->maps = maps;
            group->from.assign(ColStride, 0);
            group->to.assign(ColStride, 0);
            group->run.assign(C, 0);
            group->validCols.assign(ColStride, 0);
            group->shortRuns = true;
            group->wideRuns = true;
            for (size_t c = 0; c < C; ++c) {
                const int* m = maps.data() + c * nx;
                int first = -1, last = -1, valid = 0;
                for (int k = 0; k < nx; ++k)
                    if (m[k] >= 0) {
                        if (first < 0)
                            first = k;
                        last = k;
                        ++valid;
                    }
                bool run = valid == 0 || last - first + 1 == valid;
                for (int k = first; valid > 0 && run && k <= last; ++k)
                    run = m[k] == m[first] + (k - first);
                group->validCols[c] = valid;
                group->run[c] = run;
                group->from[c] = s.x0 + std::max(first, 0);
                group->to[c] = valid > 0 ? m[first] : 0;
                if (!run || valid > 16)
                    group->shortRuns = false;
                if (!run || valid > 32)
                    group->wideRuns = false;
            }
            group->slidingRuns = C <= 16 && group->validCols[0] >= 1 && group->validCols[0] <= 16;
            for (size_t c = 0; c < C && group->slidingRuns; ++c)
                group->slidingRuns = group->run[c] && group->validCols[c] == group->validCols[0] &&
                                     group->from[c] == group->from[0] &&
                                     group->to[c] == group->to[0] + static_cast<int>(c);
            group->colCells.assign(group->validCols.begin(), group->validCols.end());
            Groups.push_back(std::move(group));
        }
        Groups[gi]->parts.push_back(i);
        GroupOf[i] = static_cast<int>(gi);
    }

    // Rows: the target row of every part row under every row key, and the
    // row sums of each group once.
    for (const auto& group : Groups) {
        checkInterruption();
        if (!buildRows(*group, limH)) {
            for (size_t i : group->parts)
                GroupOf[i] = -1;
            group->parts.clear();
        }
        group->packable = group->wideRuns && ColStride <= 32;
        for (size_t i : group->parts) {
            const PartSetup& s = Setups[i];
            if (!s.pruneUnseen || s.areaR > kMaxExactArea || s.y1 - s.y0 > kMaxPackedRows)
                group->packable = false;
        }
    }
}

bool Plan::buildRows(Group& group, int limH)
{
    const size_t K = RowTrans.size();
    int gy0 = INT_MAX, gy1 = 0;
    for (size_t i : group.parts) {
        gy0 = std::min(gy0, Setups[i].y0);
        gy1 = std::max(gy1, Setups[i].y1);
    }
    if (gy1 <= gy0 || limH <= 0)
        gy0 = gy1 = 0;
    const size_t height = static_cast<size_t>(gy1 - gy0);

    // Target rows per part (row key outer), and whether every row maps alike
    // in all parts that have it.
    std::vector<std::vector<int>> targetsOfPart;
    std::vector<int> common(K * height, INT_MIN);
    bool shared = true;
    std::vector<int> blockOf(height * std::max(limH, 0), -1);
    for (size_t i : group.parts) {
        checkInterruption();
        const PartSetup& s = Setups[i];
        const int rows = s.y1 - s.y0;
        std::vector<int> targets;
        targets.reserve(K * rows);
        for (size_t k = 0; k < K; ++k) {
            const Centred hy = centred(Params, s.R.tl.y, s.h, RowTrans[k], RowScale[k]);
            for (int r = 0; r < rows; ++r) {
                const double y2 = rowTarget(s.y0 + r, hy.c, hy.t, RowScale[k]);
                const int t = (y2 > -1.0 && y2 < limH) ? static_cast<int>(y2) : -1;
                targets.push_back(t);
                if (t >= 0)
                    blockOf[static_cast<size_t>(s.y0 + r - gy0) * limH + t] = 0;
                int& c = common[k * height + (s.y0 + r - gy0)];
                if (c == INT_MIN)
                    c = t;
                else if (c != t)
                    shared = false;
            }
        }
        targetsOfPart.push_back(std::move(targets));
    }

    // Number the needed row sums row by row.
    uint32_t n = 0;
    for (int y = gy0; y < gy1; ++y) {
        bool any = false;
        for (int t = 0; t < limH; ++t) {
            int& b = blockOf[static_cast<size_t>(y - gy0) * limH + t];
            if (b < 0)
                continue;
            if (!any) {
                group.rows.push_back(y);
                group.rowStart.push_back(n);
                any = true;
            }
            group.targets.push_back(t);
            b = static_cast<int>(n++);
        }
    }
    group.rowStart.push_back(n);
    if (static_cast<size_t>(n) * ColStride > kMaxTableEntries)
        return false;

    // A segment from row y0 to y1 (exclusive); targets(k, y) gives the target.
    auto addSegment = [&](int y0, int y1, auto&& targetAt) {
        for (size_t k = 0; k < K; ++k) {
            group.segRanges.push_back(static_cast<uint32_t>(group.blocks.size()));
            for (int y = y0; y < y1; ++y) {
                const int t = targetAt(k, y);
                if (t >= 0)
                    group.blocks.push_back(static_cast<uint32_t>(blockOf[static_cast<size_t>(y - gy0) * limH + t]) *
                                           static_cast<uint32_t>(ColStride));
            }
        }
        group.segRanges.push_back(static_cast<uint32_t>(group.blocks.size()));
    };
    const size_t perSegment = K + 1;
    if (shared) {
        // Segments between the parts' first and last rows.
        std::vector<int> bounds;
        for (size_t i : group.parts) {
            bounds.push_back(Setups[i].y0);
            bounds.push_back(Setups[i].y1);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        std::vector<int> segmentAt(bounds.size(), -1);
        for (size_t b = 0; b + 1 < bounds.size(); ++b) {
            checkInterruption();
            bool used = false;
            for (size_t i : group.parts)
                used = used || (Setups[i].y0 <= bounds[b] && bounds[b + 1] <= Setups[i].y1);
            if (!used)
                continue;
            segmentAt[b] = static_cast<int>(group.segRanges.size() / perSegment);
            addSegment(bounds[b], bounds[b + 1], [&](size_t k, int y) { return common[k * height + (y - gy0)]; });
        }
        for (size_t i : group.parts) {
            const PartSetup& s = Setups[i];
            if (s.y1 <= s.y0) {
                group.partSegments.emplace_back(0, 0);
                continue;
            }
            const size_t b = static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), s.y0) - bounds.begin());
            uint32_t count = 0;
            for (size_t e = b; e + 1 < bounds.size() && bounds[e + 1] <= s.y1; ++e)
                ++count;
            group.partSegments.emplace_back(static_cast<uint32_t>(segmentAt[b]), count);
        }
    } else {
        for (size_t j = 0; j < group.parts.size(); ++j) {
            checkInterruption();
            const PartSetup& s = Setups[group.parts[j]];
            const int rows = s.y1 - s.y0;
            group.partSegments.emplace_back(static_cast<uint32_t>(group.segRanges.size() / perSegment), 1);
            addSegment(s.y0, s.y1, [&](size_t k, int y) { return targetsOfPart[j][k * rows + (y - s.y0)]; });
        }
    }
    std::vector<uint32_t> rowsOfKey(K);
    for (const auto& [first, count] : group.partSegments) {
        for (size_t k = 0; k < K; ++k) {
            rowsOfKey[k] = 0;
            for (uint32_t e = first; e < first + count; ++e)
                rowsOfKey[k] += group.segRanges[e * perSegment + k + 1] - group.segRanges[e * perSegment + k];
        }
        const size_t at = group.keyOrder.size();
        for (size_t k = 0; k < K; ++k)
            group.keyOrder.push_back(static_cast<uint32_t>(k));
        std::sort(group.keyOrder.begin() + at, group.keyOrder.end(), [&](uint32_t x, uint32_t y) {
            return rowsOfKey[x] != rowsOfKey[y] ? rowsOfKey[x] < rowsOfKey[y] : x < y;
        });
    }
    return true;
}

Plan::~Plan() = default;

bool Plan::Matches(const CompareParameters& p, const Geometry& g, bool useMargins,
                   const std::vector<sRect>& parts) const
{
    if (std::memcmp(&p, &Params, sizeof p) != 0 || !(g == Geo) || useMargins != UseMargins ||
        parts.size() != Parts.size())
        return false;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!(parts[i].tl == Parts[i].tl && parts[i].br == Parts[i].br))
            return false;
    return true;
}

namespace {

// Per row of c, whether it keeps every cell.
void fullRows(const Cells& c, std::vector<unsigned char>& full)
{
    full.assign(static_cast<size_t>(c.H), 0);
    const uint64_t all = ~uint64_t(0);
    for (int y = 0; y < c.H; ++y) {
        const unsigned char* k = c.keep + static_cast<size_t>(y) * c.W;
        bool kept = true;
        int x = 0;
        for (; kept && x + 8 <= c.W; x += 8) {
            uint64_t v;
            std::memcpy(&v, k + x, 8);
            kept = v == all;
        }
        for (; kept && x < c.W; ++x)
            kept = k[x] != 0;
        full[static_cast<size_t>(y)] = kept;
    }
}

}  // namespace

void Plan::ScoreParts(const Cells& a, const Cells& b, Workspace& ws, std::vector<float>& scores) const
{
    scores.assign(Parts.size(), -FLT_MAX);
    Cells ka = a, kb = b;
    if (a.keep || b.keep) {
        // Both masks, so that a cell counts where both keep it.
        const size_t all = std::max(static_cast<size_t>(a.W) * a.H, static_cast<size_t>(b.W) * b.H) + 32;
        if (ws.keepAll.size() < all)
            ws.keepAll.assign(all, 0xFF);
        if (!ka.keep)
            ka.keep = ws.keepAll.data();
        if (!kb.keep)
            kb.keep = ws.keepAll.data();
        fullRows(ka, ws.fullRowsA);
        fullRows(kb, ws.fullRowsB);
    }
    for (const auto& group : Groups) {
        checkInterruption();
        scoreGroup(*group, ka, kb, ws, scores);
    }
    for (size_t i = 0; i < Parts.size(); ++i)
        if (GroupOf[i] < 0) {
            checkInterruption();
            scores[i] = scoreSequentially(i, a, b, ws);
        }
}

float Plan::scoreInOrder(const Group& g, size_t j, const int32_t* sums, const int32_t* counts) const
{
    // Where a transform may count more cells than the part's area, the
    // abandoning below the bound can drop a transform that would have won,
    // so the transforms are walked in their enumerated order (the rotations
    // only repeat a transform, which cannot beat itself) with the test after
    // every row, from the cached row sums.
    const PartSetup& s = Setups[g.parts[j]];
    const size_t K = RowTrans.size();
    const size_t numRowTrans = K / std::max<size_t>(1, RowScaleCount),
                 numColTrans = ColTrans.size() / std::max<size_t>(1, ColScaleCount);
    const uint32_t first = g.partSegments[j].first, segments = g.partSegments[j].second;
    float best = -FLT_MAX;
    for (size_t sy = 0; sy < RowScaleCount; ++sy)
        for (size_t sx = 0; sx < ColScaleCount; ++sx)
            for (size_t tx = 0; tx < numColTrans; ++tx)
                for (size_t ty = 0; ty < numRowTrans; ++ty) {
                    const size_t k = sy * numRowTrans + ty, c = sx * numColTrans + tx;
                    const double pruneAt = static_cast<double>(s.areaR) * best;
                    // -total falls below the bound once total exceeds this.
                    const double limitD = std::floor(-pruneAt);
                    const int64_t limit = limitD >= 9.0e18 ? INT64_MAX
                                          : limitD < 0.0   ? -1
                                                           : static_cast<int64_t>(limitD);
                    int64_t total = 0, n = 0;
                    bool abandoned = false;
                    for (uint32_t e = first; e < first + segments && !abandoned; ++e) {
                        const uint32_t* range = g.segRanges.data() + e * (K + 1) + k;
                        for (uint32_t r = range[0]; r < range[1]; ++r) {
                            const size_t at = static_cast<size_t>(g.blocks[r]) + c;
                            total += sums[at];
                            n += counts ? counts[at] : g.validCols[c];
                            if (total > limit) {
                                abandoned = true;
                                break;
                            }
                        }
                    }
                    if (abandoned || n == 0 || s.minCount > n)
                        continue;
                    const float score = static_cast<float>(static_cast<double>(-total) / static_cast<double>(n));
                    if (score > best)
                        best = score;
                }
    return best;
}

float Plan::scoreSequentially(size_t part, const Cells& a, const Cells& b, Workspace& ws) const
{
    const PartSetup& s = Setups[part];
    ws.columnMap.resize(static_cast<size_t>(s.x1 - s.x0) + 1);
    float best = -FLT_MAX;
    TransformIterator it(Params);
    for (unsigned n = 1; it.NextTransform(nullptr); ++n) {
        if (n % 1024 == 0)
            checkInterruption();
        const float score = scoreTransform(Params, Geo, s, a, b, it.CurTrans, it.CurScale, best, ws.columnMap.data());
        if (score > best)
            best = score;
    }
    return best;
}

namespace {

// Sums the blocks of row sums at the offsets ids into acc (n ints each, a
// multiple of 4); V: n / 4 when known at compile time, so that the sums stay
// in registers.
#ifdef __SSE2__
template <size_t V>
void addBlocks(const int32_t* table, const uint32_t* ids, const uint32_t* end, int32_t* acc)
{
    __m128i sum[V];
    for (size_t v = 0; v < V; ++v)
        sum[v] = _mm_setzero_si128();
    for (; ids != end; ++ids) {
        const __m128i* block = reinterpret_cast<const __m128i*>(table + *ids);
        for (size_t v = 0; v < V; ++v)
            sum[v] = _mm_add_epi32(sum[v], _mm_loadu_si128(block + v));
    }
    for (size_t v = 0; v < V; ++v)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc) + v, sum[v]);
}

inline void addInto(int32_t* acc, const int32_t* more, size_t n)
{
    for (size_t c = 0; c < n; c += 4) {
        __m128i* to = reinterpret_cast<__m128i*>(acc + c);
        _mm_storeu_si128(
            to, _mm_add_epi32(_mm_loadu_si128(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(more + c))));
    }
}
#else
inline void addInto(int32_t* acc, const int32_t* more, size_t n)
{
    for (size_t c = 0; c < n; ++c)
        acc[c] += more[c];
}
#endif

// acc = x + y, n ints (a multiple of 4).
inline void addInto(int32_t* acc, const int32_t* x, const int32_t* y, size_t n)
{
#ifdef __SSE2__
    for (size_t c = 0; c < n; c += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + c),
                         _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + c)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + c))));
#else
    for (size_t c = 0; c < n; ++c)
        acc[c] = x[c] + y[c];
#endif
}

void addBlocks(const int32_t* table, size_t n, const uint32_t* ids, const uint32_t* end, int32_t* acc)
{
#ifdef __SSE2__
    switch (n) {
    case 4:
        return addBlocks<1>(table, ids, end, acc);
    case 8:
        return addBlocks<2>(table, ids, end, acc);
    case 12:
        return addBlocks<3>(table, ids, end, acc);
    case 16:
        return addBlocks<4>(table, ids, end, acc);
    default:
        break;
    }
#endif
    std::fill(acc, acc + n, 0);
    for (; ids != end; ++ids)
        addInto(acc, table + *ids, n);
}

// The fewest cells a transform must count to be scored, as a float that
// every possible count (below 2^24) compares with exactly.
inline float leastCount(double minCount)
{
    double least = std::max(1.0, std::ceil(minCount));
    if (!(least <= 16777216.0))
        least = 16777216.0;
    return static_cast<float>(least);
}

// Raises best[c] to the score -sums[c] / n of each lane c < lanes (a multiple
// of 4) that counts n >= least cells: n is counts[c], or cells[c] * rows
// without counts. Sums and counts below 2^24 are exact in float, and the
// float quotient of two floats rounds as their double quotient rounded to
// float does (double carries more than twice float's digits), which is how
// a transform's score is made.
inline void raiseBest(const int32_t* sums, const int32_t* counts, const float* cells, float rows, float least,
                      size_t lanes, float* best)
{
#ifdef __SSE2__
    const __m128 lo = _mm_set1_ps(least), none = _mm_set1_ps(-INFINITY), r = _mm_set1_ps(rows);
    const __m128i zero = _mm_setzero_si128();
    for (size_t c = 0; c < lanes; c += 4) {
        const __m128 n = counts ? _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + c)))
                                : _mm_mul_ps(_mm_loadu_ps(cells + c), r);
        const __m128i negated = _mm_sub_epi32(zero, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + c)));
        const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(negated), n);
        const __m128 counted = _mm_cmpge_ps(n, lo);
        const __m128 v = _mm_or_ps(_mm_and_ps(counted, q), _mm_andnot_ps(counted, none));
        _mm_storeu_ps(best + c, _mm_max_ps(_mm_loadu_ps(best + c), v));
    }
#else
    for (size_t c = 0; c < lanes; ++c) {
        const float n = counts ? static_cast<float>(counts[c]) : cells[c] * rows;
        if (n >= least)
            best[c] = std::max(best[c], static_cast<float>(-sums[c]) / n);
    }
#endif
}

// Where a part's row sums of one row key come from: its blocks of row sums
// (one segment), or the segment table (several segments).
struct KeyWalk {
    size_t K, CS;
    const uint32_t* order;  // the part's row keys, those that count alike in a run
    uint32_t first, count;  // the part's segments
    bool fromTable;
    const uint32_t* segRanges;
    const uint32_t* blocks;
    const int32_t *sums, *counts;        // row sums; counts null: every cell kept, or packed
    bool packed;                         // counts packed above the sums (kPackShift)
    const int32_t *segSums, *segCounts;  // the segment table
    const int32_t* segRows;
    const float* cells;  // counted columns per column key
    float least;         // fewest cells a transform must count
};

#ifdef BP_HAVE_AVX2_KERNEL
// The lanes of Q * 4 column keys in registers: pairs of four in 256-bit
// registers and a last four in a 128-bit one.
template <size_t Q>
struct KeyLanes {
    static constexpr size_t Y = Q / 2, X = Q % 2, YS = Y > 0 ? Y : 1;
    __m256i v[YS];
    __m128i vx;

    __attribute__((target("avx2"))) void clear()
    {
        for (size_t y = 0; y < Y; ++y)
            v[y] = _mm256_setzero_si256();
        vx = _mm_setzero_si128();
    }
    __attribute__((target("avx2"))) void add(const int32_t* p)
    {
        for (size_t y = 0; y < Y; ++y)
            v[y] = _mm256_add_epi32(v[y], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8 * y)));
        if (X)
            vx = _mm_add_epi32(vx, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * Y)));
    }
    __attribute__((target("avx2"))) void store(int32_t* p) const
    {
        for (size_t y = 0; y < Y; ++y)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8 * y), v[y]);
        if (X)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * Y), vx);
    }
    __attribute__((target("avx2"))) void keepLeast(const KeyLanes& o)
    {
        for (size_t y = 0; y < Y; ++y)
            v[y] = _mm256_min_epi32(v[y], o.v[y]);
        if (X)
            vx = _mm_min_epi32(vx, o.vx);
    }
};

template <size_t Q>
struct BestLanes {
    static constexpr size_t Y = Q / 2, X = Q % 2, YS = Y > 0 ? Y : 1;
    __m256 best[YS];
    __m128 bestX;
    float least;

    // Raises best by -sums / n in the lanes where n counts enough cells.
    __attribute__((target("avx2"))) void raise(const KeyLanes<Q>& sums, const __m256* n, __m128 nx)
    {
        const __m256 none = _mm256_set1_ps(-INFINITY), lo = _mm256_set1_ps(least);
        for (size_t y = 0; y < Y; ++y) {
            const __m256 q =
                _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_setzero_si256(), sums.v[y])), n[y]);
            best[y] = _mm256_max_ps(best[y], _mm256_blendv_ps(none, q, _mm256_cmp_ps(n[y], lo, _CMP_GE_OQ)));
        }
        if (X) {
            const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_setzero_si128(), sums.vx)), nx);
            bestX = _mm_max_ps(bestX, _mm_blendv_ps(_mm_set1_ps(-INFINITY), q, _mm_cmpge_ps(nx, _mm_set1_ps(least))));
        }
    }
    // With the counts of the cells kept.
    __attribute__((target("avx2"))) void raise(const KeyLanes<Q>& sums, const KeyLanes<Q>& kept)
    {
        __m256 n[YS];
        for (size_t y = 0; y < Y; ++y)
            n[y] = _mm256_cvtepi32_ps(kept.v[y]);
        raise(sums, n, _mm_cvtepi32_ps(kept.vx));
    }
    // With every cell of rows rows of the column keys' cells.
    __attribute__((target("avx2"))) void raise(const KeyLanes<Q>& sums, const float* cells, int rows)
    {
        const __m256 r = _mm256_set1_ps(static_cast<float>(rows));
        __m256 n[YS];
        for (size_t y = 0; y < Y; ++y)
            n[y] = _mm256_mul_ps(_mm256_loadu_ps(cells + 8 * y), r);
        raise(sums, n, X ? _mm_mul_ps(_mm_loadu_ps(cells + 8 * Y), _mm256_castps256_ps128(r)) : _mm_setzero_ps());
    }
    // With the counts packed above the sums.
    __attribute__((target("avx2"))) void raisePacked(const KeyLanes<Q>& packed)
    {
        const __m256i low = _mm256_set1_epi32((1 << kPackShift) - 1);
        KeyLanes<Q> sums;
        __m256 n[YS];
        for (size_t y = 0; y < Y; ++y) {
            n[y] = _mm256_cvtepi32_ps(_mm256_srli_epi32(packed.v[y], kPackShift));
            sums.v[y] = _mm256_and_si256(packed.v[y], low);
        }
        sums.vx = _mm_and_si128(packed.vx, _mm256_castsi256_si128(low));
        raise(sums, n, _mm_cvtepi32_ps(_mm_srli_epi32(packed.vx, kPackShift)));
    }
    __attribute__((target("avx2"))) float top() const
    {
        __m128 m = bestX;
        for (size_t y = 0; y < Y; ++y)
            m = _mm_max_ps(m, _mm_max_ps(_mm256_castps256_ps128(best[y]), _mm256_extractf128_ps(best[y], 1)));
        m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(m);
    }
};

// The best score of a part over all its transforms, the CS = Q * 4 column
// keys in registers. Without masks, keys that count the same rows take the
// least sum per column key, and only those minima are divided; with masks
// (counted or packed) every transform is divided. Exact as raiseBest is.
template <size_t Q>
__attribute__((target("avx2"))) float bestOverKeysAvx2(const KeyWalk& w)
{
    const bool masked = w.counts != nullptr;
    BestLanes<Q> best;
    for (size_t y = 0; y < BestLanes<Q>::YS; ++y)
        best.best[y] = _mm256_set1_ps(-INFINITY);
    best.bestX = _mm_set1_ps(-INFINITY);
    best.least = w.least;
    KeyLanes<Q> sum, kept, least;
    least.clear();
    int runRows = 0;  // rows counted by the keys in least
    for (size_t i = 0; i < w.K; ++i) {
        const size_t k = w.order[i];
        int rows = 0;
        sum.clear();
        kept.clear();
        if (!w.fromTable) {
            const uint32_t* ids = w.blocks + w.segRanges[w.first * (w.K + 1) + k];
            const uint32_t* end = w.blocks + w.segRanges[w.first * (w.K + 1) + k + 1];
            rows = static_cast<int>(end - ids);
            if (masked) {
                for (; ids != end; ++ids) {
                    sum.add(w.sums + *ids);
                    kept.add(w.counts + *ids);
                }
            } else {
#pragma GCC unroll 4
                for (; ids != end; ++ids)
                    sum.add(w.sums + *ids);
            }
        } else {
            for (uint32_t e = w.first; e < w.first + w.count; ++e) {
                const size_t at = e * w.K + k;
                rows += w.segRows[at];
                sum.add(w.segSums + at * w.CS);
                if (masked)
                    kept.add(w.segCounts + at * w.CS);
            }
        }
        if (rows == 0)
            continue;
        if (masked) {
            best.raise(sum, kept);
        } else if (w.packed) {
            best.raisePacked(sum);
        } else if (rows != runRows) {
            if (runRows > 0)
                best.raise(least, w.cells, runRows);
            runRows = rows;
            least = sum;
        } else {
            least.keepLeast(sum);
        }
    }
    if (runRows > 0)
        best.raise(least, w.cells, runRows);
    return best.top();
}

template <size_t Q>
__attribute__((target("avx2"))) void addBlocksAvx2(const int32_t* table, const uint32_t* ids, const uint32_t* end,
                                                   int32_t* acc)
{
    KeyLanes<Q> sum;
    sum.clear();
    for (; ids != end; ++ids)
        sum.add(table + *ids);
    sum.store(acc);
}

// addBlocks in 256-bit registers; false where there are too many keys or
// the processor lacks the instructions.
bool addBlocksWide(const int32_t* table, size_t n, const uint32_t* ids, const uint32_t* end, int32_t* acc)
{
    if (!haveAvx2())
        return false;
    switch (n / 4) {
#define BP_CASE(q)                              \
    case q:                                     \
        addBlocksAvx2<q>(table, ids, end, acc); \
        return true;
        BP_CASE(1) BP_CASE(2) BP_CASE(3) BP_CASE(4) BP_CASE(5) BP_CASE(6) BP_CASE(7) BP_CASE(8)
#undef BP_CASE
    default:
        return false;
    }
}

// bestOverKeysAvx2 for the part's number of column keys; false where there
// are too many for registers.
bool bestOverKeys(const KeyWalk& w, float& best)
{
    switch (w.CS / 4) {
#define BP_CASE(q)                        \
    case q:                               \
        best = bestOverKeysAvx2<q>(w);    \
        return true;
        BP_CASE(1) BP_CASE(2) BP_CASE(3) BP_CASE(4) BP_CASE(5) BP_CASE(6) BP_CASE(7) BP_CASE(8)
#undef BP_CASE
    default:
        return false;
    }
}
#endif

}  // namespace

void Plan::scoreGroup(const Group& g, const Cells& a, const Cells& b, Workspace& ws, std::vector<float>& scores) const
{
    const size_t K = RowTrans.size(), C = ColTrans.size(), CS = static_cast<size_t>(ColStride);
    bool packed = false;
#ifdef BP_HAVE_AVX2_KERNEL
    packed = a.keep && g.packable && haveAvx2();
#endif
    // With packed counts the sums alone are walked as without masks.
    const bool masked = a.keep != nullptr && !packed;
    const size_t blocks = g.targets.size();
    // 16 ints of room behind the table for the sliding sums.
    if (ws.sums.size() < blocks * CS + 16)
        ws.sums.resize(blocks * CS + 16);
    if (masked && ws.counts.size() < blocks * CS)
        ws.counts.resize(blocks * CS);
    if (ws.acc.size() < CS)
        ws.acc.resize(CS);
    if (ws.accCount.size() < CS)
        ws.accCount.resize(CS);
    if (ws.best.size() < CS)
        ws.best.resize(CS);
    float* const best = ws.best.data();
    int32_t* const sums = ws.sums.data();
    int32_t* const counts = ws.counts.data();
    int32_t* const acc = ws.acc.data();
    int32_t* const accCount = ws.accCount.data();

    // Every row sum the parts need, once.
#ifdef __SSE2__
    const ShortRowSums job{g.rows.data(), g.rowStart.data(), g.rows.size(), g.targets.data(),   a.data, a.W, b.data,
                           b.W,           g.from.data(),     g.to.data(),   g.validCols.data(), C,      CS,  sums};
#endif
#ifdef BP_HAVE_AVX2_KERNEL
    if (packed) {
        packedRowSumsAvx2(job, a.keep, b.keep, ws.fullRowsA.data(), ws.fullRowsB.data());
    } else if (g.slidingRuns && !masked && haveAvx2()) {
        slidingRowSumsAvx2(job);
    } else if (g.wideRuns && CS <= kMaxShortKeys && (masked || !g.shortRuns) && haveAvx2()) {
        runRowSumsAvx2(job, masked ? a.keep : nullptr, masked ? b.keep : nullptr, ws.fullRowsA.data(),
                       ws.fullRowsB.data(), counts);
    } else
#endif
#ifdef __SSE2__
    if (!masked && g.shortRuns && CS <= kMaxShortKeys) {
        shortRowSums(job);
    } else
#endif
    {
        for (size_t i = 0; i < g.rows.size(); ++i) {
            const int y = g.rows[i];
            const unsigned char* ra = a.data + static_cast<size_t>(y) * a.W;
            const unsigned char* ka = masked ? a.keep + static_cast<size_t>(y) * a.W : nullptr;
            for (uint32_t j = g.rowStart[i]; j < g.rowStart[i + 1]; ++j) {
                const int y2 = g.targets[j];
                const unsigned char* rb = b.data + static_cast<size_t>(y2) * b.W;
                const unsigned char* kb = masked ? b.keep + static_cast<size_t>(y2) * b.W : nullptr;
                int32_t* out = sums + j * CS;
                int32_t* outCount = masked ? counts + j * CS : nullptr;
                for (size_t c = 0; c < C; ++c) {
                    const int n = g.validCols[c];
                    int sum = 0, kept = 0;
                    if (g.run[c]) {
                        if (n == 0) {
                        } else if (!masked) {
                            sum = absDiffSum(ra + g.from[c], rb + g.to[c], n);
                        } else {
                            sum = absDiffSumKept(ra + g.from[c], ka + g.from[c], rb + g.to[c], kb + g.to[c], n, kept);
                        }
                    } else {
                        const int* m = g.maps.data() + c * g.nx;
                        for (int k = 0; k < g.nx; ++k) {
                            const int x = g.x0 + k, x2 = m[k];
                            if (x2 < 0 || (masked && !(ka[x] && kb[x2])))
                                continue;
                            sum += absDiff(ra[x], rb[x2]);
                            ++kept;
                        }
                    }
                    out[c] = sum;
                    if (masked)
                        outCount[c] = kept;
                }
                for (size_t c = C; c < CS; ++c) {
                    out[c] = 0;
                    if (masked)
                        outCount[c] = 0;
                }
            }
        }
    }

    // The sums of the segments that parts add up, under every row key; a
    // part of a single segment sums its blocks as it is scored.
    const size_t segments = g.segRanges.size() / (K + 1);
    auto scoredFromTable = [&](size_t j) {
        const PartSetup& s = Setups[g.parts[j]];
        return s.pruneUnseen && s.areaR <= kMaxExactArea && g.partSegments[j].second > 1;
    };
    ws.segTabled.assign(segments, 0);
    for (size_t j = 0; j < g.parts.size(); ++j)
        if (scoredFromTable(j))
            for (uint32_t e = 0; e < g.partSegments[j].second; ++e)
                ws.segTabled[g.partSegments[j].first + e] = 1;
    if (ws.segSums.size() < segments * K * CS)
        ws.segSums.resize(segments * K * CS);
    if (masked && ws.segCounts.size() < segments * K * CS)
        ws.segCounts.resize(segments * K * CS);
    if (ws.segRows.size() < segments * K)
        ws.segRows.resize(segments * K);
    for (size_t seg = 0; seg < segments; ++seg) {
        if (!ws.segTabled[seg])
            continue;
        for (size_t k = 0; k < K; ++k) {
            const size_t at = seg * K + k;
            const uint32_t* ids = g.blocks.data() + g.segRanges[seg * (K + 1) + k];
            const uint32_t* end = g.blocks.data() + g.segRanges[seg * (K + 1) + k + 1];
            auto sumBlocks = [&](const int32_t* table, int32_t* into) {
#ifdef BP_HAVE_AVX2_KERNEL
                if (addBlocksWide(table, CS, ids, end, into))
                    return;
#endif
                addBlocks(table, CS, ids, end, into);
            };
            sumBlocks(sums, ws.segSums.data() + at * CS);
            if (masked)
                sumBlocks(counts, ws.segCounts.data() + at * CS);
            ws.segRows[at] = static_cast<int32_t>(end - ids);
        }
    }

    for (size_t j = 0; j < g.parts.size(); ++j) {
        checkInterruption();
        const PartSetup& s = Setups[g.parts[j]];
        const uint32_t first = g.partSegments[j].first, count = g.partSegments[j].second;
        if (!s.pruneUnseen || s.areaR > kMaxExactArea) {
            scores[g.parts[j]] = scoreInOrder(g, j, sums, masked ? counts : nullptr);
            continue;
        }
        const bool fromTable = scoredFromTable(j);
        const float least = leastCount(s.minCount);
#ifdef BP_HAVE_AVX2_KERNEL
        if (haveAvx2()) {
            const KeyWalk walk{K,
                               CS,
                               g.keyOrder.data() + j * K,
                               first,
                               count,
                               fromTable,
                               g.segRanges.data(),
                               g.blocks.data(),
                               sums,
                               masked ? counts : nullptr,
                               packed,
                               ws.segSums.data(),
                               masked ? ws.segCounts.data() : nullptr,
                               ws.segRows.data(),
                               g.colCells.data(),
                               least};
            float top = -INFINITY;
            if (count > 0 && bestOverKeys(walk, top)) {
                if (top > -INFINITY)
                    scores[g.parts[j]] = top;
                continue;
            }
        }
#endif
        // Every transform is scored, lane by lane: no bound to test, no branch.
        std::fill(best, best + CS, -INFINITY);
        for (size_t k = 0; k < K && count > 0; ++k) {
            int validRows = 0;
            if (!fromTable) {
                const uint32_t* ids = g.blocks.data() + g.segRanges[first * (K + 1) + k];
                const uint32_t* end = g.blocks.data() + g.segRanges[first * (K + 1) + k + 1];
                validRows = static_cast<int>(end - ids);
                if (validRows == 0)
                    continue;
                addBlocks(sums, CS, ids, end, acc);
                if (masked)
                    addBlocks(counts, CS, ids, end, accCount);
            } else {
                const size_t at = first * K + k, next = (first + 1) * K + k;
                addInto(acc, ws.segSums.data() + at * CS, ws.segSums.data() + next * CS, CS);
                if (masked)
                    addInto(accCount, ws.segCounts.data() + at * CS, ws.segCounts.data() + next * CS, CS);
                validRows = ws.segRows[at] + ws.segRows[next];
                for (uint32_t e = 2; e < count; ++e) {
                    const size_t more = (first + e) * K + k;
                    addInto(acc, ws.segSums.data() + more * CS, CS);
                    if (masked)
                        addInto(accCount, ws.segCounts.data() + more * CS, CS);
                    validRows += ws.segRows[more];
                }
                if (validRows == 0)
                    continue;
            }
            raiseBest(acc, masked ? accCount : nullptr, g.colCells.data(), static_cast<float>(validRows), least, CS,
                      best);
        }
        const float top = *std::max_element(best, best + CS);
        if (top > -INFINITY)
            scores[g.parts[j]] = top;
    }
}

Workspace& threadWorkspace()
{
    static thread_local Workspace ws;
    return ws;
}

float compare(const CompareParameters& p, const Geometry& g, bool useMargins, const std::vector<sRect>& parts,
              const Cells& a, const Cells& b, const Plan* ready, Workspace& ws)
{
    // Bad steps are reported also when there is no part to try them on.
    TransformIterator validate(p);
    (void)validate;

    const size_t n = parts.size();
    const size_t k = static_cast<size_t>(std::max(p.dropWorst, 0));
    if (k >= n)
        return -FLT_MAX;  // nothing left to average

    const Plan* plan = ready;
    if (!plan) {
        const size_t kKeptPlans = 4;
        auto known = std::find_if(ws.plans.begin(), ws.plans.end(), [&](const std::unique_ptr<const Plan>& q) {
            return q->Matches(p, g, useMargins, parts);
        });
        if (known == ws.plans.end()) {
            if (ws.plans.size() == kKeptPlans)
                ws.plans.pop_back();
            ws.plans.insert(ws.plans.begin(), std::make_unique<const Plan>(p, g, useMargins, parts));
        } else {
            std::rotate(ws.plans.begin(), known, known + 1);
        }
        plan = ws.plans.front().get();
    }
    plan->ScoreParts(a, b, ws, ws.scores);

    // Ascending, so that the lowest k drop out; the sum runs in this order.
    std::sort(ws.scores.begin(), ws.scores.end());
    double sum = 0.0;
    for (size_t i = k; i < n; ++i)
        sum += ws.scores[i];
    return static_cast<float>(1.0 + sum / (static_cast<double>(n - k) * 256.0));
}

}  // namespace comparison
