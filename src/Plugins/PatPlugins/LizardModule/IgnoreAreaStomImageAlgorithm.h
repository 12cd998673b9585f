#pragma once
// The belly-image algorithm of the lizard's marking dialog: it follows the
// outline algorithm, lets the user paint on the straightened belly image the
// areas the comparison shall leave out (Shift paints them back in), keeps
// the paint in a mask of the belly image's size and hands the belly image on
// with that mask as its alpha plane (transparent = ignored).

#include <memory>

#include <boost/signals2/connection.hpp>
#include <opencv2/core.hpp>

#include "StomImageAlgorithm.h"

class cImage;

class IgnoreAreaStomImageAlgorithm : public StomImageAlgorithm {
public:
    // Stroke widths in belly-image pixels; restoring is wider so that a
    // stroke along an ignoring one removes it whole.
    static const int IgnoreThickness = 11;
    static const int RestoreThickness = 13;

    IgnoreAreaStomImageAlgorithm(std::shared_ptr<ZoomedWidgetAlgorithm> zoomed, PatternFactoryFunction factory);
    ~IgnoreAreaStomImageAlgorithm() override;

    // A press paints a dot (ignored, or compared again with Shift); a drag
    // with the button down paints a stroke.
    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;

    const cImage* getStomImage() const override;
    // Null before the outline gave a belly image; the factory's errors pass.
    std::unique_ptr<cContinousPattern> getPattern() const override;

    // Takes over the followed algorithm's belly image, keeping the paint.
    void Refresh();
    // A stroke from the last point to p (relative to the belly image).
    void modifyIgnored(const sPoint& p, unsigned char value);
    void emitImageChanged();
    // The belly image's alpha plane := the mask.
    void copyAlpha();

    // 255 compared, 0 ignored; one byte per belly-image pixel, or empty.
    const cv::Mat& getMask() const { return Mask; }

private:
    unsigned char PaintValue = 0;
    sPoint LastPoint;
    std::unique_ptr<cImage> StomImage;
    cv::Mat Mask;
    std::shared_ptr<ZoomedWidgetAlgorithm> ZoomedAlgorithm;
    PatternFactoryFunction PatternFactory;
    // Ends the subscription when this object goes first.
    boost::signals2::scoped_connection FollowConnection;
};
