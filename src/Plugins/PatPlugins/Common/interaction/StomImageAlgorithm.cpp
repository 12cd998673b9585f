/*
 * Keeps the belly-image preview in step with a zoomed-widget algorithm and builds patterns from
 * that image. The constructor subscribes to the followed algorithm's change signal. Each change
 * runs Refresh, which copies the followed algorithm's current belly pointer and emits
 * imageChanged. getPattern hands that pointer, the species factory and the followed algorithm to
 * makePattern, which creates the pattern and copies the algorithm's metadata onto it.
 */
#include "StomImageAlgorithm.h"

#include <stdexcept>

#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"

DefaultStomImageAlgorithm::DefaultStomImageAlgorithm(std::shared_ptr<ZoomedWidgetAlgorithm> zoomed,
                                                     PatternFactoryFunction factory)
    : ZoomedAlgorithm(std::move(zoomed)), PatternFactory(std::move(factory))
{
    if (!ZoomedAlgorithm)
        throw std::invalid_argument("DefaultStomImageAlgorithm: no algorithm to follow.");
    // The lambda captures this, so the subscription must not outlive the object; the destructor
    // disconnects it before dropping the factory and the followed algorithm.
    FollowConnection = ZoomedAlgorithm->changed.connect([this] { Refresh(); });
}

DefaultStomImageAlgorithm::~DefaultStomImageAlgorithm()
{
    FollowConnection.disconnect();
    PatternFactory.clear();
    ZoomedAlgorithm.reset();
}

void DefaultStomImageAlgorithm::OnLDown(const sPoint&, bool, bool) {}
void DefaultStomImageAlgorithm::OnMove(const sPoint&, bool) {}
void DefaultStomImageAlgorithm::OnLUp(const sPoint&, bool, bool) {}
void DefaultStomImageAlgorithm::Draw(IZoomedPainter&) {}

void DefaultStomImageAlgorithm::Refresh()
{
    // The pointer is stored even when null, so getStomImage and getPattern then give null while
    // the widget still shows the old picture.
    CurrentStomImage = ZoomedAlgorithm->getStomImage();
    // Without a belly image the widget keeps showing the last one.
    if (CurrentStomImage)
        imageChanged(*CurrentStomImage);
}

const cImage* DefaultStomImageAlgorithm::getStomImage() const
{
    return CurrentStomImage;
}

std::unique_ptr<cContinousPattern> DefaultStomImageAlgorithm::getPattern() const
{
    // ZoomedAlgorithm cannot be null here, because the constructor rejects a null one.
    return makePattern(PatternFactory, CurrentStomImage, *ZoomedAlgorithm);
}

std::unique_ptr<cContinousPattern> StomImageAlgorithm::makePattern(const PatternFactoryFunction& factory,
                                                                   const cImage* image, ZoomedWidgetAlgorithm& zoomed)
{
    if (!image)
        return nullptr;
    std::unique_ptr<cContinousPattern> pattern = factory(*image);
    if (!pattern)
        return nullptr;
    // std::map walks its keys in byte order.
    for (const auto& entry : zoomed.getPatternMeta())
        pattern->SetMetaString(entry.first, entry.second);
    return pattern;
}
