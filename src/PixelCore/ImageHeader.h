#pragma once
// What an image file claims to be, read from its first bytes before any
// decoder sees it: the decoders allocate whatever size a header states, and
// some abort the process on files they only half recognise.

#include <iosfwd>
#include <string>

namespace bp {

// The largest image the suite decodes: 2^27 pixels (about 134 megapixels).
// Field cameras give up to about 100 megapixels, which must still load; a
// decoded pixel costs about 7 bytes on its way into a cPixelCore (decoder
// output, RGB plane, alpha plane), so the limit keeps one image below 1 GB.
constexpr long long MaxImagePixels = 1LL << 27;

struct ImageHeader {
    std::string format;  // "JPEG", "PNG", "PNM", "BMP", "TIFF" or "Sun raster"
    long long width = 0;
    long long height = 0;
};

// Reads the signature and the size of a JPEG, PNG, PNM (P1 to P7), BMP,
// classic TIFF (its first image) or Sun raster file: the formats the suite
// writes and field cameras give. False for any other file and for a header
// that is cut short or damaged.
bool ReadImageHeader(std::istream& in, ImageHeader& header);

// Throws std::runtime_error "Cannot load image <file>: <reason>" unless the
// path names a regular file ("not found", "permission denied", "not a
// regular file").
void CheckImagePath(const std::string& file);

// Throws std::runtime_error "Cannot load image <file>: <reason>" unless the
// file can be read and is of a known format with a size of 1 to
// MaxImagePixels pixels.
void CheckImageFile(const std::string& file);

}  // namespace bp
