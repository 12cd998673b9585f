#pragma once
// The model of the marked belly region: an outline of ribs (a left and a right
// contour point each, head end first) on a source image, its spine, an undo
// history, the straightened outline and its triangulation, and the rendered
// straightened belly image.
//
// Outline points are relative coordinates of the source image. Work that
// needs equal units on both axes happens in aspect space (relative times
// (w/m, h/m), m = the larger side), entered and left with scaleAll(bool).

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "Image.h"
#include "geometry.h"

class IZoomedPainter;

class cExtractor {
public:
    typedef std::vector<sPoint> PointList;
    typedef std::pair<PointList, PointList> Conture;  // (left, right)

    struct sUndoStruct {
        PointList LTPoints;
        PointList RTPoints;
        PointList SpinePoints;
    };

    // A point of the outline: which contour and where in it.
    struct sConturePosition {
        bool Left = true;
        std::size_t Index = 0;
    };

    explicit cExtractor(const cImage& image);
    virtual ~cExtractor();

    cExtractor(const cExtractor&) = delete;
    cExtractor& operator=(const cExtractor&) = delete;

    // Multiplies every outline, spine, straightened and triangle point by s.
    virtual void scaleAll(const sPoint& s);
    // Base: both lists unchanged.
    virtual Conture NormalizeConture(const PointList& left, const PointList& right);

    // Nested switch into (true) and out of (false) aspect space; only the
    // outermost pair scales.
    void scaleAll(bool toAspect);
    sPoint getScaleVector(bool toAspect) const;

    const PointList& getLTPoints() const { return LTPoints; }
    const PointList& getRTPoints() const { return RTPoints; }
    const PointList& getSpinePoints() const { return SpinePoints; }
    const PointList& getStraightLT() const { return StraightLT; }
    const PointList& getStraightRT() const { return StraightRT; }
    const PointList& getStraightSpine() const { return StraightSpine; }
    const std::vector<sTriangle>& getTriangles() const { return Triangles; }
    const std::vector<sTriangle>& getStraightTriangles() const { return StraightTriangles; }
    std::size_t getUndoDepth() const { return UndoHistory.size(); }
    int getScaleDepth() const { return ScaleDepth; }

    // The rendered belly image: without pixels until the first RenderPattern.
    const cImage& getStomImage() const { return StomImage; }
    const cImage& getSourceImage() const { return SourceImage; }

    void setImage(const cImage& image);
    // Source image = its relative part tl..br; always true.
    bool SetImageRect(const sPoint& tl, const sPoint& br);

    // Replaces the outline, saving the old one for Undo. Throws
    // std::invalid_argument (and changes nothing) when the lists differ in
    // length, since ribs pair them index by index.
    void setConture(const PointList& left, const PointList& right);
    void SaveConture();
    // False when the history is empty.
    bool Undo();

    void calcTextureCoords();
    void StraightenSpine();
    void BuildTriangles();

    // The nearer (nearSide) or farther end of the rib whose line passes
    // nearest to p. Without a usable rib: p itself.
    sPoint GetNextConturePointTo(const sPoint& p, bool nearSide) const;
    std::optional<sConturePosition> getNextConturePointToWithIterator(const sPoint& p, bool nearSide) const;
    // Throws std::runtime_error "Unexpected Code!" when no point is found.
    bool MoveConturePoint(const sPoint& from, const sPoint& to);

    void DrawZoomedConture(IZoomedPainter& painter) const;

    // Renders the straightened region into a new image of size (width, height).
    bool RenderPattern(const sPoint& size);

protected:
    std::deque<sUndoStruct> UndoHistory;
    int ScaleDepth = 0;
    cImage StomImage;
    cImage SourceImage;
    PointList LTPoints;
    PointList RTPoints;
    PointList SpinePoints;
    std::vector<sTriangle> Triangles;
    std::vector<sTriangle> StraightTriangles;
    PointList StraightLT;
    PointList StraightRT;
    PointList StraightSpine;
};
