#pragma once
// The newt's belly pattern: 80 x 320 pixels (20 x 80 comparison cells), made
// from the straightened belly image by thresholding at the largest channel
// mean, compared on ten overlapping bands down the belly.

#include <memory>
#include <string>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cPixelCore;

class cKMPattern : public cContinousPattern {
public:
    // Sized, but without pattern bytes until loaded or copied into.
    cKMPattern();
    // From a straightened belly image of exactly the pattern size; throws
    // std::runtime_error "Wrong image size!" otherwise.
    explicit cKMPattern(const cPixelCore& image);
    cKMPattern(const cKMPattern& other);
    // Loads a pattern file; throws file_not_found when it cannot be loaded.
    explicit cKMPattern(const char* file);
    ~cKMPattern() override;

    static std::unique_ptr<cKMPattern> createFromImage(const cPixelCore& image);
    void fillDataFromImage(const cPixelCore& image);

    CompareParameters GetCompareParameters() const override;
    // The comparison parameters as text; the host checks it against its
    // module setting "ParamString".
    virtual std::string GetParameterString();

    static sPoint GetKMPatternSize();

private:
    void initEmpty();
};
