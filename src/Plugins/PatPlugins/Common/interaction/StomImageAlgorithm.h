#pragma once
// The algorithm behind the belly-image preview: it knows the current belly
// image and makes the pattern from it. The default one follows a zoomed-widget
// algorithm and makes the pattern with the species' factory.

#include <memory>

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include "MouseControlledImageAlgorithm.h"

class cContinousPattern;
class ZoomedWidgetAlgorithm;

class StomImageAlgorithm : public MouseControlledImageAlgorithm {
public:
    typedef boost::function<std::unique_ptr<cContinousPattern>(const cImage&)> PatternFactoryFunction;

    // Not owned by the caller; null while there is none.
    virtual const cImage* getStomImage() const = 0;
    // A new pattern the caller owns; null while there is no belly image.
    virtual std::unique_ptr<cContinousPattern> getPattern() const = 0;

protected:
    // The factory's pattern of image with the followed algorithm's metadata
    // set on it; null without an image or when the factory gives none.
    static std::unique_ptr<cContinousPattern> makePattern(const PatternFactoryFunction& factory, const cImage* image,
                                                          ZoomedWidgetAlgorithm& zoomed);
};

class DefaultStomImageAlgorithm : public StomImageAlgorithm {
public:
    DefaultStomImageAlgorithm(std::shared_ptr<ZoomedWidgetAlgorithm> zoomed, PatternFactoryFunction factory);
    ~DefaultStomImageAlgorithm() override;

    // The preview takes no mouse input and draws no marks.
    void OnLDown(const sPoint& point, bool shift, bool ctrl) override;
    void OnMove(const sPoint& point, bool down) override;
    void OnLUp(const sPoint& point, bool shift, bool ctrl) override;
    void Draw(IZoomedPainter& painter) override;

    const cImage* getStomImage() const override;
    // Throws boost::bad_function_call without a factory; the factory's own
    // errors pass through.
    std::unique_ptr<cContinousPattern> getPattern() const override;

    // Takes over the followed algorithm's belly image and shows it.
    void Refresh();

private:
    // Points into the followed algorithm's region model; renewed by Refresh,
    // which runs on every change of that algorithm.
    const cImage* CurrentStomImage = nullptr;
    std::shared_ptr<ZoomedWidgetAlgorithm> ZoomedAlgorithm;
    PatternFactoryFunction PatternFactory;
    // Ends the subscription when this object goes first: the followed
    // algorithm may be shared with others and outlive it.
    boost::signals2::scoped_connection FollowConnection;
};
