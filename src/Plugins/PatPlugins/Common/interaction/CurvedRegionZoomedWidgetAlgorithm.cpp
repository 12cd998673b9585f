/*
 * Drives the bent-animal marking from mouse gestures. A press stores its point and, for some
 * actions, acts at once; the release then acts according to the current action. Cutting crops the
 * working image, builds a new region model on it, estimates the outline, renders the pattern and
 * moves on to "Move points". The later actions edit that region and render again. Photo keeps the
 * first image so that Reload can start over, and every step that changes the model emits changed,
 * while a new picture is announced through imageChanged.
 */
#include "CurvedRegionZoomedWidgetAlgorithm.h"

#include <algorithm>
#include <stdexcept>

#include "CurvedRegionExtractor.h"
#include "DrawInterfaces.h"
#include "Image.h"
#include "SpeciesAlgorithm.h"
#include "json_geometry.h"

namespace {

// A drag shorter than this (relative units of the working image) is a click,
// not a cut.
const float MinimumCutLength = 0.05f;

}  // namespace

const char* const CurvedRegionZoomedWidgetAlgorithm::NoOutlineText =
    "No outline of the animal was found in the cut-out part. Mark it by hand: cut the animal out again with a "
    "box closer around its body.";
const char* const CurvedRegionZoomedWidgetAlgorithm::MissedCutText =
    "The cut did not cross the outline. Draw the line across the body, from one side of the outline to the "
    "other.";

// A species is required: render and OnLUp use it without checking for null.
CurvedRegionZoomedWidgetAlgorithm::CurvedRegionZoomedWidgetAlgorithm(std::shared_ptr<SpeciesAlgorithm> species)
    : Species(std::move(species))
{
    if (!Species)
        throw std::invalid_argument("CurvedRegionZoomedWidgetAlgorithm: no species algorithm.");
}

// The region is released first, before the species and the working image it was built from.
CurvedRegionZoomedWidgetAlgorithm::~CurvedRegionZoomedWidgetAlgorithm()
{
    Region.reset();
    Species.reset();
    WorkingImage.reset();
    Photo.reset();
}

void CurvedRegionZoomedWidgetAlgorithm::setInitialImage(const std::string& file)
{
    const cImage image(file);
    setInitialImage(image);
}

// Both copies are made before either member is assigned, so a failing copy leaves the old images
// in place.
void CurvedRegionZoomedWidgetAlgorithm::setInitialImage(const cImage& image)
{
    auto photo = std::make_unique<cImage>(image);
    auto working = std::make_unique<cImage>(image);
    Photo = std::move(photo);
    WorkingImage = std::move(working);
    imageChanged(*WorkingImage);
    setCurrentAction(CutAnimal);
}

// Announces "Cut animal" first, then puts back a fresh copy of the photo, drops the region and the
// crop, and shows the restored image.
void CurvedRegionZoomedWidgetAlgorithm::Reload()
{
    actionChanged(CutAnimal);
    if (Photo)
        WorkingImage = std::make_unique<cImage>(*Photo);
    Region.reset();
    resetCropRect();
    if (WorkingImage)
        imageChanged(*WorkingImage);
    changed();
}

// Requires a region; every caller checks for one first.
void CurvedRegionZoomedWidgetAlgorithm::render()
{
    Region->RenderPattern(Species->getPatternSize());
}

void CurvedRegionZoomedWidgetAlgorithm::Undo()
{
    if (!Region)
        return;
    Region->Undo();
    render();
    changed();
}

void CurvedRegionZoomedWidgetAlgorithm::MakeOrthogonal()
{
    if (!Region)
        return;
    Region->makeOrthogonalRibs();
    render();
    changed();
}

