#pragma once
// The fire-bellied toad's belly pattern: the red channel of the belly image
// thresholded by Otsu's method, compared in 5 x 5 parts.

#include <memory>
#include <string>

#include "ToadPattern.h"

class cRUPattern : public cToadPattern {
public:
    cRUPattern();
    // From a belly image of exactly 200 x 140 pixels.
    explicit cRUPattern(const cPixelCore& image);
    cRUPattern(const cRUPattern& other);
    explicit cRUPattern(const char* file);
    ~cRUPattern() override;

    static std::unique_ptr<cRUPattern> createFromImage(const cPixelCore& image);
    static sPoint GetRUPatternSize();
    void fillDataFromImage(const cPixelCore& image);

    CompareParameters GetCompareParameters() const override;
    static std::string GetParameterString();
};
