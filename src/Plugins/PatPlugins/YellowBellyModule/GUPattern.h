#pragma once
// The yellow-bellied toad's belly pattern: the belly image's colours split
// into two clusters in HSV, the brighter one set; compared on overlapping
// parts with wide shifts and fine vertical scale steps.

#include <memory>
#include <string>

#include "ToadPattern.h"

class cGUPattern : public cToadPattern {
public:
    cGUPattern();
    // From a belly image of exactly 200 x 140 pixels. The clustering starts
    // from random centres (OpenCV's generator of the calling thread).
    explicit cGUPattern(const cPixelCore& image);
    cGUPattern(const cGUPattern& other);
    explicit cGUPattern(const char* file);
    ~cGUPattern() override;

    static std::unique_ptr<cGUPattern> createFromImage(const cPixelCore& image);
    static sPoint GetGUPatternSize();
    void fillDataFromImage(const cPixelCore& image);

    CompareParameters GetCompareParameters() const override;
    static std::string GetParameterString();
};
