#pragma once
// The interaction algorithm the user drives on the photograph in the marking
// dialog: loading, Reload, Undo, the mouse actions, extra commands, the belly
// image the marking yields, and the crop rectangle of the current work image
// within the photograph.

#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>

#include "MouseControlledImageAlgorithm.h"

class ZoomedWidgetAlgorithm : public MouseControlledImageAlgorithm {
public:
    typedef boost::function<void()> ExtraFunction;
    // Ordered by the untranslated name; the widget numbers its buttons so.
    typedef std::map<std::string, ExtraFunction> ExtraFunctionMap;
    typedef std::map<std::string, std::string> PatternMeta;

    ZoomedWidgetAlgorithm();
    ~ZoomedWidgetAlgorithm() override;

    virtual void setInitialImage(const std::string& file) = 0;
    virtual void setInitialImage(const cImage& image) = 0;
    virtual void Reload() = 0;
    virtual void Undo() = 0;
    // Owned by the algorithm; null while there is none.
    virtual const cImage* getStomImage() = 0;
    virtual const cImage* getImage() = 0;
    virtual int getCurrentAction() const;
    // Stores only: the dialog calls it, so it must not signal back.
    virtual void setCurrentAction(int action);
    // rect is relative to the current crop rectangle; it is composed into it.
    virtual void updateCropRect(const sRect& rect);
    virtual void resetCropRect();
    // Untranslated names; the index is the action number.
    virtual std::vector<std::string> getActions() const = 0;
    virtual ExtraFunctionMap getExtraFunctions();
    virtual std::string getExtraText();
    // Key -> JSON text; the base gives "cropRect".
    virtual PatternMeta getPatternMeta();

    sRect getCurrentCropRect() const { return CurrentCropRect; }

    // The action the algorithm switched to by itself; the receiver selects it
    // and hands it back through setCurrentAction.
    boost::signals2::signal<void(int)> actionChanged;

protected:
    // r with its corners in order and inside the picture (0..1): a drag
    // beyond the picture cuts up to its border.
    static sRect ClampedToPicture(sRect r);
    // For the catch of a cut: rethrows the current exception, except that a
    // precondition of the image library, which a step should have checked
    // itself, becomes the answer to a part too small for the extraction
    // (SpeciesAlgorithm::TooSmallText, the library's error nested in it).
    [[noreturn]] static void rethrowCutFailure();

    int CurrentAction = 0;
    sRect CurrentCropRect;
};
