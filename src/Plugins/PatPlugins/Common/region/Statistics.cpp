/*
 * Computes point-list statistics. Min and Max scan componentwise from fixed start values. The
 * other functions share one two-pass moments helper, which sums the means first and then the
 * centred squares and products, all in double before converting to float. RegressionLine combines
 * these moments with the list's x extent to return a segment.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Sums run in double; the results are floats.
struct Moments {
    double meanX = 0.0, meanY = 0.0;
    double varX = 0.0, varY = 0.0, cov = 0.0;
};

Moments moments(const std::vector<sPoint>& points)
{
    const double n = static_cast<double>(points.size());
    Moments m;
    double sx = 0.0, sy = 0.0;
    for (const sPoint& p : points) {
        sx += p.x;
        sy += p.y;
    }
    m.meanX = sx / n;
    m.meanY = sy / n;
    // Centring on the means before squaring keeps precision when the points lie far from the
    // origin.
    double vx = 0.0, vy = 0.0, c = 0.0;
    for (const sPoint& p : points) {
        const double dx = p.x - m.meanX;
        const double dy = p.y - m.meanY;
        vx += dx * dx;
        vy += dy * dy;
        c += dx * dy;
    }
    m.varX = vx / n;
    m.varY = vy / n;
    m.cov = c / n;
    return m;
}

}  // namespace

sPoint cStatistics::Min(const PointList& points)
{
    sPoint r(99999.0f, 99999.0f);
    for (const sPoint& p : points) {
        r.x = std::min(r.x, p.x);
        r.y = std::min(r.y, p.y);
    }
    return r;
}

sPoint cStatistics::Max(const PointList& points)
{
    sPoint r(-99999.0f, -99999.0f);
    for (const sPoint& p : points) {
        r.x = std::max(r.x, p.x);
        r.y = std::max(r.y, p.y);
    }
    return r;
}

sPoint cStatistics::Average(const PointList& points)
{
    const Moments m = moments(points);
    return sPoint(static_cast<float>(m.meanX), static_cast<float>(m.meanY));
}

sPoint cStatistics::Variance(const PointList& points)
{
    const Moments m = moments(points);
    return sPoint(static_cast<float>(m.varX), static_cast<float>(m.varY));
}

float cStatistics::CoVariance(const PointList& points)
{
    return static_cast<float>(moments(points).cov);
}

float cStatistics::Certainty(float cov, const sPoint& var)
{
    // A near-zero variance would make the ratio unstable, so such clouds count as fully straight.
    // Example: points on y = 2x have variances (v, 4v) and covariance 2v, giving 4v²/4v² = 1.
    if (std::fabs(var.x) < 0.0001f || std::fabs(var.y) < 0.0001f)
        return 1.0f;
    return cov * cov / (var.x * var.y);
}

float cStatistics::Certainty(const PointList& points)
{
    const Moments m = moments(points);
    return Certainty(static_cast<float>(m.cov), sPoint(static_cast<float>(m.varX), static_cast<float>(m.varY)));
}

sLine cStatistics::RegressionLine(const PointList& points)
{
    const Moments mo = moments(points);
    const float meanX = static_cast<float>(mo.meanX);
    const float meanY = static_cast<float>(mo.meanY);
    const float varX = static_cast<float>(mo.varX);
    const float cov = static_cast<float>(mo.cov);

    // The x extent only decides where the returned segment starts and ends.
    float xmin = 99999.0f, xmax = -99999.0f;
    for (const sPoint& p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }

    // A vertical cloud has no finite slope: a steep line stands in for it.
    float m;
    if (std::fabs(varX) <= 0.0001f)
        m = cov >= 0.0f ? 100.0f : -100.0f;
    else
        m = cov / varX;
    // This intercept makes the line pass through the mean point.
    const float b = meanY - meanX * m;

    const sPoint a(xmin, m * xmin + b);
    sPoint e(xmax, m * xmax + b);
    // This happens when all points share one x. For example, (1,0) and (1,2) give m = 100, b = -99
    // and a = (1,1), and e then moves to (1.1, 11).
    if (a == e) {
        // Keep a direction, so that the line has a normal.
        const float x2 = xmax + 0.1f;
        e = sPoint(x2, b + x2 * m);
    }
    return BuildLine(a, e);
}
