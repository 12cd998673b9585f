/*
 * Drives a rectangular marking. A cut crops the working image and builds a rectangle region model;
 * after that, "Set rect" drags a turned rectangle over it. LiveRect follows the current drag and
 * CommittedRect holds the rectangle from the last release. Every press pushes the committed
 * rectangle onto UndoStack. Each committed rectangle is written into the region model as contour
 * points and the pattern is rendered again. UntouchedImage keeps the first image for Reload.
 */
#include "RectRegionZoomedWidgetAlgorithm.h"

#include <stdexcept>

#include "DrawInterfaces.h"
#include "Image.h"
#include "RectRegionExtractor.h"
#include "SpeciesAlgorithm.h"
#include "json_geometry.h"

namespace {

// Exact comparison: only precisely (0,0)-(1,1) counts as the whole picture, and that means no
// crop.
bool isWholeImage(const sRect& r)
{
    return r.tl.x == 0.0f && r.tl.y == 0.0f && r.br.x == 1.0f && r.br.y == 1.0f;
}

}  // namespace

RectRegionZoomedWidgetAlgorithm::RectRegionZoomedWidgetAlgorithm(std::shared_ptr<SpeciesAlgorithm> species)
    : Species(std::move(species))
{
    if (!Species)
        throw std::invalid_argument("RectRegionZoomedWidgetAlgorithm: no species algorithm.");
}

RectRegionZoomedWidgetAlgorithm::~RectRegionZoomedWidgetAlgorithm() = default;

void RectRegionZoomedWidgetAlgorithm::setInitialImage(const std::string& file)
{
    const cImage image(file);
    setInitialImage(image);
}

void RectRegionZoomedWidgetAlgorithm::setInitialImage(const cImage& image)
{
    UntouchedImage = std::make_unique<cImage>(image);
    WorkingImage = std::make_unique<cImage>(image);
    imageChanged(*WorkingImage);
    // The whole-image crop builds the region model on the image without cutting it and without a
    // second imageChanged.
    cropImage(sRect(sPoint(0.0f, 0.0f), sPoint(1.0f, 1.0f)));
    changed();
}

void RectRegionZoomedWidgetAlgorithm::render()
{
    Region->RenderPattern(Species->getPatternSize());
}

void RectRegionZoomedWidgetAlgorithm::cropImage(sRect r)
{
    if (!WorkingImage)
        return;
    // The region is built on the working image before it is replaced, so in the cut case it sees
    // the uncut picture together with the clamped rectangle.
    auto region = std::make_unique<RectRegionExtractor>(*WorkingImage);
    if (!isWholeImage(r)) {
        // The crop rectangle says where the cut ended: the outline is drawn
        // back through it.
        r = ClampedToPicture(r);
        region->SetImageRect(r.tl, r.br);
        WorkingImage = std::make_unique<cImage>(*WorkingImage, r);
        Region = std::move(region);
        updateCropRect(r);
        imageChanged(*WorkingImage);
    } else {
        Region = std::move(region);
    }
    // Both rectangles take the size of the image now being worked on, whether or not it was cut.
    LiveRect.setImgSize(WorkingImage->GetSize());
    CommittedRect.setImgSize(WorkingImage->GetSize());
    render();
}

void RectRegionZoomedWidgetAlgorithm::writeRectToExtractor(const TurnedRect& rect)
{
    Region->SetConturePoints(rect.getConturePoints());
    render();
}

// Each move starts again from the committed rectangle, so a drag never builds on its own earlier
// moves. When HandleMouse returns false, a new rectangle from the press to the pointer replaces
// the old one.
void RectRegionZoomedWidgetAlgorithm::applyDrag(const sPoint& point)
{
    LiveRect = CommittedRect;
    if (!LiveRect.HandleMouse(PressPoint, point))
        LiveRect.SetRect(sRect(PressPoint, point));
}

// With a region present, every press saves the committed rectangle for Undo, whatever the current
// action.
void RectRegionZoomedWidgetAlgorithm::OnLDown(const sPoint& point, bool, bool)
{
    ButtonDown = true;
    PressPoint = point;
    if (!Region)
        return;
    LiveRect = CommittedRect;
    UndoStack.push_back(LiveRect);
}

