/*
 * Implements the image class over two vigra planes, RGB and alpha. The constructors, Load and
 * Resize give both planes the same size. Relative coordinates go through RelToAbs, which clamps
 * them into the image, before the windowed reads and writes. The single-pixel accessors instead
 * skip points that fall outside. Files are screened by the header check before OpenCV decodes
 * them, and the result is swapped into the planes only once it is fully converted. Save encodes to
 * memory first and then writes the bytes through bp::AtomicFile with an explicit commit.
 */
#include "PixelCore.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vigra/resizeimage.hxx>

#include "AtomicFile.h"
#include "ImageHeader.h"
#include "exceptions.h"

namespace {

// Builds the plane's pixel type in red, green, blue order.
cPixelCore::RgbImage::value_type makePixel(const sColor& c)
{
    return cPixelCore::RgbImage::value_type(c.r, c.g, c.b);
}

// The container refuses to assign an empty plane onto an equally empty one;
// an empty image must still copy like any other.
template <class Plane>
void assignPlane(Plane& dst, const Plane& src)
{
    if (src.width() == 0 || src.height() == 0)
        dst.resize(0, 0);
    else
        dst = src;
}

template <class Plane>
bool isEmpty(const Plane& p)
{
    // Negative sizes count as empty too.
    return p.width() <= 0 || p.height() <= 0;
}

struct Window {
    int x0, y0, x1, y1;  // right and bottom exclusive
    // Zero for a degenerate or inverted window such as x0=5, x1=3; a window from (2,1) to (6,4)
    // counts 4x3 = 12 pixels.
    int count() const { return (x1 > x0 && y1 > y0) ? (x1 - x0) * (y1 - y0) : 0; }
};

void checkWindow(const Window& w, const cPixelCore::RgbImage& img)
{
    // An empty window reads and writes nothing, so it is accepted wherever its corners lie.
    if (w.count() == 0)
        return;
    vigra_precondition(w.x0 >= 0 && w.y0 >= 0 && w.x1 <= img.width() && w.y1 <= img.height(),
                       "cPixelCore: window outside the image.");
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Extension with the dot, as the codecs expect it; empty when there is none.
std::string extensionOf(const std::string& file)
{
    const std::string::size_type dot = file.find_last_of('.');
    const std::string::size_type slash = file.find_last_of('/');
    // A dot before the last slash belongs to a directory, so "dir.v2/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return file.substr(dot);
}

}  // namespace

cPixelCore::cPixelCore() = default;

cPixelCore::cPixelCore(const sPoint& size)
{
    // Fractions are truncated: a size of (3.9, 2.0) gives a 3x2 image, black and fully opaque.
    const int w = int(size.x);
    const int h = int(size.y);
    vigra_precondition(w > 0 && h > 0, "cPixelCore(size): the image must have a non-zero size.");
    RgbPlane.resize(w, h, makePixel(sColor(0, 0, 0)));
    AlphaPlane.resize(w, h, 255);
}

cPixelCore::cPixelCore(const RgbImage& rgb) : RgbPlane(rgb)
{
    // The RGB plane is already copied by the initialiser list; an empty input throws here before
    // any alpha plane is made.
    vigra_precondition(!isEmpty(rgb), "cPixelCore(image): the image must have a non-zero size.");
    AlphaPlane.resize(rgb.width(), rgb.height(), 255);
}

cPixelCore::cPixelCore(const std::string& file)
{
    Load(file);
}

cPixelCore::cPixelCore(const cPixelCore& src, const sRect& area)
{
    const sPoint a = src.RelToAbs(area.tl);
    const sPoint b = src.RelToAbs(area.br);
    // RelToAbs clamps both corners to the last pixel, and the size is the truncated extent plus
    // two. On a 100x100 source, the area (0.1,0.1)-(0.5,0.5) maps to 10..50 and gives a 42x42
    // crop.
    const int w = int(b.x - a.x) + 2;
    const int h = int(b.y - a.y) + 2;
    vigra_precondition(w >= 0 && h >= 0, "cPixelCore(crop): the area has a negative size.");
    RgbPlane.resize(w, h, makePixel(sColor(0, 0, 0)));
    AlphaPlane.resize(w, h, 0);

    const int x0 = int(a.x), y0 = int(a.y);
    // The right and bottom bounds are exclusive. In the 10..50 example, source columns 10 to 49
    // land in columns 0 to 39, so columns 40 and 41 keep the black and alpha 0 set above.
    const int x1 = std::min(int(b.x), x0 + w), y1 = std::min(int(b.y), y0 + h);
    if (x1 > x0 && y1 > y0) {
        // Both planes are checked, since the non-const accessors let their sizes differ.
        vigra_precondition(x0 >= 0 && y0 >= 0 && x1 <= src.AlphaPlane.width() &&
                               y1 <= src.AlphaPlane.height() && x1 <= src.RgbPlane.width() &&
                               y1 <= src.RgbPlane.height(),
                           "cPixelCore(crop): the area lies outside the source image.");
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                RgbPlane(x - x0, y - y0) = src.RgbPlane(x, y);
                AlphaPlane(x - x0, y - y0) = src.AlphaPlane(x, y);
            }
        }
    }
    ImageName = src.ImageName;
}

