#pragma once
// What the belly patterns of both toads share: 200 x 140 pixels (50 x 35
// comparison cells), made from a straightened belly image of exactly that
// size, compared on a grid of parts scaled about their centres. Each species
// class adds its thresholding and its parameter values.

#include <opencv2/core/mat.hpp>

#include "CompareParameters.h"
#include "StomachPattern.h"

class cPixelCore;

// The values a toad's comparison parameters and its parameter text are made of.
struct ToadCompareValues {
    int NumPartsX;
    int NumPartsY;
    int PartStepX;
    int PartStepY;
    int TransX;
    int TransY;
    float Scale;
    float ScaleStep;
    float Rotation;
};

// Every field zero but the given values, one step of translation, vertical
// scaling about each part's centre. Its ParameterString is the species'
// parameter text.
CompareParameters ToadCompareParameters(const ToadCompareValues& v);

class cToadPattern : public cContinousPattern {
public:
    static sPoint GetToadPatternSize();

protected:
    // Sized, without pattern bytes until loaded or copied into.
    cToadPattern();
    cToadPattern(const cToadPattern& other);
    // Throws file_not_found when the file cannot be loaded.
    explicit cToadPattern(const char* file);

    // Sized with memory; throws std::runtime_error with the German size text
    // when the image is not exactly the pattern size.
    void prepareFromImage(const cPixelCore& image);
    // Pattern bytes 1 where the mask is set, then the comparison data.
    void finishFromMask(const cv::Mat& mask);
};
