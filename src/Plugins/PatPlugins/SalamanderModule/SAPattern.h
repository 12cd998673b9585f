#pragma once
// The fire salamander's belly pattern: 80 x 320 pixels (20 x 80 comparison
// cells), set where the belly image is yellow (the lower half of the
// contrast-stretched blue-difference chroma), compared on ten overlapping
// bands down the belly.

#include <memory>
#include <string>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cPixelCore;

class SAPattern : public cContinousPattern {
public:
    // Sized, but without pattern bytes until loaded or copied into.
    SAPattern();
    // From a straightened belly image of exactly the pattern size; throws
    // std::runtime_error "Wrong image size!" otherwise.
    explicit SAPattern(const cPixelCore& image);
    SAPattern(const SAPattern& other);
    // Loads a pattern file; throws file_not_found when it cannot be loaded.
    explicit SAPattern(const char* file);
    ~SAPattern() override;

    static std::unique_ptr<SAPattern> createFromImage(const cPixelCore& image);
    void fillDataFromImage(const cPixelCore& image);

    CompareParameters GetCompareParameters() const override;
    // The comparison constants as text; the host checks it against its
    // module setting "ParamString".
    static std::string GetParameterString();

    static sPoint GetSAPatternSize();

private:
    void initEmpty();
};