cPixelCore::cPixelCore(const cPixelCore& other)
    : RgbPlane(other.RgbPlane), AlphaPlane(other.AlphaPlane), ImageName(other.ImageName)
{
}

cPixelCore& cPixelCore::operator=(const cPixelCore& other)
{
    if (this != &other) {
        ImageName = other.ImageName;
        assignPlane(RgbPlane, other.RgbPlane);
        assignPlane(AlphaPlane, other.AlphaPlane);
    }
    return *this;
}

cPixelCore::~cPixelCore() = default;

sPoint cPixelCore::GetSize() const
{
    return sPoint(float(RgbPlane.width()), float(RgbPlane.height()));
}

sPoint cPixelCore::RelToAbs(const sPoint& rel) const
{
    // Clamps each axis to 0..size-1, so 1.0 maps to the last pixel: on a width of 200, x 1.0 gives
    // 199 and -0.2 gives 0. On an empty plane the upper clamp is -1, so every point maps to -1.
    const float w = float(RgbPlane.width());
    const float h = float(RgbPlane.height());
    sPoint p(rel.x * w, rel.y * h);
    if (p.x < 0) p.x = 0;
    if (p.x >= w) p.x = w - 1;
    if (p.y < 0) p.y = 0;
    if (p.y >= h) p.y = h - 1;
    return p;
}

sPoint cPixelCore::AbsToRel(const sPoint& abs) const
{
    // This is not the exact inverse at the far edge: pixel 199 on a width of 200 gives 0.995, and
    // 200 or more clamps to 1.
    sPoint p(abs.x / float(RgbPlane.width()), abs.y / float(RgbPlane.height()));
    p.x = std::min(1.0f, std::max(0.0f, p.x));
    p.y = std::min(1.0f, std::max(0.0f, p.y));
    return p;
}

// Points outside the image (only possible on an empty image or through a
// caller's mistake) read as black and are not written.
sColor cPixelCore::ColorAt(const sPoint& rel) const
{
    return PixelAt(RelToAbs(rel));
}

sColor cPixelCore::PixelAt(const sPoint& abs) const
{
    // Casting truncates toward zero, so -0.5 becomes 0 and still reads pixel 0.
    const int x = int(abs.x), y = int(abs.y);
    if (!RgbPlane.isInside(vigra::Diff2D(x, y)))
        return sColor();
    const auto& px = RgbPlane(x, y);
    return sColor(px.red(), px.green(), px.blue());
}

unsigned char cPixelCore::AlphaAt(const sPoint& abs) const
{
    const int x = int(abs.x), y = int(abs.y);
    // A point outside the alpha plane reads as fully transparent.
    if (!AlphaPlane.isInside(vigra::Diff2D(x, y)))
        return 0;
    return AlphaPlane(x, y);
}

void cPixelCore::SetPixel(const sPoint& abs, const sColor& c)
{
    const int x = int(abs.x), y = int(abs.y);
    if (RgbPlane.isInside(vigra::Diff2D(x, y)))
        RgbPlane(x, y) = makePixel(c);
}

void cPixelCore::SetAlpha(const sPoint& abs, unsigned char a)
{
    const int x = int(abs.x), y = int(abs.y);
    if (AlphaPlane.isInside(vigra::Diff2D(x, y)))
        AlphaPlane(x, y) = a;
}

namespace {

// Right and bottom bounds below 1 are raised to 1 so that a window of zero
// size at the first column or row still holds that pixel.
Window readWindow(const cPixelCore& img, const sPoint& centre, const sPoint& size)
{
    // The window spans centre minus and plus half the size, after clamping. On 100x100, centre
    // (0.5,0.5) with size (0.2,0.2) gives 40..60 exclusive, which is 400 pixels.
    const sPoint a = img.RelToAbs(centre - size * 0.5f);
    const sPoint b = img.RelToAbs(centre + size * 0.5f);
    Window w{int(a.x), int(a.y), b.x > 1 ? int(b.x) : 1, b.y > 1 ? int(b.y) : 1};
    return w;
}

}  // namespace

