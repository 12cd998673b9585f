#pragma once
// The interaction algorithm with which the user marks a toad's belly: cut the
// animal out of the photograph, then lay a turned rectangle over the belly.
// Every rectangle set is written to the region model, which renders the
// straightened belly image; Undo steps back through the rectangles of earlier
// presses.

#include <memory>
#include <vector>

#include "TurnedRect.h"
#include "ZoomedWidgetAlgorithm.h"

class RectRegionExtractor;
class SpeciesAlgorithm;

class RectRegionZoomedWidgetAlgorithm : public ZoomedWidgetAlgorithm {
public:
    enum Action { CutAnimal = 0, SetRectangle = 1 };

    // Throws std::invalid_argument for a null species algorithm.
    explicit RectRegionZoomedWidgetAlgorithm(std::shared_ptr<SpeciesAlgorithm> species);
    ~RectRegionZoomedWidgetAlgorithm() override;

    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;
    void setInitialImage(const std::string& file) override;
    void setInitialImage(const cImage& image) override;
    void Reload() override;
    void Undo() override;
    const cImage* getStomImage() override;
    const cImage* getImage() override;
    std::vector<std::string> getActions() const override;
    PatternMeta getPatternMeta() override;

    const TurnedRect& getRect() const { return LiveRect; }
    std::size_t getUndoDepth() const { return UndoStack.size(); }

protected:
    // r relative to the working image; (0, 0)-(1, 1) keeps the whole image.
    void cropImage(sRect r);
    void writeRectToExtractor(const TurnedRect& rect);

private:
    // The live rectangle := the committed one with the current drag applied.
    void applyDrag(const sPoint& point);
    void render();

    std::unique_ptr<cImage> UntouchedImage;
    std::unique_ptr<cImage> WorkingImage;
    TurnedRect LiveRect;
    TurnedRect CommittedRect;
    std::unique_ptr<RectRegionExtractor> Region;
    std::shared_ptr<SpeciesAlgorithm> Species;
    std::vector<TurnedRect> UndoStack;
    sPoint PressPoint;
    sPoint DragPoint;
    sPoint PointerPoint;
    bool ButtonDown = false;
};
