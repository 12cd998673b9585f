#pragma once
// The interaction algorithm with which the user marks a bent animal: cut it
// out of the photograph, then move contour points, cut head and tail, add
// ribs and make the ribs orthogonal. The region model does the geometry;
// this class keeps the mouse state and the images and signals the widgets.

#include <memory>

#include "ZoomedWidgetAlgorithm.h"

class CurvedRegionExtractor;
class SpeciesAlgorithm;

class CurvedRegionZoomedWidgetAlgorithm : public ZoomedWidgetAlgorithm {
public:
    enum Action { CutAnimal = 0, MovePoints = 1, CutHead = 2, CutTail = 3, AddRib = 4 };

    // What a release throws for the widget to show: the automatic outline
    // found no body (the action stays "Cut animal"), or a head or tail cut
    // missed the outline (the action stays as it was).
    static const char* const NoOutlineText;
    static const char* const MissedCutText;

    explicit CurvedRegionZoomedWidgetAlgorithm(std::shared_ptr<SpeciesAlgorithm> species);
    ~CurvedRegionZoomedWidgetAlgorithm() override;

    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;
    void setInitialImage(const std::string& file) override;
    void setInitialImage(const cImage& image) override;
    void Reload() override;
    void Undo() override;
    // Null until an outline of at least two ribs has been rendered.
    const cImage* getStomImage() override;
    const cImage* getImage() override;
    std::vector<std::string> getActions() const override;
    ExtraFunctionMap getExtraFunctions() override;
    std::string getExtraText() override;
    PatternMeta getPatternMeta() override;

    virtual void MakeOrthogonal();

    std::vector<sPoint> getLeftConture() const;
    std::vector<sPoint> getRightConture() const;

protected:
    void cutImage(sRect rect);
    // -1 when the drag is too short to mean a cut.
    int actionCropImage(const sPoint& press, const sPoint& release);

private:
    void render();
    // A region whose outline has at least two ribs, so that it encloses an area.
    bool hasOutline() const;

    sPoint PressPoint;
    sPoint CurrentPoint;
    bool Dragging = false;
    // Whether the last press in "Move points" found a contour point to move.
    bool PointPicked = false;
    std::unique_ptr<cImage> Photo;
    std::unique_ptr<cImage> WorkingImage;
    std::shared_ptr<SpeciesAlgorithm> Species;
    std::unique_ptr<CurvedRegionExtractor> Region;
};
