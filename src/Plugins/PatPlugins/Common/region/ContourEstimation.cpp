/*
 * Estimates an outline from an image in passes over shared member state, and the passes must run
 * in order because each reads what the one before wrote. locateAnimal, supplied by a subclass,
 * fills Mask. locateSpine scans Mask row by row into RawLeft and RawRight, cleans them in place
 * and resamples copies into Left and Right. locatePattern then replaces Left and Right with ribs
 * cast square to their midline against the raw edges. Points are relative to the mask, except
 * inside locatePattern, which works in aspect space between its two myscaleAll calls.
 */
#include "ContourEstimation.h"

#include <algorithm>
#include <cmath>

#include "Statistics.h"

namespace {

// Unit vector, or (0, 0) for a vector without length.
sPoint unit(const sPoint& v)
{
    const float len = VectorLen(v);
    return len > 0.0f ? v / len : sPoint(0.0f, 0.0f);
}

}  // namespace

ContourEstimation_1::ContourEstimation_1(int pointCount) : PointCount(pointCount) {}

ContourPair ContourEstimation_1::run(const cImage& image)
{
    // The bool from locateAnimal is not checked. An empty Mask makes every later pass leave all
    // four lists empty.
    locateAnimal(image, Mask);
    // Relative steps give 200 samples per row and 100 rows, whatever the mask's pixel size.
    locateSpine(sPoint(0.005f, 0.01f));
    locatePattern();
    // The base postprocessContour returns its input unchanged.
    const ContourPair result = postprocessContour(Left, Right);
    Left = result.first;
    Right = result.second;
    return ContourPair(Left, Right);
}

ContourPair ContourEstimation_1::postprocessContour(const PointList& left, const PointList& right)
{
    return ContourPair(left, right);
}

bool ContourEstimation_1::locateSpine(const sPoint& step)
{
    RawLeft.clear();
    RawRight.clear();
    const sPoint size = Mask.GetSize();
    const bool hasPixels = size.x >= 1.0f && size.y >= 1.0f;
    for (float y = 0.0f; hasPixels && y < 1.0f; y += step.y) {
        std::vector<std::pair<float, float>> runs;
        float start = 0.0f;
        // prev starts white, so a row whose first sample is dark opens its run at -step.x/2, and
        // the start >= 0 test then drops that run.
        sColor prev(255, 255, 255);
        for (float x = 0.0f; x < 1.0f; x += step.x) {
            const sColor c = Mask.ColorAt(sPoint(x, y));
            // Colour sums find the edges: a darker sample opens a run half a step before it, and a
            // brighter one closes it. A run still open at the row's end is never kept.
            if (prev.sum() > c.sum())
                start = x - step.x / 2;
            if (prev.sum() < c.sum()) {
                const float end = x - step.x / 2;
                // Runs touching the left border begin below 0 and are not kept.
                if (start >= 0.0f) {
                    runs.emplace_back(start, end);
                    // -1 marks that no run is open, so a further brightening without a new
                    // darkening adds nothing.
                    start = -1.0f;
                }
            }
            prev = c;
        }
        if (runs.empty())
            continue;
        // Ties go to the earliest run, since only a strictly wider run replaces it.
        size_t widest = 0;
        for (size_t i = 1; i < runs.size(); ++i)
            if (runs[i].second - runs[i].first > runs[widest].second - runs[widest].first)
                widest = i;
        const float a = runs[widest].first;
        const float b = runs[widest].second;

        // Once both edges hold five points, each new edge is compared with the mean x of the last
        // five kept. For example, a left mean of 0.3 rejects a left edge at 0.85.
        if (RawLeft.size() > 4 && RawRight.size() > 4) {
            float mL = 0.0f, mR = 0.0f;
            for (size_t k = RawLeft.size() - 5; k < RawLeft.size(); ++k)
                mL += RawLeft[k].x;
            for (size_t k = RawRight.size() - 5; k < RawRight.size(); ++k)
                mR += RawRight[k].x;
            mL /= 5.0f;
            mR /= 5.0f;
            if (std::fabs(b - mR) > 0.5f || std::fabs(a - mL) > 0.5f)
                continue;  // a jump by more than half the picture's width
        }
        RawLeft.emplace_back(a, y);
        RawRight.emplace_back(b, y);
    }

    // The raw edges stay straightened, and locatePattern later casts its ribs against these, not
    // against the resampled copies.
    straightenLineStrip(RawLeft);
    straightenLineStrip(RawRight);
    PointList A = RawLeft;
    PointList B = RawRight;
    if (!A.empty()) {
        simplifyLineStrip(A);
        simplifyLineStrip(B);
    }
    Left = A;
    Right = B;
    return true;
}

