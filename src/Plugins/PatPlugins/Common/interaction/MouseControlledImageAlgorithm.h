#pragma once
// Base of every interaction algorithm behind a picture widget: it receives the
// left button in relative picture coordinates, draws its marks over the
// picture and tells its widgets through signals what to bring up to date.

#include <boost/signals2/signal.hpp>

#include "geometry.h"

class cImage;
class IZoomedPainter;

class MouseControlledImageAlgorithm {
public:
    MouseControlledImageAlgorithm() = default;
    MouseControlledImageAlgorithm(const MouseControlledImageAlgorithm&) = delete;
    MouseControlledImageAlgorithm& operator=(const MouseControlledImageAlgorithm&) = delete;
    virtual ~MouseControlledImageAlgorithm();

    // Points are relative to the whole picture and not clamped to 0..1.
    virtual void OnLDown(const sPoint& point, bool shift, bool ctrl) = 0;
    virtual void OnMove(const sPoint& point, bool down) = 0;
    virtual void OnLUp(const sPoint& point, bool shift, bool ctrl) = 0;
    virtual void Draw(IZoomedPainter& painter) = 0;

    // The model changed: everything that shows it must be brought up to date.
    boost::signals2::signal<void()> changed;
    // Only the algorithm's own widget needs repainting.
    boost::signals2::signal<void()> redrawRequested;
    // The widget shows this image from now on; valid only during the call.
    boost::signals2::signal<void(const cImage&)> imageChanged;
};
