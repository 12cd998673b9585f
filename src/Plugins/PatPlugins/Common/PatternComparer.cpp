#include "PatternComparer.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Properties.h"

namespace {

// (int) of a double without the undefined behaviour of out-of-range values:
// saturates, and NaN becomes 0.
int truncSat(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// Smallest int not below v (saturating): for an int x, x < v exactly when
// x < ceilSat(v).
int ceilSat(double v)
{
    if (!(v == v)) return INT_MIN;
    return truncSat(std::ceil(v));
}

bool looksForAreas(const cContinousPattern& p)
{
    const Properties& props = p.GetProperties();
    if (!props.Has("__LookForAreas")) return false;
    const sVariant v = props.Get("__LookForAreas");
    return v.type == 0 && v.iData == 1;
}

// Bytes that absDiffSum may read behind a run.
const int kReadPad = 16;

// The comparison data row by row (cell (x, y) at y * w + x), padded for the
// block reads of absDiffSum.
std::vector<unsigned char> rowMajor(const cContinousPattern& p, int w, int h)
{
    std::vector<unsigned char> rows(static_cast<size_t>(w) * h + kReadPad);
    const unsigned char* cmp = p.GetCmpData();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y) * w + x] = cmp[static_cast<size_t>(x) * h + y];
    return rows;
}

// Sum of |a[i] - b[i]| for i < n. Reads whole blocks of 16 bytes, so up to
// 15 bytes behind either run must be readable; they do not count.
inline int absDiffSum(const unsigned char* a, const unsigned char* b, int n)
{
#ifdef __SSE2__
    static const unsigned char tail[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
    }
    if (i < n) {
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + 16 - (n - i)));
        const __m128i va = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), keep);
        const __m128i vb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), keep);
        acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
    }
    return _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
#else
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    return sum;
#endif
}

// Row of the second pattern that row y meets (before truncation).
inline double rowTarget(int y, float cy, float ty, float sy)
{
    return (static_cast<double>(y) - cy + ty) * sy + cy;
}

int cellCount(const cContinousPattern& p, float cmpExtent)
{
    if (!p.GetCmpData() || !(cmpExtent >= 1.0f)) return 0;
    return truncSat(std::floor(cmpExtent));
}

}  // namespace

// Everything about a part that does not depend on the transform.
struct PatternComparer::PartSetup {
    sRect R;             // the part as compared (margins applied)
    double w = 0, h = 0;  // extent of R
    int areaR = 0;
    double minCount = 0;  // a tenth of the part as given
    int x0 = 0, x1 = 0;   // columns of R inside the first grid
    int y0 = 0, y1 = 0;   // rows of R inside the first grid
    bool integerSums = false;
    bool pruneUnseen = false;  // no transform can count more cells than areaR
};

float patternEquality(const cContinousPattern& a, const cContinousPattern& b)
{
    return patternEquality(a, b, a.GetCompareParameters());
}

float patternEquality(const cContinousPattern& a, const cContinousPattern& b, CompareParameters p)
{
    PatternComparer comparer(a, b, p);
    return comparer.patternEquality();
}

PatternComparer::PatternComparer(const cContinousPattern& a, const cContinousPattern& b,
                                 CompareParameters p)
    : PatternA(a),
      PatternB(b),
      IgnoredA(nullptr),
      IgnoredB(nullptr),
      Width(a.GetSize().x * 0.25f),
      Height(a.GetSize().y * 0.25f),
      Params(p)
{
    IgnoredA = a.IgnoredData();
    IgnoredB = b.IgnoredData();
    // Cells are only read where both grids really have them (the sizes
    // normally agree; a pattern without data has none).
    GridWA = cellCount(a, a.GetCmpSize().x);
    GridHA = cellCount(a, a.GetCmpSize().y);
    GridWB = cellCount(b, b.GetCmpSize().x);
    GridHB = cellCount(b, b.GetCmpSize().y);
    if (GridWA == 0 || GridHA == 0) GridWA = GridHA = 0;
    if (GridWB == 0 || GridHB == 0) GridWB = GridHB = 0;
    RowsA = rowMajor(a, GridWA, GridHA);
    RowsB = rowMajor(b, GridWB, GridHB);
}

