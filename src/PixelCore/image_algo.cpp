#include "image_algo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "cvconvert.h"

namespace image_algo {

bool operator<(const sPoint& a, const sPoint& b)
{
    return a.x < b.x && a.y < b.y;
}

bool operator>=(const sPoint& a, const sPoint& b)
{
    return (a.x > b.x && a.y > b.y) || a == b;
}

float ImageEquality(const cPixelCore& a, const cPixelCore& b)
{
    if (a.GetSize() != b.GetSize())
        return 0.0f;
    const auto& pa = a.GetvImage();
    const auto& pb = b.GetvImage();
    const long long n = (long long)pa.width() * pa.height();
    if (n == 0)
        return 1.0f;  // nothing differs
    long long same = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const auto& ca = pa(x, y);
            const auto& cb = pb(x, y);
            if (colorsInRange(sColor(ca.red(), ca.green(), ca.blue()), sColor(cb.red(), cb.green(), cb.blue()), 1))
                ++same;
        }
    return float(same) / float(n);
}

std::vector<sColor> ColorGradient(const cPixelCore& img, const sPoint& p1, const sPoint& p2)
{
    std::vector<sColor> out;
    const sPoint d = p2 - p1;
    if (d == sPoint(0, 0)) {
        out.push_back(img.PixelAt(p1));
        return out;
    }
    const float len = VectorLen(d);
    const sPoint u = d / len;
    const sPoint size = img.GetSize();
    const sPoint origin(0, 0);
    for (int i = 0; float(i) < len; ++i) {
        const sPoint q = p1 + float(i) * u;
        if (q < size && q >= origin)
            out.push_back(img.PixelAt(q));
    }
    return out;
}

std::vector<sColor> ColorGradientRel(const cPixelCore& img, const sPoint& p1, const sPoint& p2)
{
    return ColorGradient(img, img.RelToAbs(p1), img.RelToAbs(p2));
}

namespace {

template <class PairFn>
std::vector<sColor> gradientOfList(const std::vector<sPoint>& pts, PairFn pair)
{
    if (pts.size() < 2)
        throw std::runtime_error("Invalid number of points");
    std::vector<sColor> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const std::vector<sColor> part = pair(pts[i], pts[i + 1]);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace

std::vector<sColor> ColorGradient(const cPixelCore& img, const std::vector<sPoint>& pts)
{
    return gradientOfList(pts, [&img](const sPoint& a, const sPoint& b) { return ColorGradient(img, a, b); });
}

std::vector<sColor> ColorGradientRel(const cPixelCore& img, const std::vector<sPoint>& pts)
{
    return gradientOfList(pts, [&img](const sPoint& a, const sPoint& b) { return ColorGradientRel(img, a, b); });
}

}  // namespace image_algo

namespace modimage {

namespace {

bool isEmpty(const cPixelCore& img)
{
    return img.GetvImage().width() <= 0 || img.GetvImage().height() <= 0;
}

}  // namespace

void HistogramEqualization(cPixelCore& img)
{
    if (isEmpty(img))
        return;
    auto& plane = img.GetvImage();
    const double n = double(plane.width()) * double(plane.height());
    for (int c = 0; c < 3; ++c) {
        double hist[256] = {};
        for (auto it = plane.begin(); it != plane.end(); ++it)
            hist[(*it)[c]] += 1.0;
        unsigned char map[256];
        double cdf = 0.0;
        for (int v = 0; v < 256; ++v) {
            cdf += hist[v] / n;
            map[v] = (unsigned char)std::min(255.0, std::floor(cdf * 256.0));
        }
        for (auto it = plane.begin(); it != plane.end(); ++it)
            (*it)[c] = map[(*it)[c]];
    }
}

void WhiteBalance(cPixelCore& img)
{
    if (isEmpty(img))
        return;
    auto& plane = img.GetvImage();
    const size_t n = size_t(plane.width()) * size_t(plane.height());
    // The constants are single precision, the products double.
    const size_t lowIndex = size_t(double(n) * double(0.005f));
    const size_t highIndex = std::min(n - 1, size_t(double(n) * double(0.995f)));
    std::vector<unsigned char> values(n);
    for (int c = 0; c < 3; ++c) {
        size_t i = 0;
        for (auto it = plane.begin(); it != plane.end(); ++it)
            values[i++] = (*it)[c];
        std::sort(values.begin(), values.end());
        const int low = values[lowIndex];
        const int high = values[highIndex];
        if (high <= low)
            continue;  // no spread to stretch: the channel stays as it is
        unsigned char map[256];
        for (int v = 0; v < 256; ++v) {
            const int s = (v - low) * 255 / (high - low);
            map[v] = s > 254 ? 255 : (s <= 0 ? 0 : (unsigned char)s);
        }
        for (auto it = plane.begin(); it != plane.end(); ++it)
            (*it)[c] = map[(*it)[c]];
    }
}

cPixelCore scaleImage(const cPixelCore& img, float factor)
{
    cv::Mat src, dst;
    cImageToCV(img, src);
    cv::resize(src, dst, cv::Size(), double(factor), double(factor), cv::INTER_LINEAR);
    cPixelCore out;
    CVTocImage(dst, out);
    return out;
}

namespace {

// Reads from a copy so that replaced pixels never feed later medians.
template <class Select>
void medianWhere(cPixelCore& img, unsigned int radius, Select select)
{
    if (isEmpty(img) || radius == 0)
        return;  // an empty window: the pixel is its own median
    const cPixelCore::RgbImage src = img.GetvImage();
    auto& dst = img.GetvImage();
    const long w = src.width(), h = src.height(), r = long(std::min<unsigned>(radius, INT_MAX / 4));
    std::vector<unsigned char> ch[3];
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            if (!select(src(x, y)))
                continue;
            const long x0 = std::max(0L, x - r), x1 = std::min(x + r, w);
            const long y0 = std::max(0L, y - r), y1 = std::min(y + r, h);
            for (auto& v : ch)
                v.clear();
            for (long yy = y0; yy < y1; ++yy)
                for (long xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 3; ++c)
                        ch[c].push_back(src(xx, yy)[c]);
            for (int c = 0; c < 3; ++c) {
                auto mid = ch[c].begin() + long(ch[c].size() / 2);
                std::nth_element(ch[c].begin(), mid, ch[c].end());
                dst(x, y)[c] = *mid;
            }
        }
    }
}

}  // namespace

void MedianFilter(cPixelCore& img, unsigned int radius)
{
    medianWhere(img, radius, [](const vigra::RGBValue<unsigned char>&) { return true; });
}

void RemoveColor(cPixelCore& img, unsigned int radius, sColor colour, unsigned int tolerance)
{
    const int tol = int(std::min(tolerance, 255u));
    medianWhere(img, radius, [&](const vigra::RGBValue<unsigned char>& px) {
        return colorsInRange(sColor(px.red(), px.green(), px.blue()), colour, tol);
    });
}

}  // namespace modimage