sColor cPixelCore::AvgColor(const sPoint& centre, const sPoint& size) const
{
    if (isEmpty(RgbPlane))
        return sColor();
    const Window w = readWindow(*this, centre, size);
    checkWindow(w, RgbPlane);
    const int n = w.count();
    if (n == 0)
        return sColor();
    // The sums are 64-bit: 2^27 pixels at 255 each would overflow a 32-bit int.
    long long r = 0, g = 0, b = 0;
    for (int y = w.y0; y < w.y1; ++y) {
        for (int x = w.x0; x < w.x1; ++x) {
            const auto& px = RgbPlane(x, y);
            r += px.red();
            g += px.green();
            b += px.blue();
        }
    }
    // Integer division truncates, so channel values 10 and 11 average to 10.
    return sColor((unsigned char)(r / n), (unsigned char)(g / n), (unsigned char)(b / n));
}

float cPixelCore::ColorVary(const sPoint& centre, const sPoint& size) const
{
    if (isEmpty(RgbPlane))
        return 0.0f;
    const Window w = readWindow(*this, centre, size);
    checkWindow(w, RgbPlane);
    const int count = w.count();
    if (count == 0)
        return 0.0f;
    // Welford's running update: mean holds the running mean of each channel and sum its sum of
    // squared deviations, all in one pass.
    double mean[3] = {0, 0, 0};
    double sum[3] = {0, 0, 0};
    long long n = 0;
    for (int y = w.y0; y < w.y1; ++y) {
        for (int x = w.x0; x < w.x1; ++x) {
            const auto& px = RgbPlane(x, y);
            ++n;
            for (int c = 0; c < 3; ++c) {
                const double delta = double(px[c]) - mean[c];
                mean[c] += delta / double(n);
                sum[c] += delta * delta * double(n - 1) / double(n);
            }
        }
    }
    // Returns the sum of the three channels' population variances. Two pixels with red 0 and 10,
    // and equal green and blue, give 25.
    return float(sum[0] / double(count) + sum[1] / double(count) + sum[2] / double(count));
}

float cPixelCore::ColorVary(const sPoint& centre, const sPoint& size, const sColor&) const
{
    // The colour argument is ignored, so both overloads give the same result.
    return ColorVary(centre, size);
}

void cPixelCore::SetColor(const sPoint& centre, const sPoint& size, const sColor& c)
{
    if (isEmpty(RgbPlane))
        return;
    const sPoint a = RelToAbs(centre - size * 0.5f);
    const sPoint b = RelToAbs(centre + size * 0.5f);
    // Unlike readWindow there is no raise to 1, so a zero size paints nothing. Centre (0.5,0.5)
    // with size (0.2,0.2) on 100x100 fills columns and rows 40 to 59.
    const Window w{int(a.x), int(a.y), int(b.x), int(b.y)};
    checkWindow(w, RgbPlane);
    const auto px = makePixel(c);
    for (int y = w.y0; y < w.y1; ++y)
        for (int x = w.x0; x < w.x1; ++x)
            RgbPlane(x, y) = px;
}

bool cPixelCore::Copy(const cPixelCore& src, const sPoint& pos)
{
    // Pasting an image onto itself first takes a full copy, so overlapping reads never see pixels
    // that were already overwritten.
    if (&src == this) {
        const cPixelCore copy(src);
        return Copy(copy, pos);
    }
    const int px = int(pos.x), py = int(pos.y);
    // Only the top-left corner must lie inside the image, which makes the clipped widths below at
    // least 1.
    vigra_precondition(RgbPlane.isInside(vigra::Diff2D(px, py)),
                       "cPixelCore::Copy(): the paste position lies outside the image.");
    // Whatever reaches past the right or bottom edge is clipped.
    const int w = std::min(int(src.RgbPlane.width()), int(RgbPlane.width()) - px);
    const int h = std::min(int(src.RgbPlane.height()), int(RgbPlane.height()) - py);
    // Alpha is clipped on its own, since the two planes can differ in size. A 50x50 source pasted
    // at (80,10) into 100x100 copies 20x50 pixels.
    const int aw = std::min({w, int(src.AlphaPlane.width()), int(AlphaPlane.width()) - px});
    const int ah = std::min({h, int(src.AlphaPlane.height()), int(AlphaPlane.height()) - py});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            RgbPlane(px + x, py + y) = src.RgbPlane(x, y);
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x)
            AlphaPlane(px + x, py + y) = src.AlphaPlane(x, y);
    return true;
}