float PatternComparer::patternEquality()
{
    std::vector<sRect> parts;
    if (looksForAreas(PatternA)) {
        UseMargins = false;
        parts = PatternA.GetStrikingAreas();
    } else if (looksForAreas(PatternB)) {
        UseMargins = false;
        parts = PatternB.GetStrikingAreas();
    } else {
        UseMargins = true;
        parts = calcParts();
    }
    // Bad steps are reported also when there is no part to try them on.
    TransformIterator validate(Params);
    (void)validate;

    const int n = static_cast<int>(parts.size());
    const int k = std::max(Params.dropWorst, 0);
    if (k >= n) return -FLT_MAX;  // nothing left to average

    std::vector<float> scores;
    scores.reserve(parts.size());
    for (const sRect& part : parts) scores.push_back(partEquality(part));

    if (k > 0) std::partial_sort(scores.begin(), scores.begin() + k, scores.end());
    double sum = 0.0;
    for (int i = k; i < n; ++i) sum += scores[i];
    return static_cast<float>(1.0 + sum / (static_cast<double>(n - k) * 256.0));
}

std::vector<sRect> PatternComparer::calcParts() const
{
    if (Params.NumPartsY < Params.PartStepY || Params.NumPartsX < Params.PartStepX)
        throw std::runtime_error("Invalid combination of Parameters for Comparison!");
    std::vector<sRect> parts;
    if (Params.NumPartsX <= 0 || Params.NumPartsY <= 0) return parts;
    const double pw = static_cast<double>(Width) / Params.PartStepX;
    const double ph = static_cast<double>(Height) / Params.PartStepY;
    parts.reserve(static_cast<size_t>(Params.NumPartsX) * Params.NumPartsY);
    for (int i = 0; i < Params.NumPartsX; ++i)
        for (int j = 0; j < Params.NumPartsY; ++j) {
            const sPoint tl(static_cast<float>(i * static_cast<double>(Width) / Params.NumPartsX),
                            static_cast<float>(j * static_cast<double>(Height) / Params.NumPartsY));
            const sPoint br(static_cast<float>(tl.x + pw), static_cast<float>(tl.y + ph));
            parts.emplace_back(tl, br);
        }
    return parts;
}

sRect PatternComparer::applyMargin(const sRect& r) const
{
    const double mx = Params.MarginLeftRight;
    const double my = Params.MarginTopBottom;
    const double W = Width, H = Height;
    const int left = std::max(truncSat(std::floor(W * mx)), truncSat(r.tl.x));
    const int top = std::max(truncSat(std::floor(H * my)), truncSat(r.tl.y));
    const int right = std::min(truncSat(std::ceil(W * (1.0 - mx))), truncSat(r.br.x));
    const int bottom = std::min(truncSat(std::ceil(H * (1.0 - my))), truncSat(r.br.y));
    return sRect(sPoint(static_cast<float>(left), static_cast<float>(top)),
                 sPoint(static_cast<float>(right), static_cast<float>(bottom)));
}

PatternComparer::PartSetup PatternComparer::setupPart(const sRect& part) const
{
    PartSetup s;
    s.R = UseMargins ? applyMargin(part) : part;
    s.w = static_cast<double>(s.R.br.x) - s.R.tl.x;
    s.h = static_cast<double>(s.R.br.y) - s.R.tl.y;
    s.areaR = truncSat(s.w * s.h);
    s.minCount = 0.1 * ((static_cast<double>(part.br.x) - part.tl.x) *
                        (static_cast<double>(part.br.y) - part.tl.y));
    // Cells outside the first grid are passed over, and so are whole rows
    // outside it (without the bound test), so the loops can be clipped.
    s.x0 = std::max(truncSat(s.R.tl.x), 0);
    s.x1 = std::min(ceilSat(s.R.br.x), GridWA);
    s.y0 = std::max(truncSat(s.R.tl.y), 0);
    s.y1 = std::min(ceilSat(s.R.br.y), GridHA);
    if (s.x1 < s.x0) s.x1 = s.x0;
    if (s.y1 < s.y0) s.y1 = s.y0;
    // A float sum of whole numbers below 2^24 is exact, so an int sum gives
    // the same result as long as the part cannot reach that.
    const double cells = static_cast<double>(s.x1 - s.x0) * (s.y1 - s.y0);
    s.integerSums = !IgnoredA && !IgnoredB && cells * 255.0 < 16777216.0;
    s.pruneUnseen = cells <= s.areaR;
    return s;
}

