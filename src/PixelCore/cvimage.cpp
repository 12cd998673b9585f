/*
 * Helpers on OpenCV matrices: hole handling in one-channel 8-bit masks, min-max scaling of float
 * images, single-channel histograms, percentile contrast stretching and per-row or per-column
 * means. fillHoles builds on keepHoles, and imadjust builds on calcHistogram.
 */
#include "cvimage.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace cvimage {

void keepHoles(const cv::Mat& src, cv::Mat& dst)
{
    if (src.type() != CV_8UC1)
        throw std::invalid_argument("keepHoles(): the mask must be one-channel 8-bit.");
    cv::Mat t = src.clone();
    // Floods from one pixel with zero tolerance and 4-connectivity, so only the connected run
    // equal to the seed value turns 255. Pixels that are already 255 are never used as seeds.
    auto flood = [&t](int row, int col) {
        if (t.at<unsigned char>(row, col) != 255)
            cv::floodFill(t, cv::Point(col, row), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    };
    // Every border pixel seeds a fill, so each region touching the edge becomes 255 and only
    // enclosed regions keep their values.
    for (int i = 0; i < t.cols; ++i) {
        flood(0, i);
        flood(t.rows - 1, i);
    }
    for (int j = 0; j < t.rows; ++j) {
        flood(j, 0);
        flood(j, t.cols - 1);
    }
    dst = t;
}

void fillHoles(const cv::Mat& src, cv::Mat& dst)
{
    cv::Mat kept;
    keepHoles(src, kept);
    cv::Mat holes;
    // For a 0/255 mask, enclosed 0 pixels become 255 and border regions become 0; the OR then
    // fills the holes in the source.
    cv::bitwise_not(kept, holes);  // 255 XOR kept
    cv::bitwise_or(src, holes, dst);
}

cv::Mat normalized(const cv::Mat& m, int depth)
{
    if (m.depth() != CV_32F)
        throw std::runtime_error("Normalized only works for floating images!");
    double lo = 0.0, hi = 0.0;
    cv::minMaxLoc(m.reshape(1), &lo, &hi);
    // A constant image gives scale 0 and all zeros. With lo=2 and hi=6 the scale is 0.25 and the
    // shift -0.5, so a value of 4 maps to 0.5.
    const double scale = hi == lo ? 0.0 : 1.0 / (hi - lo);
    const double shift = -lo * scale;
    cv::Mat out;
    // A negative depth keeps 32F, giving values from 0 to 1.
    m.convertTo(out, depth < 0 ? m.depth() : depth, scale, shift);
    return out;
}

std::vector<int> calcHistogram(const cv::Mat& m, const cv::Mat& mask)
{
    cv::Mat data = m;
    int bins = 256;
    float range[2] = {0.0f, 255.0f};
    // 16-bit images get one bin per value. Float images are binned over 0 to 1 and 8-bit ones over
    // 0 to 255, each in 256 bins.
    if (m.type() == CV_16UC1) {
        m.convertTo(data, CV_32F);
        bins = 65536;
        range[1] = 65535.0f;
    } else if (m.depth() == CV_32F) {
        range[1] = 1.0f;
    }
    const int channels[] = {0};
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&data, 1, channels, mask, hist, 1, &bins, ranges, true, false);
    std::vector<int> out(static_cast<size_t>(bins));
    for (int i = 0; i < bins; ++i)
        out[size_t(i)] = int(hist.at<float>(i));
    return out;
}

void imadjust(const cv::Mat& src, cv::Mat& dst, const cv::Mat& mask, float frac)
{
    // With no mask every pixel counts.
    const int count = mask.empty() ? src.rows * src.cols : cv::countNonZero(mask);
    const std::vector<int> h = calcHistogram(src, mask);
    const int bins = int(h.size());
    const int lowLimit = int(float(count) * frac);
    const int highLimit = int(float(count) * (1.0f - frac));
    int low = bins, high = bins;
    long long cum = 0;
    for (int i = 0; i < bins; ++i) {
        cum += h[size_t(i)];
        // low and high are the first bins whose running total exceeds frac and 1-frac of the
        // count. With 1000 pixels and frac 0.01, the limits are 10 and 990.
        if (low == bins && cum > lowLimit)
            low = i;
        if (high == bins && cum > highLimit)
            high = i;
    }
    // Both limits in one bin leave no spread: stretch over that single bin
    // rather than divide by zero.
    if (high == low)
        high = low + 1;
    const double factor = 255.0 / double(high - low);
    if (src.type() == CV_32FC1) {
        // For float images in 0..1, bin position low/255 maps to 0 and high/255 maps to 1, and the
        // result is then clamped to that range.
        cv::Mat out = (src - double(low) / 255.0) * factor;
        cv::min(out, 1.0, out);
        cv::max(out, 0.0, out);
        dst = out;
    } else {
        cv::Mat out = (src - double(low)) * factor;
        dst = out;
    }
}

std::vector<float> getRowAverage(const cv::Mat& m)
{
    std::vector<float> out;
    out.reserve(size_t(m.rows));
    // Only the first channel's mean is kept.
    for (int r = 0; r < m.rows; ++r)
        out.push_back(float(cv::mean(m.row(r))[0]));
    return out;
}

std::vector<float> getColAverage(const cv::Mat& m)
{
    // Transposing turns columns into rows, at the cost of a copy.
    return getRowAverage(m.t());
}

}  // namespace cvimage
