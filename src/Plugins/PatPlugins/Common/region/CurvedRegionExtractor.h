#pragma once
// The region model for animals outlined along a bent body: the species'
// scaling and automatic outline, cutting off head and tail, inserting ribs,
// squaring ribs to the spine, and ribs kept with their left point left.

#include <memory>

#include "Extractor.h"

class SpeciesAlgorithm;

class CurvedRegionExtractor : public cExtractor {
public:
    // The source image becomes the species' scaled copy of image.
    // Throws std::invalid_argument for a null species.
    CurvedRegionExtractor(const cImage& image, std::shared_ptr<SpeciesAlgorithm> species);
    ~CurvedRegionExtractor() override;

    // Swaps every rib whose right point lies left of its left point.
    Conture NormalizeConture(const PointList& left, const PointList& right) override;

    PointList getLeftConture() const { return LTPoints; }
    PointList getRightConture() const { return RTPoints; }

    // Outline = the species' automatic outline of the source image.
    void estimateContour();
    // Drop the ribs before (head) or after (tail) the first gap whose two
    // contour segments the cut's line crosses; the cut becomes the new end
    // rib. False, and nothing changes, when it misses.
    bool CutHead(const sLine& cut);
    bool CutTail(const sLine& cut);
    // Inserts a rib square to the spine segment nearest to p (relative).
    // Needs two ribs; nothing changes when the new rib misses a contour.
    void addRib(const sPoint& p);
    // Turns every inner rib square to the spine; first and last stay.
    // An empty outline stays as it is.
    void makeOrthogonalRibs();

private:
    bool cut(const sLine& line, bool head);
    // A copy of points in aspect space.
    PointList toAspect(const PointList& points) const;

    std::shared_ptr<SpeciesAlgorithm> Species;
};
