#pragma once
// Image functions of the script language that VIGRA does not offer in this
// form: a histogram equalisation of grey images and a safe export.

#include <functional>
#include <string>

#include <vigra/impex.hxx>
#include <vigra/sized_int.hxx>

namespace bp_script {
// Replaces `file` through the suite's atomic writer: `write` gets the name of
// a temporary file beside it (same extension, so an export picks the same
// format). Throws when nothing was written or the file cannot be replaced.
void writeReplacing(const std::string& file, const std::function<void(const std::string&)>& write);
}  // namespace bp_script

namespace vigra {

// Each value v becomes the integer part of 255 * (share of pixels <= v).
template <class SrcIterator, class SrcAccessor, class DestIterator, class DestAccessor>
void histogramEqualization(SrcIterator sul, SrcIterator slr, SrcAccessor sa, DestIterator dul,
                           DestAccessor da)
{
    UInt32 hist[256] = {0};
    double n = 0.0;
    for (SrcIterator y = sul; y.y != slr.y; ++y.y) {
        SrcIterator x = y;
        for (; x.x != slr.x; ++x.x) {
            ++hist[static_cast<unsigned char>(sa(x))];
            n += 1.0;
        }
    }
    unsigned char lut[256];
    double cumulative = 0.0;
    for (int v = 0; v < 256; ++v) {
        cumulative += hist[v];
        lut[v] = static_cast<unsigned char>(static_cast<int>(cumulative / n * 255.0));
    }
    DestIterator dy = dul;
    for (SrcIterator y = sul; y.y != slr.y; ++y.y, ++dy.y) {
        SrcIterator x = y;
        DestIterator dx = dy;
        for (; x.x != slr.x; ++x.x, ++dx.x)
            da.set(lut[static_cast<unsigned char>(sa(x))], dx);
    }
}

// Exports an 8-bit grey image; the format follows the file name's extension.
template <class Image>
void SaveImg(const Image& image, const std::string& file)
{
    bp_script::writeReplacing(file, [&image](const std::string& target) {
        ImageExportInfo info(target.c_str(), "w");
        exportImage(srcImageRange(image), info);
    });
}

}  // namespace vigra