// Every press starts a drag and clears the picked point, even without a region, so a later "Cut
// animal" release has its start point.
void CurvedRegionZoomedWidgetAlgorithm::OnLDown(const sPoint& point, bool shift, bool ctrl)
{
    PressPoint = point;
    Dragging = true;
    PointPicked = false;
    if (!Region)
        return;
    // Ctrl adds a rib right at the press and ends the drag, so no drag line is drawn and the
    // release returns early.
    if (ctrl) {
        Region->addRib(PressPoint);
        Dragging = false;
    } else if (getCurrentAction() == MovePoints) {
        // An outline without a usable rib offers no point: the release then
        // moves nothing.
        if (Region->getNextConturePointToWithIterator(point, !shift)) {
            // The press point snaps to the nearest contour point on the side chosen by shift, and
            // the release moves that point.
            PressPoint = Region->GetNextConturePointTo(point, !shift);
            PointPicked = true;
        }
    }
    changed();
}

// Only moves with the button held notify listeners; hovering just updates the point for the next
// release.
void CurvedRegionZoomedWidgetAlgorithm::OnMove(const sPoint& point, bool down)
{
    CurrentPoint = point;
    if (down)
        changed();
}

void CurvedRegionZoomedWidgetAlgorithm::OnLUp(const sPoint& point, bool, bool ctrl)
{
    CurrentPoint = point;
    Dragging = false;
    if (ctrl)
        return;  // handled at the press
    const sPoint size = Species->getPatternSize();
    const int action = getCurrentAction();
    if (action == CutAnimal) {
        // Kept to detect whether a failing cut had already replaced the region before it threw.
        const CurvedRegionExtractor* before = Region.get();
        try {
            // A result of -1 means the drag was too short or cropped to nothing: nothing changed,
            // so no signal is sent.
            if (actionCropImage(PressPoint, CurrentPoint) == -1)
                return;
            // Nothing to straighten: the cut image is shown (the handler
            // below signals it), the user stays in "Cut animal" and learns
            // why no pattern follows.
            if (!hasOutline())
                throw std::runtime_error(NoOutlineText);
            Region->RenderPattern(size);
            actionChanged(MovePoints);
        } catch (...) {
            // The old region is gone: whoever still points into it (the
            // belly-image preview) must look again.
            if (Region.get() != before)
                changed();
            rethrowCutFailure();
        }
        changed();
        return;
    }
    // Every action other than cutting works on an existing region.
    if (!Region)
        return;
    int next = action;
    switch (action) {
    case CutHead:
    case CutTail: {
        const sLine cut = BuildLine(PressPoint, CurrentPoint);
        if (!(action == CutHead ? Region->CutHead(cut) : Region->CutTail(cut))) {
            // The region model refused the line: nothing changed, so the
            // same action stays for the next try.
            changed();
            throw std::runtime_error(MissedCutText);
        }
        // A successful head cut leads on to the tail cut, and a successful tail cut leads on to
        // "Move points".
        next = action == CutHead ? CutTail : MovePoints;
        break;
    }
    case AddRib:
        Region->addRib(CurrentPoint);
        next = MovePoints;
        break;
    case MovePoints:
        // With no contour point found at the press, the release changes nothing and sends no
        // signal.
        if (!PointPicked)
            return;
        Region->MoveConturePoint(PressPoint, CurrentPoint);
        break;
    default:
        break;
    }
    // Each successful edit renders the pattern again before listeners are told.
    Region->RenderPattern(size);
    if (next != action)
        actionChanged(next);
    changed();
}

// Drag length is measured in relative units. For example, a press at (0.5,0.5) and a release at
// (0.53,0.5) are 0.03 apart, below MinimumCutLength, so -1 is returned and nothing changes.
int CurvedRegionZoomedWidgetAlgorithm::actionCropImage(const sPoint& press, const sPoint& release)
{
    if (!WorkingImage || PointPointDistance(press, release) < MinimumCutLength)
        return -1;
    const sRect rect = ClampedToPicture(sRect(press, release));
    // A rectangle with no width or no height after clamping cannot be cut.
    if (!(rect.br.x > rect.tl.x && rect.br.y > rect.tl.y))
        return -1;
    cutImage(rect);
    // Region here is the model that cutImage just built on the cut image.
    Region->estimateContour();
    return 1;
}

