#pragma once
// Colour-to-binary thresholding of a straightened belly image. Every method
// takes an 8-bit three-channel matrix in red, green, blue order (as
// cImageToCV makes it) and returns a new one-channel 8-bit mask of the same
// size: kMeansOnHSV writes 0 and 1, the others 0 and 255.

#include <opencv2/core/mat.hpp>

namespace thresholding {

// Set where the largest channel of a pixel exceeds the largest channel mean.
cv::Mat BasedOnMaximumOfAverage(const cv::Mat& image);
// Set where the contrast-stretched Cb channel lies in its lower half.
cv::Mat BasedOnHalfOfAdjustedCb(const cv::Mat& image);
// Otsu on the red channel, then opening and closing with a 3 x 3 ellipse.
cv::Mat OtsuOnRedChannel(const cv::Mat& image);
// Otsu on grey, then closing and opening with a 4 x 4 ellipse.
cv::Mat OtsuOnGrayscale(const cv::Mat& image);
// Two k-means clusters over HSV scaled by the deviations; 1 marks the brighter.
cv::Mat kMeansOnHSV(const cv::Mat& image);

}  // namespace thresholding
