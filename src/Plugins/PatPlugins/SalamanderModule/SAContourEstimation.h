#pragma once
// Automatic outline of a fire salamander's belly on the scaled cut region:
// find the yellow spots, paint them over with the surrounding colour, fit a
// cubic spine through the spots, mark the body by its brightness, weigh the
// sideways brightness changes where an edge is plausible, and fit quartic
// left and right edges through the strongest responses.

#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "ContourEstimation.h"

class SAContourEstimation : public ContourEstimation {
public:
    typedef std::vector<float> RowList;  // one value per row

    // Throws std::runtime_error for an image smaller than 16 x 16.
    ContourPair run(const cImage& image) override;

    cv::Mat getYCrCb(const cImage& image) const;
    cv::Mat findSpots(const cv::Mat& ycrcb) const;
    cv::Mat findSpotMargin(const cv::Mat& spots) const;
    cv::Mat replaceSpotColor(const cv::Mat& ycrcb, const cv::Mat& spots) const;
    // The spine column of every row and the mean row variance of the spots.
    // With fewer than four rows holding spots the spine is the centre column;
    // the variance is NaN when no row holds a spot.
    std::pair<RowList, float> estimateSpinePosition(const cv::Mat& spots) const;
    cv::Mat thresholdBody(const cv::Mat& clean, const cv::Mat& spots) const;
    // A spread (square root of the variance) that is NaN or below one pixel
    // is taken as a sixth of the width.
    cv::Mat allowedEdgePositionsFromSpine(const cv::Mat& mask, const RowList& spine, float meanVariance) const;
    cv::Mat calcEdgePower(const cv::Mat& clean, const cv::Mat& body, const cv::Mat& weights) const;
    std::pair<RowList, RowList> estimateLeftRightContour(const cv::Mat& edge, RowList spine) const;
    ContourPair generateContour(const RowList& left, const RowList& right, const sPoint& size);
};

// out := channel, then every pixel takes the value that the last margin pixel
// of its label has (0 for a label without margin pixel).
void copyColorsFromLabels(const cv::Mat& channel, const cv::Mat& margin, const cv::Mat& labels, cv::Mat& out);

// Per row: mean column and variance of the non-zero pixels; NaN for a row
// without any.
std::pair<std::vector<float>, std::vector<float>> whiteCenterAndVariance(const cv::Mat& mask);
