#pragma once
// Statistics over point lists: extremes, moments, straightness and the
// least-squares line. Used to place the straightened belly, to bound triangles
// and to clean the edge lines of the automatic outline.

#include <vector>

#include "geometry.h"

class cStatistics {
public:
    typedef std::vector<sPoint> PointList;

    // Componentwise; an empty list gives the start value (99999, 99999).
    static sPoint Min(const PointList& points);
    // Componentwise; an empty list gives the start value (-99999, -99999).
    static sPoint Max(const PointList& points);

    // Population moments (divided by n). An empty list yields NaN.
    static sPoint Average(const PointList& points);
    static sPoint Variance(const PointList& points);
    static float CoVariance(const PointList& points);

    // Squared correlation coefficient; 1 when the points lie (nearly) on a
    // vertical or horizontal line.
    static float Certainty(float cov, const sPoint& var);
    static float Certainty(const PointList& points);

    // Least-squares line y = m * x + b over the points' x range.
    static sLine RegressionLine(const PointList& points);
};
