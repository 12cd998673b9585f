/*
 * Shared state and defaults for the marking algorithms: the current action, the crop rectangle of
 * the work image within the photograph, and the metadata written from it. updateCropRect composes
 * nested crops, and getPatternMeta serialises the result. ClampedToPicture and rethrowCutFailure
 * are helpers for subclasses' cutting steps.
 */
#include "ZoomedWidgetAlgorithm.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <vigra/error.hxx>

#include "SpeciesAlgorithm.h"
#include "json_geometry.h"

// The crop starts as the whole photograph.
ZoomedWidgetAlgorithm::ZoomedWidgetAlgorithm() : CurrentCropRect(sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f)) {}

ZoomedWidgetAlgorithm::~ZoomedWidgetAlgorithm()
{
    actionChanged.disconnect_all_slots();
}

int ZoomedWidgetAlgorithm::getCurrentAction() const
{
    return CurrentAction;
}

void ZoomedWidgetAlgorithm::setCurrentAction(int action)
{
    CurrentAction = action;
}

void ZoomedWidgetAlgorithm::rethrowCutFailure()
{
    try {
        // Rethrows the exception being handled, so this is only valid inside a catch block; any
        // other exception type passes on unchanged.
        throw;
    } catch (const vigra::PreconditionViolation&) {
        // Its wording names the library's function, which tells the user
        // nothing; what a cut-out part can fall short of is its size.
        std::throw_with_nested(std::runtime_error(SpeciesAlgorithm::TooSmallText));
    }
}

void ZoomedWidgetAlgorithm::updateCropRect(const sRect& rect)
{
    const sPoint tl = CurrentCropRect.tl;
    const sPoint d = CurrentCropRect.br - CurrentCropRect.tl;
    // Example: crop (0.2, 0.2)-(0.6, 0.8) and rect (0.5, 0)-(1, 0.5) give the new crop (0.4,
    // 0.2)-(0.6, 0.5).
    CurrentCropRect.tl = sPoint(tl.x + d.x * rect.tl.x, tl.y + d.y * rect.tl.y);
    CurrentCropRect.br = sPoint(tl.x + d.x * rect.br.x, tl.y + d.y * rect.br.y);
}

sRect ZoomedWidgetAlgorithm::ClampedToPicture(sRect r)
{
    // Ordering comes before clamping: (0.8, 0.9)-(-0.2, 0.4) becomes (-0.2, 0.4)-(0.8, 0.9), then
    // (0, 0.4)-(0.8, 0.9).
    ReorderRect(r);
    const auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    r.tl = sPoint(clamp01(r.tl.x), clamp01(r.tl.y));
    r.br = sPoint(clamp01(r.br.x), clamp01(r.br.y));
    return r;
}

void ZoomedWidgetAlgorithm::resetCropRect()
{
    CurrentCropRect = sRect(sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f));
}

ZoomedWidgetAlgorithm::ExtraFunctionMap ZoomedWidgetAlgorithm::getExtraFunctions()
{
    return ExtraFunctionMap();
}

std::string ZoomedWidgetAlgorithm::getExtraText()
{
    return std::string();
}

ZoomedWidgetAlgorithm::PatternMeta ZoomedWidgetAlgorithm::getPatternMeta()
{
    PatternMeta meta;
    meta["cropRect"] = nlohmann::toJsonString(CurrentCropRect);
    return meta;
}
