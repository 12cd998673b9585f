/*
 * Samples and compares images in image_algo and changes them in modimage, working on the RGB and
 * alpha planes that cPixelCore exposes. ColorGradient walks straight lines and keeps only samples
 * that lie inside the image; its list and relative forms all pass through gradientOfList or
 * RelToAbs to the two-point form. ScaleArea chooses one of three resampling paths from the scale
 * factors and the smooth flag: OpenCV area averaging for shrinking inside the image, a
 * nearest-pixel lookup for sharp enlarging, and per-axis tap lists from axisTaps for the rest.
 * HistogramEqualization and WhiteBalance rewrite each channel through a 256-entry lookup table,
 * while the median filters read a copy of the RGB plane and write into the original.
 */
#include "image_algo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "cvconvert.h"

namespace image_algo {

// True only when both coordinates are smaller, so two points that differ in just one coordinate
// are unordered. ColorGradient uses this to test a sample against the image size.
bool operator<(const sPoint& a, const sPoint& b)
{
    return a.x < b.x && a.y < b.y;
}

// This is not the complement of operator<: (0,5) >= (0,0) is false because only y is greater. In
// ColorGradient it keeps (0,0) but rejects every other point on row 0 or column 0.
bool operator>=(const sPoint& a, const sPoint& b)
{
    return (a.x > b.x && a.y > b.y) || a == b;
}

float ImageEquality(const cPixelCore& a, const cPixelCore& b)
{
    // Images of different sizes count as entirely unequal, without looking at any pixel.
    if (a.GetSize() != b.GetSize())
        return 0.0f;
    const auto& pa = a.GetvImage();
    const auto& pb = b.GetvImage();
    // Counted in long long so that width times height cannot overflow int.
    const long long n = (long long)pa.width() * pa.height();
    if (n == 0)
        return 1.0f;  // nothing differs
    long long same = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const auto& ca = pa(x, y);
            const auto& cb = pb(x, y);
            // Tolerance 1 per channel, inclusive: (50,60,70) and (50,61,70) count as the same,
            // (50,62,70) does not. One such pixel in 100 gives 0.99.
            if (colorsInRange(sColor(ca.red(), ca.green(), ca.blue()), sColor(cb.red(), cb.green(), cb.blue()), 1))
                ++same;
        }
    return float(same) / float(n);
}

std::vector<sColor> ColorGradient(const cPixelCore& img, const sPoint& p1, const sPoint& p2)
{
    std::vector<sColor> out;
    const sPoint d = p2 - p1;
    // Equal points have no direction to step along, so the one pixel at p1 is returned without the
    // bounds test used below.
    if (d == sPoint(0, 0)) {
        out.push_back(img.PixelAt(p1));
        return out;
    }
    const float len = VectorLen(d);
    // Samples are p1 + i * u for each i below len, so p2 itself is never reached. For example,
    // (0,5) to (3,5) tries x = 0, 1 and 2.
    const sPoint u = d / len;
    const sPoint size = img.GetSize();
    const sPoint origin(0, 0);
    for (int i = 0; float(i) < len; ++i) {
        const sPoint q = p1 + float(i) * u;
        // Samples outside the image are dropped, not clamped. From (8,2) to (12,2) on a width of
        // 10, only x = 8 and 9 survive. Because of the strict operators, a sample on row 0 or
        // column 0 is kept only at (0,0).
        if (q < size && q >= origin)
            out.push_back(img.PixelAt(q));
    }
    return out;
}

std::vector<sColor> ColorGradientRel(const cPixelCore& img, const sPoint& p1, const sPoint& p2)
{
    // Both end points are converted before sampling, so the bounds test works in pixels.
    return ColorGradient(img, img.RelToAbs(p1), img.RelToAbs(p2));
}

