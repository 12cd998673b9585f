/*
 * Turns an 8-bit RGB belly image into a one-channel mask by one of five independent methods. Each
 * method first checks the input with requireRgb, then thresholds one colour feature. The two Otsu
 * methods share one helper and clean their masks with elliptical morphology. kMeansOnHSV scales
 * HSV samples, splits them into two clusters and relabels them so that 1 marks the brighter
 * cluster; its random starting centres can make repeated calls differ.
 */
#include "thresholding.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "cvimage.h"

namespace thresholding {

namespace {

void requireRgb(const cv::Mat& image, const char* method)
{
    // Only CV_8UC3 passes; a grey, four-channel or 16-bit image throws, and the message names the
    // calling method.
    if (image.type() != CV_8UC3)
        throw std::runtime_error(std::string("thresholding::") + method +
                                 ": an 8-bit three-channel image is required!");
}

cv::Mat ellipse(int size)
{
    // The kernel is size by size pixels, so ellipse(3) gives a 3 x 3 ellipse.
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
}

cv::Mat otsu(const cv::Mat& channel)
{
    cv::Mat bin;
    // With THRESH_OTSU the 0 passed here is ignored: the threshold comes from the histogram.
    // Pixels above it become 255 and the rest 0. The input must be a single 8-bit channel, which
    // every caller gives it.
    cv::threshold(channel, bin, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    return bin;
}

// One clustering run; returns the share of samples labelled 1.
double clusterOnce(const cv::Mat& samples, cv::Mat& labels, cv::Mat& centers)
{
    // kmeans keeps the most compact of 19 attempts, and each attempt stops after 50 iterations or
    // once the centres move less than 1e-5. The labels are 0 or 1, so their mean is the share
    // labelled 1: 30 ones out of 100 samples give 0.3.
    cv::kmeans(samples, 2, labels, cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 50, 1e-5), 19,
               cv::KMEANS_RANDOM_CENTERS, centers);
    return cv::mean(labels)[0];
}

}  // namespace

cv::Mat BasedOnMaximumOfAverage(const cv::Mat& image)
{
    requireRgb(image, "BasedOnMaximumOfAverage");
    const cv::Scalar means = cv::mean(image);
    // The threshold is the largest channel mean, truncated. Means (100.7, 90, 80) give t = 100, so
    // a pixel whose largest channel is 101 is set, and one at 100 is not, because the test is
    // strict.
    const int t = static_cast<int>(std::max({means[0], means[1], means[2]}));
    cv::Mat mask(image.size(), CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3b* src = image.ptr<cv::Vec3b>(y);
        unsigned char* dst = mask.ptr<unsigned char>(y);
        for (int x = 0; x < image.cols; ++x) {
            const int m = std::max({src[x][0], src[x][1], src[x][2]});
            dst[x] = m > t ? 255 : 0;
        }
    }
    return mask;
}

cv::Mat BasedOnHalfOfAdjustedCb(const cv::Mat& image)
{
    requireRgb(image, "BasedOnHalfOfAdjustedCb");
    cv::Mat ycrcb;
    // The input is in RGB order, and the result holds Y, Cr, Cb in that order, so channel 2 is Cb.
    cv::cvtColor(image, ycrcb, cv::COLOR_RGB2YCrCb);
    cv::Mat cb;
    cv::extractChannel(ycrcb, cb, 2);
    cvimage::imadjust(cb, cb, cv::Mat(), 0.01f);
    cv::Mat mask;
    // The fixed cut at 128 marks the lower half only because imadjust has stretched cb just
    // before. CMP_LT writes 255 where the test holds.
    cv::compare(cb, 128, mask, cv::CMP_LT);
    return mask;
}

cv::Mat OtsuOnRedChannel(const cv::Mat& image)
{
    requireRgb(image, "OtsuOnRedChannel");
    cv::Mat red;
    cv::extractChannel(image, red, 0);
    cv::Mat mask = otsu(red);
    const cv::Mat element = ellipse(3);
    // Opening first removes specks smaller than the kernel, and closing then fills small holes.
    // OtsuOnGrayscale does the reverse order.
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element);
    return mask;
}

cv::Mat OtsuOnGrayscale(const cv::Mat& image)
{
    requireRgb(image, "OtsuOnGrayscale");
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    cv::Mat mask = otsu(grey);
    const cv::Mat element = ellipse(4);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element);
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element);
    return mask;
}

cv::Mat kMeansOnHSV(const cv::Mat& image)
{
    requireRgb(image, "kMeansOnHSV");
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_RGB2HSV);
    const int n = image.rows * image.cols;
    cv::Mat samples;
    // Each pixel becomes one row of three floats: a 200 x 100 image gives 20000 x 3 samples.
    hsv.reshape(1, n).convertTo(samples, CV_32F);

    // Scale each coordinate by its deviation (the means stay). A coordinate
    // without variation cannot separate anything; it is left as it is rather
    // than divided by zero.
    cv::Scalar mean, dev;
    cv::meanStdDev(samples.reshape(3, n), mean, dev);
    cv::Mat divisor(1, 3, CV_32F);
    for (int c = 0; c < 3; ++c)
        divisor.at<float>(0, c) = dev[c] > 0 ? float(dev[c]) : 1.0f;
    // The 1 x 3 divisor is repeated to n x 3 so that it divides the samples element by element.
    cv::divide(samples, cv::repeat(divisor, n, 1), samples);

    // A split that leaves almost nothing in one cluster is retried, at most
    // three runs in all; the last run counts whatever its share.
    cv::Mat labels, centers;
    double share = clusterOnce(samples, labels, centers);
    // A share of 0.01 forces a second run. If that run gives 0.99, a third run follows, and its
    // result is kept whatever it is.
    for (int run = 1; run < 3 && (share <= 0.02 || share >= 0.98); ++run)
        share = clusterOnce(samples, labels, centers);

    // Column 2 of the centres is the scaled V coordinate. If cluster 0 is brighter, the labels are
    // swapped so that 1 always marks the brighter cluster.
    if (centers.at<float>(0, 2) > centers.at<float>(1, 2))
        labels = 1 - labels;

    cv::Mat mask;
    // The n x 1 labels become an image-shaped 0/1 mask; the morphology below works on 0 and 1 as
    // well as on 0 and 255.
    labels.reshape(1, image.rows).convertTo(mask, CV_8U);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, ellipse(5));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, ellipse(5));
    // The final 3 x 3 erosion shrinks every region by about one pixel after the cleaning.
    cv::erode(mask, mask, ellipse(3));
    return mask;
}

}  // namespace thresholding
