#pragma once
// Image functions of the script language that VIGRA does not offer in this
// form: a histogram equalisation of grey images and a safe export.

#include <string>

#include <vigra/impex.hxx>
#include <vigra/sized_int.hxx>

namespace bp_script {
// Writes through a temporary file beside `file` (same extension, so the
// export picks the same format) that is renamed over it once it is complete.
// Calls `write(temporaryName)`; removes the temporary file on failure.
template <class Writer>
void writeReplacing(const std::string& file, Writer write);
std::string makeTemporaryBeside(const std::string& file, int& fd);
void finishReplacing(const std::string& tmp, int fd, const std::string& file);
void abandonReplacing(const std::string& tmp, int fd);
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

template <class Writer>
void bp_script::writeReplacing(const std::string& file, Writer write)
{
    int fd = -1;
    const std::string tmp = makeTemporaryBeside(file, fd);
    try {
        write(tmp);
    } catch (...) {
        abandonReplacing(tmp, fd);
        throw;
    }
    finishReplacing(tmp, fd, file);
}
