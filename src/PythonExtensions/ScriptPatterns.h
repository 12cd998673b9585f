#pragma once
// Two salamander-shaped patterns (80 x 320) that no plugin uses: scripts try
// other thresholdings and comparison parameters on the salamander's belly
// images with them. MSaPattern thresholds the grey image by Otsu's method,
// SSaPattern clusters the colours in HSV by k-means. A pattern file carries
// no class, so either loads what the other (or SAPattern) saved.

#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cImage;
class cPixelCore;

// What both share: the size, the comparison of three bands with wide
// vertical shifts and scales, and the steps that make a pattern.
class ThreeBandSalamanderPattern : public cContinousPattern {
public:
    CompareParameters GetCompareParameters() const override;
    static sPoint GetPatternSize();

protected:
    // Sized, without pattern bytes until loaded or copied into.
    ThreeBandSalamanderPattern();
    ThreeBandSalamanderPattern(const ThreeBandSalamanderPattern& other);
    // Throws file_not_found when the file cannot be loaded.
    explicit ThreeBandSalamanderPattern(const char* file);
    // From a belly image of exactly the pattern size ("Wrong image size!"
    // otherwise), thresholded by the given method.
    ThreeBandSalamanderPattern(const cPixelCore& image, cv::Mat (*threshold)(const cv::Mat&));

    void fillFromImage(const cPixelCore& image, cv::Mat (*threshold)(const cv::Mat&));
};

class MSaPattern : public ThreeBandSalamanderPattern {
public:
    MSaPattern();
    explicit MSaPattern(const cPixelCore& image);
    MSaPattern(const MSaPattern& other);
    explicit MSaPattern(const char* file);
    ~MSaPattern() override;

    static std::unique_ptr<MSaPattern> createFromImage(const cPixelCore& image);
    void fillDataFromImage(const cPixelCore& image);
    static std::string GetParameterString();
    static sPoint GetMSaPatternSize();
};

class SSaPattern : public ThreeBandSalamanderPattern {
public:
    SSaPattern();
    // The clustering starts from random centres.
    explicit SSaPattern(const cImage& image);
    SSaPattern(const SSaPattern& other);
    explicit SSaPattern(const char* file);
    ~SSaPattern() override;

    static std::unique_ptr<SSaPattern> createFromImage(const cImage& image);
    void fillDataFromImage(const cImage& image);
    static std::string GetParameterString();
    static sPoint GetSSaPatternSize();
};