// Either both the image and the region are replaced, or neither is; updateCropRect and
// imageChanged follow only once both are in place.
void CurvedRegionZoomedWidgetAlgorithm::cutImage(sRect rect)
{
    // Built aside first, so a failing species scaling keeps the old state.
    auto working = std::make_unique<cImage>(*WorkingImage, rect);
    auto region = std::make_unique<CurvedRegionExtractor>(*working, Species);
    WorkingImage = std::move(working);
    Region = std::move(region);
    updateCropRect(rect);
    imageChanged(*WorkingImage);
}

// The outline is drawn always; the drag shape only while the button is held. It is a rectangle
// when cutting and a line for moving points and for the head and tail cuts. "Add rib" shows no
// drag shape.
void CurvedRegionZoomedWidgetAlgorithm::Draw(IZoomedPainter& painter)
{
    if (Region)
        Region->DrawZoomedConture(painter);
    if (!Dragging)
        return;
    const sRect drag(PressPoint, CurrentPoint);
    switch (getCurrentAction()) {
    case CutAnimal:
        painter.DrawRect(drag, IZoomedPainter::White);
        break;
    case MovePoints:
    case CutHead:
    case CutTail:
        painter.DrawLine(drag, IZoomedPainter::White);
        break;
    default:
        break;
    }
}

// Uses the shorter side. For example, 3 left points and 1 right point give min 1, which means no
// outline.
bool CurvedRegionZoomedWidgetAlgorithm::hasOutline() const
{
    return Region && std::min(Region->getLTPoints().size(), Region->getRTPoints().size()) >= 2;
}

// A width of zero or less marks a belly image that has not been rendered yet.
const cImage* CurvedRegionZoomedWidgetAlgorithm::getStomImage()
{
    // An outline of fewer than two ribs encloses nothing: its rendering is
    // plain black and would make a pattern that matches nothing. A region
    // whose outline was never rendered has no belly image yet either.
    if (!hasOutline() || Region->getStomImage().GetSize().x <= 0)
        return nullptr;
    return &Region->getStomImage();
}

const cImage* CurvedRegionZoomedWidgetAlgorithm::getImage()
{
    return Region ? &Region->getSourceImage() : nullptr;
}

// The order matches the Action values 0 to 4, so a position in this list is the action's value.
std::vector<std::string> CurvedRegionZoomedWidgetAlgorithm::getActions() const
{
    return {"Cut animal", "Move points", "Cut head", "Cut tail", "Add rib"};
}

ZoomedWidgetAlgorithm::ExtraFunctionMap CurvedRegionZoomedWidgetAlgorithm::getExtraFunctions()
{
    ExtraFunctionMap functions;
    // The function captures this, so it must not be called after the algorithm is destroyed.
    functions["Make Orthogonal"] = [this] { MakeOrthogonal(); };
    return functions;
}

std::string CurvedRegionZoomedWidgetAlgorithm::getExtraText()
{
    return "Shift+Click: Move Contour point on other side of spine\n"
           "Ctrl+Click: Add a rib at mouse position.";
}

std::vector<sPoint> CurvedRegionZoomedWidgetAlgorithm::getLeftConture() const
{
    return Region ? Region->getLeftConture() : std::vector<sPoint>();
}

std::vector<sPoint> CurvedRegionZoomedWidgetAlgorithm::getRightConture() const
{
    return Region ? Region->getRightConture() : std::vector<sPoint>();
}

// The i-th left and right points form one rib; points beyond the shorter side are dropped. For
// example, 4 left and 3 right points give 3 ribs.
ZoomedWidgetAlgorithm::PatternMeta CurvedRegionZoomedWidgetAlgorithm::getPatternMeta()
{
    PatternMeta meta = ZoomedWidgetAlgorithm::getPatternMeta();
    const std::vector<sPoint> left = getLeftConture();
    const std::vector<sPoint> right = getRightConture();
    nlohmann::json ribs = nlohmann::json::array();
    for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        ribs.push_back({{"left", left[i]}, {"right", right[i]}});
    meta["contour"] = nlohmann::toJsonString(ribs);
    return meta;
}
