#pragma once
// Functions on OpenCV matrices: hole filling of binary masks, normalisation,
// histograms, a percentile contrast stretch, row and column means.

#include <vector>

#include <opencv2/core.hpp>

namespace cvimage {

// Copy of a one-channel 8-bit mask with every region that touches the border
// flooded with 255 (4-connected).
void keepHoles(const cv::Mat& src, cv::Mat& dst);
// Enclosed regions of a 0/255 mask become 255.
void fillHoles(const cv::Mat& src, cv::Mat& dst);
// A 32-bit float matrix stretched to 0..1 and converted to depth (-1 keeps it).
cv::Mat normalized(const cv::Mat& m, int depth = -1);
// Histogram of channel 0 where mask is non-zero (everywhere for an empty
// mask). The upper bound of the range is the type's largest value and is
// itself counted in no bin.
std::vector<int> calcHistogram(const cv::Mat& m, const cv::Mat& mask = cv::Mat());
// Contrast stretch of a one-channel matrix cutting off frac of the pixels at
// each end.
void imadjust(const cv::Mat& src, cv::Mat& dst, const cv::Mat& mask = cv::Mat(), float frac = 0.01f);
std::vector<float> getRowAverage(const cv::Mat& m);
std::vector<float> getColAverage(const cv::Mat& m);

}  // namespace cvimage
