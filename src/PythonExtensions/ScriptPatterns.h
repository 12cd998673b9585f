#pragma once
// Two salamander-shaped patterns (80 x 320) that no plugin uses: scripts try
// other thresholdings and comparison parameters on the salamander's belly
// images with them. MSaPattern thresholds the grey image by Otsu's method,
// SSaPattern clusters the colours in HSV by k-means. A pattern file carries
// no class, so either loads what the other (or SAPattern) saved.

#include <memory>
#include <string>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cImage;
class cPixelCore;

class MSaPattern : public cContinousPattern {
public:
    MSaPattern();
    // From a belly image of exactly 80 x 320; "Wrong image size!" otherwise.
    explicit MSaPattern(const cPixelCore& image);
    MSaPattern(const MSaPattern& other);
    // Throws file_not_found when the file cannot be loaded.
    explicit MSaPattern(const char* file);
    ~MSaPattern() override;

    static std::unique_ptr<MSaPattern> createFromImage(const cPixelCore& image);
    void fillDataFromImage(const cPixelCore& image);
    CompareParameters GetCompareParameters() const override;
    static std::string GetParameterString();
    static sPoint GetMSaPatternSize();
};

class SSaPattern : public cContinousPattern {
public:
    SSaPattern();
    // From a belly image of exactly 80 x 320; "Wrong image size!" otherwise.
    // The clustering starts from random centres.
    explicit SSaPattern(const cImage& image);
    SSaPattern(const SSaPattern& other);
    explicit SSaPattern(const char* file);
    ~SSaPattern() override;

    static std::unique_ptr<SSaPattern> createFromImage(const cImage& image);
    void fillDataFromImage(const cImage& image);
    CompareParameters GetCompareParameters() const override;
    static std::string GetParameterString();
    static sPoint GetSSaPatternSize();
};