bool PatternComparer::keepTransforms(TransformIterator& it) const
{
    if (TransformCache != CacheState::Unknown) return TransformCache == CacheState::Kept;
    const size_t kLinearKeys = 64;
    std::map<std::pair<float, float>, size_t> keyIndex;
    while (it.NextTransform(nullptr)) {
        const std::pair<sPoint, sPoint> t(it.CurTrans, it.CurScale);
        if (!Transforms.empty() && Transforms.back() == t) continue;
        if (Transforms.size() == kMaxKeptTransforms) {
            // Too many to keep; such parameters are compared as they come.
            Transforms.clear();
            Transforms.shrink_to_fit();
            RowKeys.clear();
            RowKeyOf.clear();
            TransformCache = CacheState::TooMany;
            return false;
        }
        Transforms.push_back(t);
        // A plain search while there are few keys (the species' own
        // parameters), a map once there are many.
        const std::pair<float, float> key(t.first.y, t.second.y);
        size_t k;
        if (RowKeys.size() <= kLinearKeys) {
            k = static_cast<size_t>(std::find(RowKeys.begin(), RowKeys.end(), key) - RowKeys.begin());
            if (k == RowKeys.size()) {
                RowKeys.push_back(key);
                if (RowKeys.size() > kLinearKeys)
                    for (size_t j = 0; j < RowKeys.size(); ++j) keyIndex.emplace(RowKeys[j], j);
            }
        } else {
            const auto known = keyIndex.emplace(key, RowKeys.size());
            if (known.second) RowKeys.push_back(key);
            k = known.first->second;
        }
        RowKeyOf.push_back(k);
    }
    TransformCache = CacheState::Kept;
    return true;
}

float PatternComparer::partEquality(const sRect& part) const
{
    float best = -FLT_MAX;
    TransformIterator it(Params);
    const PartSetup s = setupPart(part);
    std::vector<int> columnMap(static_cast<size_t>(s.x1 - s.x0) + 1);
    const int rows = s.y1 - s.y0;
    // A transform is only abandoned once it can no longer beat the bound, and
    // it cannot count more cells than the bound was scaled with: the part's
    // score is then the best full score whatever the order. So the transform
    // that won the previous (overlapping) part goes first and gives an early
    // bound, and repeated transforms (rotations are not applied) count once.
    const bool reorder = s.pruneUnseen && keepTransforms(it) &&
                         RowKeys.size() * static_cast<size_t>(rows) <= kMaxRowMapEntries;
    if (!reorder) {
        it.Reset();
        while (it.NextTransform(nullptr)) {
            const float score = scoreTransform(s, it.CurTrans, it.CurScale, comparePixels(), best, columnMap.data());
            if (score > best) best = score;
        }
        return best;
    }

    const size_t n = Transforms.size();
    // The row each part row meets depends only on the vertical translation
    // and scale: one map per distinct pair, shared by all its translations
    // across.
    const int limH = std::min(GridHA, GridHB);
    std::vector<int> rowMaps(RowKeys.size() * static_cast<size_t>(rows));
    for (size_t k = 0; k < RowKeys.size(); ++k) {
        const float sy = RowKeys[k].second;
        float cy = 0.0f, ty = RowKeys[k].first;
        if (Params.scaleOrigin == CompareParameters::FROM_PARTCENTER) {
            cy = static_cast<float>(s.R.tl.y + 0.5 * s.h);
            ty = static_cast<float>(static_cast<double>(ty) / sy);
        }
        for (int r = 0; r < rows; ++r) {
            const double y2d = rowTarget(s.y0 + r, cy, ty, sy);
            rowMaps[k * rows + r] = (y2d > -1.0 && y2d < limH) ? static_cast<int>(y2d) : -1;
        }
    }
    const size_t start = WinningTransform < n ? WinningTransform : 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = k == 0 ? start : (k <= start ? k - 1 : k);
        const float score = scoreTransform(s, Transforms[i].first, Transforms[i].second, comparePixels(), best,
                                           columnMap.data(), rowMaps.data() + RowKeyOf[i] * rows);
        if (score > best) {
            best = score;
            WinningTransform = i;
        }
    }
    return best;
}

float PatternComparer::partEquality_OneTransformation(const sRect& part, const TransformIterator& it,
                                                      comparePixels cmp, const float& bound) const
{
    const PartSetup s = setupPart(part);
    std::vector<int> columnMap(static_cast<size_t>(s.x1 - s.x0) + 1);
    return scoreTransform(s, it.CurTrans, it.CurScale, cmp, bound, columnMap.data());
}