void ContourEstimation_1::straightenLineStrip(PointList& P)
{
    // First pass: windows of a tenth of the strip that are not straight lose
    // their farthest point while that keeps improving their straightness.
    int w = static_cast<int>(P.size()) / 10;
    int s = 0;
    float prev = 0.0f;
    while (w > 0) {
        const PointList W(P.begin() + s, P.begin() + s + w);
        const sLine line = cStatistics::RegressionLine(W);
        const float c = cStatistics::Certainty(W);
        const int n = static_cast<int>(P.size());
        // A window that is straight enough, or less certain than in the previous round, moves on
        // by a quarter of its width. The pass ends when the window is three points or fewer or
        // reaches the strip's end.
        if (c >= 0.8f || c < prev) {
            if (w <= 3 || s + w >= n)
                break;
            s += w / 4;
            if (s + w >= n)
                w = n - s;
            if (s >= n - 1 || w <= 0)
                break;
        } else {
            // Otherwise the point farthest from the window's regression line is erased, and the
            // same window, now reaching one point further, is tested again.
            int far = s;
            float farDist = -1.0f;
            for (int k = s; k < s + w; ++k) {
                const float d = std::fabs(PointLineCoords(P[k], line));
                if (d > farDist) {
                    farDist = d;
                    far = k;
                }
            }
            P.erase(P.begin() + far);
            const int m = static_cast<int>(P.size());
            if (s + w >= m)
                w = m - s;
            if (s >= m - 1 || w <= 0)
                break;
        }
        prev = c;
    }

    // Second pass: detours, where the path between two points is much
    // longer than the chord, lose their inner points.
    for (int k = 5; k >= 1; --k) {
        // A span of k+1 segments is a detour when its path exceeds k*1.02 chords. For k = 1, a
        // point is dropped when going through it is over 2% longer than skipping it.
        const float factor = static_cast<float>(k) * 1.02f;
        int i = 0;
        // j stops at size-2, so the first point and the last two points are never erased here.
        while (i + k + 1 <= static_cast<int>(P.size()) - 2) {
            const int j = i + k + 1;
            const float chord = PointPointDistance(P[j], P[i]);
            float path = 0.0f;
            for (int q = i; q < j; ++q)
                path += PointPointDistance(P[q + 1], P[q]);
            if (path > factor * chord) {
                P.erase(P.begin() + i + 1, P.begin() + i + 1 + k);
                // Stepping back by k-1 rechecks the spans that the erase shortened. For k = 1, i
                // stays put.
                i = std::max(i - k + 1, 0);
            } else {
                ++i;
            }
        }
    }
}

void ContourEstimation_1::simplifyLineStrip(PointList& P)
{
    if (P.size() < 2 || PointCount <= 0)
        return;
    float L = 0.0f;
    for (size_t i = 1; i < P.size(); ++i)
        L += PointPointDistance(P[i], P[i - 1]);
    if (!(L > 0.0f) || !std::isfinite(L))
        return;  // no length to walk along
    // The first sample lies one step along the strip, not at its start, and the last sample lies
    // at its end. L = 10 with PointCount 5 gives samples at arc lengths 2, 4, 6, 8 and 10.
    const float step = L / static_cast<float>(PointCount);

    PointList out;
    out.reserve(PointCount);
    const size_t last = P.size() - 1;
    float acc = 0.0f;
    size_t idx = 0;
    for (int k = 0; k < PointCount; ++k) {
        bool atEnd = false;
        // acc is the distance from the last sample to P[idx]. The loop walks segments until that
        // distance reaches one step.
        while (acc < step) {
            if (idx == last) {
                // Only float error leaves a rest here: the walk has reached
                // the end of the strip.
                atEnd = true;
                break;
            }
            ++idx;
            acc += PointPointDistance(P[idx], P[idx - 1]);
        }
        if (atEnd) {
            out.push_back(P[last]);
            acc = 0.0f;
            continue;
        }
        // After the subtraction, acc is how far the new sample lies before P[idx]. seg is never
        // zero here, since this segment raised acc from below step to at least step.
        acc -= step;
        const sPoint d = P[idx] - P[idx - 1];
        const float seg = VectorLen(d);
        out.push_back(P[idx - 1] + d * ((seg - acc) / seg));
    }
    P = out;
}

bool ContourEstimation_1::locatePattern()
{
    // In aspect space both axes share one scale, so the normals below are square in the picture.
    myscaleAll(true);
    const size_t n = std::min(Left.size(), Right.size());
    PointList newLeft, newRight;
    // Two pairs would give a single spine point without a tangent; like fewer
    // pairs they give no outline.
    if (n >= 3) {
        PointList S;
        // Only the first n-1 pairs give midpoints; the last pair gives no spine point.
        for (size_t i = 0; i + 1 < n; ++i)
            S.push_back((Left[i] + Right[i]) * 0.5f);
        for (size_t j = 0; j < S.size(); ++j) {
            sPoint t;
            // An end point uses its one neighbouring segment. An inner point uses the sum of the
            // two unit directions, which bisects the bend.
            if (j == 0)
                t = S[1] - S[0];
            else if (j == S.size() - 1)
                t = S[j] - S[j - 1];
            else
                t = unit(S[j] - S[j - 1]) + unit(S[j + 1] - S[j]);
            const sPoint normal = unit(sPoint(t.y, -t.x));
            if (normal.x == 0.0f && normal.y == 0.0f)
                continue;  // no direction: this spine point gives no rib
            // A rib is kept only when its ray meets both raw edges, so the result may have fewer
            // than n-1 ribs, or none.
            const sRay ray = BuildRay(S[j], normal);
            sPoint hl, hr;
            if (RayHitsLineStrip(ray, RawLeft, hl) && RayHitsLineStrip(ray, RawRight, hr)) {
                newLeft.push_back(hl);
                newRight.push_back(hr);
            }
        }
    }
    Left = newLeft;
    Right = newRight;
    myscaleAll(false);
    return true;
}

void ContourEstimation_1::myscaleAll(bool toAspect)
{
    const sPoint size = Mask.GetSize();
    if (!(size.x >= 1.0f && size.y >= 1.0f))
        return;  // no mask, nothing was found
    // Example: a 640 x 480 mask gives M = 641 and the aspect scale (640/641, 480/641). The scale
    // back is its inverse, so a round trip returns the points up to float error.
    const float M = std::floor(std::max(size.x, size.y)) + 1.0f;
    if (toAspect)
        myscaleAll(sPoint(size.x / M, size.y / M));
    else
        myscaleAll(sPoint(M / size.x, M / size.y));
}

void ContourEstimation_1::myscaleAll(const sPoint& s)
{
    ScaleVector(RawLeft, s);
    ScaleVector(RawRight, s);
    ScaleVector(Left, s);
    ScaleVector(Right, s);
}
