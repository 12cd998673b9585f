/*
 * Follows an outline algorithm and paints the areas the comparison shall skip. Each change of the
 * followed algorithm calls Refresh, which copies its belly image. Mouse presses and drags draw
 * strokes into Mask through modifyIgnored: 0 means ignored and 255 means compared.
 * emitImageChanged writes Mask into the copy's alpha plane and then fires imageChanged and
 * changed. Mask is only rebuilt, all 255, when the belly image's size differs from it, so the
 * paint survives re-renderings of the same size. getPattern turns the current copy into a pattern
 * through the factory.
 */
#include "IgnoreAreaStomImageAlgorithm.h"

#include <algorithm>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "Image.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"

namespace {

// Mouse points are not clamped to the picture; far-off ones are cut to a
// range whose conversion to int is defined. The line is clipped anyway.
int toPixel(float extent, float relative)
{
    // 2^20 is far inside int's range. For example, width 80 at relative 0.5 gives pixel 40, and
    // relative 1e9 is cut to 1048576.
    const float limit = 1048576.0f;
    return static_cast<int>(std::clamp(extent * relative, -limit, limit));
}

}  // namespace

IgnoreAreaStomImageAlgorithm::IgnoreAreaStomImageAlgorithm(std::shared_ptr<ZoomedWidgetAlgorithm> zoomed,
                                                           PatternFactoryFunction factory)
    : ZoomedAlgorithm(std::move(zoomed)), PatternFactory(std::move(factory))
{
    if (!ZoomedAlgorithm)
        throw std::invalid_argument("IgnoreAreaStomImageAlgorithm: no algorithm to follow.");
    // The lambda captures this, so the connection must end before the object does.
    FollowConnection = ZoomedAlgorithm->changed.connect([this] { Refresh(); });
}

IgnoreAreaStomImageAlgorithm::~IgnoreAreaStomImageAlgorithm()
{
    // Disconnecting at the start of the destructor keeps a change of the followed algorithm from
    // calling Refresh while members are being destroyed.
    FollowConnection.disconnect();
}

void IgnoreAreaStomImageAlgorithm::OnLDown(const sPoint& point, bool shift, bool)
{
    PaintValue = shift ? 255 : 0;
    // The stroke starts and ends at the press point, so a click paints one round dot.
    LastPoint = point;
    modifyIgnored(point, PaintValue);
}

void IgnoreAreaStomImageAlgorithm::OnMove(const sPoint& point, bool down)
{
    if (down)
        modifyIgnored(point, PaintValue);
}

void IgnoreAreaStomImageAlgorithm::OnLUp(const sPoint&, bool, bool) {}

void IgnoreAreaStomImageAlgorithm::Draw(IZoomedPainter&) {}

const cImage* IgnoreAreaStomImageAlgorithm::getStomImage() const
{
    return StomImage.get();
}

std::unique_ptr<cContinousPattern> IgnoreAreaStomImageAlgorithm::getPattern() const
{
    return makePattern(PatternFactory, StomImage.get(), *ZoomedAlgorithm);
}

void IgnoreAreaStomImageAlgorithm::Refresh()
{
    const cImage* rendered = ZoomedAlgorithm->getStomImage();
    if (!rendered)
        return;  // the last copy stays
    StomImage.reset(new cImage(*rendered));
    emitImageChanged();
}

void IgnoreAreaStomImageAlgorithm::modifyIgnored(const sPoint& p, unsigned char value)
{
    // Before the first belly image the mask is empty. Then only LastPoint moves, and
    // emitImageChanged returns without a signal.
    if (!Mask.empty()) {
        const float w = static_cast<float>(Mask.cols);
        const float h = static_cast<float>(Mask.rows);
        const cv::Point from(toPixel(w, LastPoint.x), toPixel(h, LastPoint.y));
        const cv::Point to(toPixel(w, p.x), toPixel(h, p.y));
        // Restoring uses the wider stroke, so a Shift stroke drawn along an ignoring one also
        // clears that stroke's edges.
        const int thickness = value == 255 ? RestoreThickness : IgnoreThickness;
        cv::line(Mask, from, to, cv::Scalar(value), thickness, cv::LINE_8);
    }
    LastPoint = p;
    // Every stroke is copied into the alpha plane and signalled at once.
    emitImageChanged();
}

void IgnoreAreaStomImageAlgorithm::emitImageChanged()
{
    if (!StomImage)
        return;
    const sPoint size = StomImage->GetSize();
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    // A size change discards the paint, because old mask pixels would no longer match the belly
    // image.
    if (Mask.rows != h || Mask.cols != w)
        Mask = cv::Mat(h, w, CV_8UC1, cv::Scalar(255));  // a new size: nothing ignored yet
    else
        copyAlpha();
    imageChanged(*StomImage);
    changed();
}

void IgnoreAreaStomImageAlgorithm::copyAlpha()
{
    if (!StomImage)
        return;
    cImage::AlphaImage& alpha = StomImage->GetAlphaImage();
    // Copying stops at the smaller of mask and alpha plane, so neither is read or written past its
    // end.
    const int w = std::min(Mask.cols, static_cast<int>(alpha.width()));
    const int h = std::min(Mask.rows, static_cast<int>(alpha.height()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha(x, y) = Mask.at<unsigned char>(y, x);
}