float PatternComparer::scoreTransform(const PartSetup& s, sPoint trans, sPoint scale, comparePixels cmp,
                                      float bound, int* columnMap, const int* rowMap) const
{
    const float sx = scale.x, sy = scale.y;
    float cx = 0.0f, cy = 0.0f, tx = trans.x, ty = trans.y;
    if (Params.scaleOrigin == CompareParameters::FROM_PARTCENTER) {
        cx = static_cast<float>(s.R.tl.x + 0.5 * s.w);
        cy = static_cast<float>(s.R.tl.y + 0.5 * s.h);
        tx = static_cast<float>(static_cast<double>(tx) / sx);
        ty = static_cast<float>(static_cast<double>(ty) / sy);
    }

    const int limW = std::min(GridWA, GridWB);
    const int limH = std::min(GridHA, GridHB);
    const int nx = s.x1 - s.x0;
    // Without scaling across, a column meets the column tx further: x + tx
    // is exact in double whatever the centre. Then the cells of a row that
    // count form one run.
    int first = 0, valid = 0, shift = 0;
    bool run = false;
    if (sx == 1.0f && std::fabs(tx) < 1073741824.0f && tx == std::trunc(tx)) {
        shift = static_cast<int>(tx);
        first = std::max(s.x0, -shift) - s.x0;
        valid = std::max(0, std::min(s.x1, limW - shift) - s.x0 - first);
        run = true;
    } else {
        // Where each column meets the second pattern, -1 outside its grid. A
        // value between -1 and 0 truncates to 0 and counts.
        int last = -1;
        first = -1;
        for (int i = 0; i < nx; ++i) {
            const double x2 = ((static_cast<double>(s.x0 + i) - cx + tx) * sx + cx);
            if (x2 > -1.0 && x2 < limW) {
                columnMap[i] = static_cast<int>(x2);
                ++valid;
                if (first < 0) first = i;
                last = i;
            } else {
                columnMap[i] = -1;
            }
        }
        run = valid > 0 && last - first + 1 == valid;
        for (int i = first; run && i <= last; ++i) run = columnMap[i] == columnMap[first] + (i - first);
        if (run) shift = columnMap[first] - (s.x0 + first);
    }
    const double pruneAt = static_cast<double>(s.areaR) * bound;
    float sum = 0.0f;
    int total = 0;  // -sum, while integerSums holds
    int count = 0;
    // -sum falls below the bound once total exceeds this.
    // A part of negative extent has a positive pruneAt: any row stops it.
    const double totalLimitD = std::floor(-pruneAt);
    const int totalLimit = totalLimitD >= 2147483647.0 ? INT_MAX
                           : totalLimitD < 0.0        ? -1
                                                      : static_cast<int>(totalLimitD);
    for (int y = s.y0; y < s.y1; ++y) {
        int y2;
        if (rowMap) {
            y2 = rowMap[y - s.y0];
            if (y2 < 0) continue;
        } else {
            const double y2d = rowTarget(y, cy, ty, sy);
            if (!(y2d > -1.0 && y2d < limH)) continue;
            y2 = static_cast<int>(y2d);
        }
        const unsigned char* ra = RowsA.data() + static_cast<size_t>(y) * GridWA + s.x0;
        const unsigned char* rb = RowsB.data() + static_cast<size_t>(y2) * GridWB;
        if (s.integerSums) {
            if (run) {
                if (valid > 0) total += absDiffSum(ra + first, rb + s.x0 + first + shift, valid);
            } else {
                for (int i = 0; i < nx; ++i)
                    if (columnMap[i] >= 0) total += cmp(ra[i], rb[columnMap[i]]);
            }
            count += valid;
            if (total > totalLimit) return -FLT_MAX;
        } else {
            for (int i = 0; i < nx; ++i) {
                const int x2 = run ? (i >= first && i < first + valid ? s.x0 + i + shift : -1) : columnMap[i];
                if (x2 < 0) continue;
                const int x = s.x0 + i;
                if (IgnoredA && IgnoredA[static_cast<size_t>(x) * GridHA + y]) continue;
                if (IgnoredB && IgnoredB[static_cast<size_t>(x2) * GridHB + y2]) continue;
                sum = sum - static_cast<float>(cmp(ra[i], rb[x2]));
                ++count;
            }
            if (pruneAt > sum) return -FLT_MAX;
        }
    }
    if (s.integerSums) sum = static_cast<float>(-total);
    if (count == 0 || s.minCount > count) return -FLT_MAX;
    return static_cast<float>(static_cast<double>(sum) / count);
}
