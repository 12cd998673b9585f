#pragma once
// Automatic outline estimation. ContourEstimation_1 finds the outline from an
// animal mask (animal black, background white) that a species makes in
// locateAnimal: row by row the widest dark run, edges cleaned of outliers and
// detours, resampled, and ribs placed square to the spine between them.

#include <vector>

#include "Image.h"
#include "SpeciesAlgorithm.h"
#include "geometry.h"

class ContourEstimation {
public:
    virtual ~ContourEstimation() = default;
    virtual ContourPair run(const cImage& image) = 0;
};

class ContourEstimation_1 : public ContourEstimation {
public:
    typedef std::vector<sPoint> PointList;

    explicit ContourEstimation_1(int pointCount);

    ContourPair run(const cImage& image) override;
    virtual bool locateAnimal(const cImage& in, cImage& mask) = 0;
    virtual ContourPair postprocessContour(const PointList& left, const PointList& right);

    // Row scan of Mask at relative steps, then cleaning and resampling.
    bool locateSpine(const sPoint& step);
    // Removes outlying points and detours, in place.
    void straightenLineStrip(PointList& points);
    // Resamples in place to PointCount points evenly spaced by arc length;
    // a strip without length (fewer than two points) stays as it is.
    void simplifyLineStrip(PointList& points);
    // Ribs square to the spine between the resampled edges.
    bool locatePattern();
    void myscaleAll(bool toAspect);
    void myscaleAll(const sPoint& s);

protected:
    int PointCount;
    PointList RawLeft;
    PointList RawRight;
    PointList Left;
    PointList Right;
    cImage Mask;
};