void cPixelCore::Load(const std::string& file)
{
    // Only files whose header names a known format and a sane size reach the
    // decoders.
    bp::CheckImageFile(file);
    cv::Mat m;
    try {
        // IMREAD_UNCHANGED keeps an alpha channel and leaves grey as one channel. Any depth other
        // than 8-bit is refused below.
        m = cv::imread(file, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        // A damaged header (say, an absurd size) trips OpenCV's own checks.
        m.release();
    }
    if (m.empty())
        throw std::runtime_error("Cannot load image " + file + ": damaged or truncated image data");
    const int type = m.type();
    if (type != CV_8UC1 && type != CV_8UC3 && type != CV_8UC4)
        throw file_not_found("Unknown image format!");

    RgbImage rgb(m.cols, m.rows);
    // Alpha starts opaque; only four-channel input overwrites it.
    AlphaImage alpha(m.cols, m.rows, 255);
    for (int y = 0; y < m.rows; ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = 0; x < m.cols; ++x) {
            auto& px = rgb(x, y);
            if (type == CV_8UC1) {
                px = RgbImage::value_type(row[x], row[x], row[x]);
            } else if (type == CV_8UC3) {
                const unsigned char* s = row + 3 * x;
                // OpenCV stores pixels as blue, green, red; they are reordered to red, green, blue
                // here.
                px = RgbImage::value_type(s[2], s[1], s[0]);
            } else {
                const unsigned char* s = row + 4 * x;
                px = RgbImage::value_type(s[2], s[1], s[0]);
                alpha(x, y) = s[3];
            }
        }
    }
    // The planes change only after the whole conversion has finished, so a throw above leaves the
    // previous image intact.
    RgbPlane.swap(rgb);
    AlphaPlane.swap(alpha);
}

bool cPixelCore::Save(const std::string& file) const
{
    // The check is case-sensitive, so "photo.PNG" counts as not a PNG.
    const bool png = endsWith(file, ".png");
    // Any alpha value that is not opaque refuses the save with an exception, rather than silently
    // dropping the transparency.
    if (!png && !isEmpty(AlphaPlane)) {
        for (auto it = AlphaPlane.begin(); it != AlphaPlane.end(); ++it)
            if (*it != 255)
                throw bp::not_implemented_exception("Can only store png with transparency!");
    }
    try {
        const int w = RgbPlane.width(), h = RgbPlane.height();
        if (w <= 0 || h <= 0)
            return false;
        // Only a PNG gets the alpha channel: it is opaque anyway for any other
        // name, and several codecs (PNM, Sun raster) refuse or garble four
        // channels.
        const bool withAlpha = png && AlphaPlane.width() == w && AlphaPlane.height() == h;
        const int channels = png ? 4 : 3;
        cv::Mat bgr(h, w, CV_8UC(channels));
        for (int y = 0; y < h; ++y) {
            unsigned char* d = bgr.ptr<unsigned char>(y);
            for (int x = 0; x < w; ++x, d += channels) {
                const auto& px = RgbPlane(x, y);
                d[0] = px.blue();
                d[1] = px.green();
                d[2] = px.red();
                if (png)
                    d[3] = withAlpha ? AlphaPlane(x, y) : 255;
            }
        }
        std::vector<unsigned char> bytes;
        // The codec is chosen from the extension. An empty or unknown extension ends in false,
        // either through the failed encode or through the caught exception.
        if (!cv::imencode(extensionOf(file), bgr, bytes))
            return false;
        // The target file is touched only after encoding has succeeded.
        bp::AtomicFile out(file);
        out.write(bytes.data(), bytes.size());
        out.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool cPixelCore::Resize(const sPoint& size)
{
    RgbImage scaled(int(size.x), int(size.y));
    vigra::resizeImageLinearInterpolation(srcImageRange(RgbPlane), destImageRange(scaled));

    // The alpha plane follows the new size: stored values where the two
    // overlap, opaque elsewhere.
    AlphaImage alpha(scaled.width(), scaled.height(), 255);
    // Shrinking 100x80 to 50x40 keeps the alpha of the top-left 50x40 block rather than scaling
    // it. Growing to 200x160 keeps the old values in that corner and makes the rest opaque.
    const int w = int(std::min(alpha.width(), AlphaPlane.width()));
    const int h = int(std::min(alpha.height(), AlphaPlane.height()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha(x, y) = AlphaPlane(x, y);

    RgbPlane.swap(scaled);
    AlphaPlane.swap(alpha);
    return true;
}