// Moves request only a repaint of this widget; the model changes only at the release.
void RectRegionZoomedWidgetAlgorithm::OnMove(const sPoint& point, bool down)
{
    PointerPoint = point;
    if (down) {
        DragPoint = point;
        if (getCurrentAction() == SetRectangle)
            applyDrag(point);
    }
    redrawRequested();
}

void RectRegionZoomedWidgetAlgorithm::OnLUp(const sPoint& point, bool, bool)
{
    ButtonDown = false;
    DragPoint = point;
    switch (getCurrentAction()) {
    case CutAnimal: {
        if (!WorkingImage)
            return;
        const RectRegionExtractor* before = Region.get();
        try {
            // Throws from cropImage go through rethrowCutFailure, so the switch to "Set rect"
            // below happens only after a crop that succeeded.
            cropImage(sRect(PressPoint, point));
        } catch (...) {
            // Whoever still points into the old region model (the belly
            // image preview) must look again.
            if (Region.get() != before)
                changed();
            rethrowCutFailure();
        }
        actionChanged(SetRectangle);
        changed();
        break;
    }
    case SetRectangle:
        if (!Region)
            return;
        applyDrag(point);
        // The release's rectangle becomes the committed one and is written into the region model.
        CommittedRect = LiveRect;
        writeRectToExtractor(LiveRect);
        changed();
        break;
    default:
        break;
    }
}

// Restores the rectangle saved at the latest press and pops it; an empty stack or a missing region
// leaves everything as it is.
void RectRegionZoomedWidgetAlgorithm::Undo()
{
    if (UndoStack.empty() || !Region)
        return;
    CommittedRect = UndoStack.back();
    // A rectangle saved before a cut lies on the picture as it was then; it
    // keeps its pixels and takes the current picture's size.
    CommittedRect.setImgSize(WorkingImage->GetSize());
    LiveRect = CommittedRect;
    writeRectToExtractor(LiveRect);
    UndoStack.pop_back();
    changed();
}

void RectRegionZoomedWidgetAlgorithm::Reload()
{
    // The region is dropped before listeners hear of "Cut animal".
    Region.reset();
    actionChanged(CutAnimal);
    if (UntouchedImage)
        WorkingImage = std::make_unique<cImage>(*UntouchedImage);
    resetCropRect();
    if (WorkingImage)
        imageChanged(*WorkingImage);
    changed();
}

// The turned rectangle shows throughout "Set rect", drawn against the pointer. The cut rectangle
// shows only while the button is held in "Cut animal".
void RectRegionZoomedWidgetAlgorithm::Draw(IZoomedPainter& painter)
{
    if (getCurrentAction() == SetRectangle)
        TurnedRectPainter(painter).Draw(LiveRect, PointerPoint);
    if (ButtonDown && getCurrentAction() == CutAnimal)
        painter.DrawRect(sRect(PressPoint, DragPoint), IZoomedPainter::White);
}

const cImage* RectRegionZoomedWidgetAlgorithm::getStomImage()
{
    return Region ? &Region->getStomImage() : nullptr;
}

const cImage* RectRegionZoomedWidgetAlgorithm::getImage()
{
    return Region ? &Region->getSourceImage() : nullptr;
}

std::vector<std::string> RectRegionZoomedWidgetAlgorithm::getActions() const
{
    return {"Cut animal", "Set rect"};
}

ZoomedWidgetAlgorithm::PatternMeta RectRegionZoomedWidgetAlgorithm::getPatternMeta()
{
    PatternMeta meta = ZoomedWidgetAlgorithm::getPatternMeta();
    // Two ribs, top edge then bottom edge, in the form of any outline.
    const std::vector<sPoint> corners = LiveRect.getConturePoints();
    nlohmann::json ribs = nlohmann::json::array();
    ribs.push_back({{"left", corners[0]}, {"right", corners[1]}});
    ribs.push_back({{"left", corners[3]}, {"right", corners[2]}});
    meta["contour"] = nlohmann::toJsonString(ribs);
    return meta;
}