namespace {

template <class PairFn>
std::vector<sColor> gradientOfList(const std::vector<sPoint>& pts, PairFn pair)
{
    // Fewer than two points form no segment, so the call throws instead of returning an empty
    // list.
    if (pts.size() < 2)
        throw std::runtime_error("Invalid number of points");
    std::vector<sColor> out;
    // Each segment leaves out its end point. An inner point is therefore sampled once, as the
    // start of the next segment, and the last point is not sampled at all.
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

namespace {

// One source pixel along an axis and its share of a target pixel.
struct Tap {
    int index;
    float weight;
};

// For every target position along one axis, the source pixels it is made of
// and their weights. Source span [a0, a1) in image pixels, n target pixels.
std::vector<std::vector<Tap>> axisTaps(double a0, double a1, long n, long first, long last, int size, bool smooth)
{
    std::vector<std::vector<Tap>> taps;
    taps.reserve(size_t(last - first));
    // step is the number of source pixels per target pixel: above 1 shrinks, at most 1 enlarges.
    // The taps for target i are stored at index i - first.
    const double step = (a1 - a0) / double(n);
    // Positions left or right of the image repeat the edge pixel.
    auto clampIndex = [size](long i) { return int(std::min<long>(std::max<long>(i, 0), size - 1)); };
    for (long i = first; i < last; ++i) {
        std::vector<Tap> t;
        if (step > 1.0) {
            // Shrinking: the mean of the pixels the target pixel covers.
            const long lo = long(std::floor(a0 + double(i) * step));
            // The target covers whole source pixels from lo to hi, each with equal weight and no
            // reduced weight for partial cover. With a0 = 0 and step 2, target 0 takes pixels 0
            // and 1 at 0.5 each. hi is at least lo + 1, so the weight never divides by zero.
            const long hi = std::max(lo + 1, long(std::ceil(a0 + double(i + 1) * step)));
            const float w = 1.0f / float(hi - lo);
            for (long s = lo; s < hi; ++s)
                t.push_back({clampIndex(s), w});
        } else if (smooth) {
            // Maps the target pixel centre to source coordinates measured from pixel centres, then
            // blends the two neighbours linearly. Enlarging 2 pixels to 4 (step 0.5), target 1
            // gives s = 0.25 and weights 0.75 on pixel 0 and 0.25 on pixel 1. Target 0 gives s =
            // -0.25, and both of its taps clamp to pixel 0.
            const double s = a0 + (double(i) + 0.5) * step - 0.5;
            const double f = std::floor(s);
            const float frac = float(s - f);
            t.push_back({clampIndex(long(f)), 1.0f - frac});
            t.push_back({clampIndex(long(f) + 1), frac});
        } else {
            // Sharp: the source pixel under the target centre, with weight 1.
            t.push_back({clampIndex(long(std::floor(a0 + (double(i) + 0.5) * step))), 1.0f});
        }
        taps.push_back(std::move(t));
    }
    return taps;
}

}  // namespace

sScaledArea ScaleArea(const cPixelCore& img, const sRect& area, long width, long height, long x0, long y0, long x1,
                      long y1, bool smooth)
{
    sScaledArea out;
    const auto& rgbPlane = img.GetvImage();
    const auto& alphaPlane = img.GetAlphaImage();
    const int iw = int(rgbPlane.width()), ih = int(rgbPlane.height());
    // The caller's rectangle stays as given; the reordered copy is scaled from relative to pixel
    // coordinates.
    sRect a = area;
    ReorderRect(a);
    // Relative coordinates times the image size give the source span in pixels. Values outside
    // 0..1 reach beyond the image.
    const double ax0 = double(a.tl.x) * iw, ax1 = double(a.br.x) * iw;
    const double ay0 = double(a.tl.y) * ih, ay1 = double(a.br.y) * ih;
    // The visible range is clipped to the target, so only columns and rows inside 0..width and
    // 0..height are rendered.
    x0 = std::max(x0, 0L);
    y0 = std::max(y0, 0L);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    // An empty image, target, area or visible range returns the default result: Width 0 and empty
    // buffers.
    if (iw <= 0 || ih <= 0 || width <= 0 || height <= 0 || ax1 <= ax0 || ay1 <= ay0 || x1 <= x0 || y1 <= y0)
        return out;

    const int ow = int(x1 - x0), oh = int(y1 - y0);
    // An alpha plane whose size differs from the colour plane is ignored and treated as fully
    // opaque.
    const bool alphaValid = alphaPlane.width() == iw && alphaPlane.height() == ih;
    // sx and sy are source pixels per target pixel, and they choose the branch below.
    const double sx = (ax1 - ax0) / double(width), sy = (ay1 - ay0) / double(height);
    // OpenCV area resizing cannot repeat edge pixels, so that path is taken only when the area
    // lies inside the image.
    const bool inside = ax0 >= 0 && ay0 >= 0 && ax1 <= iw && ay1 <= ih;

    out.Width = ow;
    out.Height = oh;
    // Alpha starts at 255 and stays there wherever no branch writes it.
    out.Rgb.assign(size_t(ow) * size_t(oh) * 3, 0);
    out.Alpha.assign(size_t(ow) * size_t(oh), 255);
    unsigned char* rgb = out.Rgb.data();
    bool translucent = false;

    // A scale of exactly 1 on both axes inside the image also takes this path.
    if (inside && sx >= 1.0 && sy >= 1.0) {
        // Shrinking: area averaging of the covered block. Its edges are
        // rounded outwards by less than one source pixel, which is less than
        // one target pixel here.
        const int bx0 = int(std::floor(ax0)), by0 = int(std::floor(ay0));
        const int bx1 = std::min(iw, int(std::ceil(ax1))), by1 = std::min(ih, int(std::ceil(ay1)));
        const cv::Rect block(bx0, by0, bx1 - bx0, by1 - by0);
        // The block is resized to the full target size and then cropped to the visible part, so
        // its pixels land where the other branches would put them.
        const cv::Rect visible(int(x0), int(y0), ow, oh);
        cv::Mat src, scaled;
        // The matrix shares the image's pixel memory in RGB order, so the copy below needs no
        // channel swap.
        cImageToCV(img, src);
        cv::resize(src(block), scaled, cv::Size(int(width), int(height)), 0, 0, cv::INTER_AREA);
        const cv::Mat part = scaled(visible);
        for (int y = 0; y < oh; ++y)
            std::copy_n(part.ptr<unsigned char>(y), size_t(ow) * 3, rgb + size_t(y) * size_t(ow) * 3);
        if (alphaValid) {
            cv::Mat al, alScaled;
            BImageToCV(alphaPlane, al);
            double lowest = 255;
            // Alpha is resized only when the block holds a value below 255; otherwise it stays 255
            // and Translucent stays false. One alpha of 0 in a 2x2 block averages to 191.
            cv::minMaxLoc(al(block), &lowest);
            if (lowest < 255) {
                cv::resize(al(block), alScaled, cv::Size(int(width), int(height)), 0, 0, cv::INTER_AREA);
                const cv::Mat alPart = alScaled(visible);
                for (int y = 0; y < oh; ++y)
                    std::copy_n(alPart.ptr<unsigned char>(y), size_t(ow), out.Alpha.data() + size_t(y) * size_t(ow));
                translucent = true;
            }
        }
    } else if (!smooth && sx <= 1.0 && sy <= 1.0) {
        // Enlarging, sharp: every target pixel takes the source pixel under
        // its centre.
        std::vector<int> xi(static_cast<size_t>(ow)), yi(static_cast<size_t>(oh));
        // Column and row lookups are computed once and reused for every pixel. Clamping repeats
        // edge pixels, so this path also serves areas beyond the image. Area -0.5..1 over 2 pixels
        // onto 3 targets gives ax0 = -1 and columns 0, 0, 1.
        for (int x = 0; x < ow; ++x)
            xi[size_t(x)] = std::clamp(int(std::floor(ax0 + (double(x0 + x) + 0.5) * sx)), 0, iw - 1);
        for (int y = 0; y < oh; ++y)
            yi[size_t(y)] = std::clamp(int(std::floor(ay0 + (double(y0 + y) + 0.5) * sy)), 0, ih - 1);
        for (int y = 0; y < oh; ++y) {
            // Row pointers index the planes directly, which takes a row's pixels to be contiguous.
            const auto* row = &rgbPlane(0, yi[size_t(y)]);
            const unsigned char* arow = alphaValid ? &alphaPlane(0, yi[size_t(y)]) : nullptr;
            unsigned char* d = rgb + size_t(y) * size_t(ow) * 3;
            unsigned char* da = out.Alpha.data() + size_t(y) * size_t(ow);
            for (int x = 0; x < ow; ++x, d += 3) {
                const auto& px = row[xi[size_t(x)]];
                d[0] = px.red();
                d[1] = px.green();
                d[2] = px.blue();
                if (arow) {
                    da[x] = arow[xi[size_t(x)]];
                    translucent = translucent || da[x] != 255;
                }
            }
        }
    } else {
        // This branch covers smooth enlarging, shrinking on one axis while enlarging on the other,
        // and shrinking an area that reaches beyond the image. The axes are separable, so each
        // target pixel sums the products of its column and row taps. Shrinking 4 columns to 2
        // while enlarging 1 row to 3 turns red 100, 0, 0, 60 into 50 and 30.
        const auto xs = axisTaps(ax0, ax1, width, x0, x1, iw, smooth);
        const auto ys = axisTaps(ay0, ay1, height, y0, y1, ih, smooth);
        // Rounds to the nearest value and clamps to a byte.
        auto toByte = [](float v) { return (unsigned char)std::min(255.0f, std::max(0.0f, v + 0.5f)); };
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                float r = 0, g = 0, b = 0, al = 0;
                for (const Tap& ty : ys[size_t(y)]) {
                    for (const Tap& tx : xs[size_t(x)]) {
                        const float w = tx.weight * ty.weight;
                        const auto& px = rgbPlane(tx.index, ty.index);
                        r += w * float(px.red());
                        g += w * float(px.green());
                        b += w * float(px.blue());
                        // Without a valid alpha plane, every tap contributes 255.
                        al += w * float(alphaValid ? alphaPlane(tx.index, ty.index) : 255);
                    }
                }
                const size_t i = size_t(y) * size_t(ow) + size_t(x);
                rgb[3 * i] = toByte(r);
                rgb[3 * i + 1] = toByte(g);
                rgb[3 * i + 2] = toByte(b);
                out.Alpha[i] = toByte(al);
                translucent = translucent || out.Alpha[i] != 255;
            }
        }
    }
    out.Translucent = translucent;
    return out;
}

}  // namespace image_algo

