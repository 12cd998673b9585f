// The drawable image's data and constructors, without the toolkit: headless
// libraries (region model, species algorithms, the script language) hold
// cImage and link only this. Its drawing is in Image.cpp (library Image).
#include "Image.h"

cImage::cImage() = default;
cImage::cImage(const cImage& other) = default;
cImage::cImage(const cPixelCore& other) : cPixelCore(other) {}
cImage::cImage(const std::string& file) : cPixelCore(file) {}
cImage::cImage(const cPixelCore& src, const sRect& area) : cPixelCore(src, area) {}
cImage::cImage(const sPoint& size) : cPixelCore(size) {}
cImage::cImage(const RgbImage& rgb) : cPixelCore(rgb) {}
cImage& cImage::operator=(const cImage& other) = default;
cImage::~cImage() = default;
