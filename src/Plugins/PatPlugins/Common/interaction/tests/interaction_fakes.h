#pragma once
// Test stand-ins: a species hook with a fixed outline, a painter that records
// its calls, and a recorder of the algorithm signals.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <vigra/error.hxx>

#include "DrawInterfaces.h"
#include "Image.h"
#include "SpeciesAlgorithm.h"
#include "ZoomedWidgetAlgorithm.h"

class FixedOutlineSpecies : public SpeciesAlgorithm {
public:
    ContourPair outline;
    bool failScaling = false;
    bool failEstimate = false;
    // The outline fails in the image library's own precondition check.
    bool failEstimateInLibrary = false;

    cImage scaleImage(const cImage& image) override
    {
        if (failScaling)
            throw std::runtime_error("cannot scale");
        return image;
    }
    ContourPair estimateContour(const cImage&) override
    {
        if (failEstimate)
            throw std::runtime_error("no animal found");
        vigra_precondition(!failEstimateInLibrary, "separableConvolveX(): kernel longer than line");
        return outline;
    }
    sPoint getPatternSize() const override { return sPoint(80, 320); }
};

// Four straight ribs from the head end down; left x 0.25, right x 0.75.
inline ContourPair straightBody()
{
    ContourPair p;
    for (float y : {0.125f, 0.375f, 0.625f, 0.875f}) {
        p.first.push_back(sPoint(0.25f, y));
        p.second.push_back(sPoint(0.75f, y));
    }
    return p;
}

struct PainterCall {
    std::string op;
    IZoomedPainter::Color color;
    std::vector<sPoint> points;
};

class RecordingPainter : public IZoomedPainter {
public:
    std::vector<PainterCall> calls;

    void DrawRect(const sRect& r, Color c) override { calls.push_back({"rect", c, {r.tl, r.br}}); }
    void DrawLine(const sRect& r, Color c) override { calls.push_back({"line", c, {r.tl, r.br}}); }
    void DrawPointVector(const std::vector<sPoint>& p, const sPoint&, Color c) override
    {
        calls.push_back({"points", c, p});
    }
    void DrawLineVector(const std::vector<sPoint>& p, Color c) override { calls.push_back({"polyline", c, p}); }
};

// Records every signal of a zoomed-widget algorithm as one word each.
struct SignalLog {
    std::vector<std::string> events;
    std::vector<sPoint> imageSizes;

    void attach(ZoomedWidgetAlgorithm& alg)
    {
        alg.changed.connect([this] { events.push_back("changed"); });
        alg.redrawRequested.connect([this] { events.push_back("redraw"); });
        alg.imageChanged.connect([this](const cImage& image) {
            events.push_back("image");
            imageSizes.push_back(image.GetSize());
        });
        alg.actionChanged.connect([this](int a) { events.push_back("action " + std::to_string(a)); });
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};