namespace modimage {

namespace {

// True for a zero width or height. The filters then return before indexing anything.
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
    // Each of the three channels is equalised on its own histogram, so hues can shift.
    for (int c = 0; c < 3; ++c) {
        double hist[256] = {};
        for (auto it = plane.begin(); it != plane.end(); ++it)
            hist[(*it)[c]] += 1.0;
        unsigned char map[256];
        double cdf = 0.0;
        for (int v = 0; v < 256; ++v) {
            cdf += hist[v] / n;
            // The cumulative share is scaled by 256 and capped at 255. With pixels 20, 20, 90, 90,
            // value 20 has share 0.5 and maps to 128, and value 90 has share 1.0 and maps to 255.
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
    // The positions come out as 49 and 9950 for 10000 pixels, and 0 and 199 for 200. This is
    // because 0.005f lies slightly below 0.005 and 0.995f slightly above 0.995. The cap at n - 1
    // keeps the high index inside values.
    const size_t highIndex = std::min(n - 1, size_t(double(n) * double(0.995f)));
    // One buffer of n bytes, reused for each channel.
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
            // Integer division truncates toward zero. Values below low give a negative s and map
            // to 0; s above 254 maps to 255. With low 5 and high 200, value 10 gives 5 * 255 / 195
            // = 6.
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
    // OpenCV derives the target size from the factor: 40 x 20 at 0.5 gives 20 x 10. A factor that
    // rounds a side to zero makes cv::resize throw.
    cv::resize(src, dst, cv::Size(), double(factor), double(factor), cv::INTER_LINEAR);
    cPixelCore out;
    // Only colours pass through the matrix, so the alpha of img never reaches the result.
    CVTocImage(dst, out);
    return out;
}

namespace {

// Reads from a copy so that replaced pixels never feed later medians.
template <class Select>
void medianWhere(cPixelCore& img, unsigned int radius, Select select)
{
    // Radius 0 has to return here, because the window would be empty and *mid would read past the
    // end.
    if (isEmpty(img) || radius == 0)
        return;  // an empty window: the pixel is its own median
    const cPixelCore::RgbImage src = img.GetvImage();
    auto& dst = img.GetvImage();
    // The radius is capped before conversion to long, so a very large unsigned value cannot turn
    // negative.
    const long w = src.width(), h = src.height(), r = long(std::min<unsigned>(radius, INT_MAX / 4));
    std::vector<unsigned char> ch[3];
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // The selector sees the original pixel, so a pixel changed earlier never decides
            // whether a later one is filtered.
            if (!select(src(x, y)))
                continue;
            // x1 and y1 are exclusive, so radius 1 spans the pixel and its left, upper and
            // upper-left neighbours.
            const long x0 = std::max(0L, x - r), x1 = std::min(x + r, w);
            const long y0 = std::max(0L, y - r), y1 = std::min(y + r, h);
            // The per-channel buffers are cleared and reused rather than reallocated for each
            // pixel.
            for (auto& v : ch)
                v.clear();
            for (long yy = y0; yy < y1; ++yy)
                for (long xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 3; ++c)
                        ch[c].push_back(src(xx, yy)[c]);
            for (int c = 0; c < 3; ++c) {
                // For an even count, the element at size / 2 is the upper median: window values 0,
                // 0, 60, 90 give 60. Channels are taken separately, so the result can be a colour
                // found in no single pixel.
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
    // Capped at 255, which already admits every byte difference, before the conversion to int.
    const int tol = int(std::min(tolerance, 255u));
    medianWhere(img, radius, [&](const vigra::RGBValue<unsigned char>& px) {
        return colorsInRange(sColor(px.red(), px.green(), px.blue()), colour, tol);
    });
}

}  // namespace modimage
