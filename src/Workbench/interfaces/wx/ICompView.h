#pragma once
// The compare view as plugins see it. The pointers it hands out stay owned by
// the view and are valid until it releases its current picture.

#include <string>

#include "cView.h"

class cImage;
class cStomachPattern;

class BP_VISIBLE ICompView : public cView {
public:
    using cView::cView;
    virtual ~ICompView() {}

    virtual void SearchMostSimiliar() = 0;
    virtual cStomachPattern* GetCurrentPattern() const = 0;
    virtual cImage* GetCurrentStomImage() const = 0;
    virtual std::string GetCurrentFileName() const = 0;
    virtual void LoadPicture(const std::string& file) = 0;
};
