#pragma once
// The image of the whole suite: 8-bit RGB with a separate 8-bit alpha plane
// and a name, addressed in pixels (absolute) or in fractions of the size
// (relative).

#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "color.h"
#include "geometry.h"

class cPixelCore {
public:
    typedef vigra::BasicImage<vigra::RGBValue<unsigned char>> RgbImage;
    typedef vigra::BasicImage<unsigned char> AlphaImage;

    cPixelCore();
    explicit cPixelCore(const sPoint& size);
    explicit cPixelCore(const RgbImage& rgb);
    explicit cPixelCore(const std::string& file);
    // Crops a relative area; the result is two pixels wider and higher than
    // the truncated extent, the margin black and transparent.
    cPixelCore(const cPixelCore& src, const sRect& area);
    cPixelCore(const cPixelCore& other);
    cPixelCore& operator=(const cPixelCore& other);
    virtual ~cPixelCore();

    sPoint GetSize() const;
    sPoint RelToAbs(const sPoint& rel) const;
    sPoint AbsToRel(const sPoint& abs) const;

    RgbImage& GetvImage() { return RgbPlane; }
    const RgbImage& GetvImage() const { return RgbPlane; }
    AlphaImage& GetAlphaImage() { return AlphaPlane; }
    const AlphaImage& GetAlphaImage() const { return AlphaPlane; }

    // Pixel access: no bounds check, the caller passes a point inside.
    sColor ColorAt(const sPoint& rel) const;
    sColor PixelAt(const sPoint& abs) const;
    unsigned char AlphaAt(const sPoint& abs) const;
    void SetPixel(const sPoint& abs, const sColor& c);
    void SetAlpha(const sPoint& abs, unsigned char a);

    // Windows: centre and size relative.
    sColor AvgColor(const sPoint& centre, const sPoint& size) const;
    float ColorVary(const sPoint& centre, const sPoint& size) const;
    float ColorVary(const sPoint& centre, const sPoint& size, const sColor& c) const;
    void SetColor(const sPoint& centre, const sPoint& size, const sColor& c);
    bool Copy(const cPixelCore& src, const sPoint& pos);

    void Load(const std::string& file);
    bool Save(const std::string& file) const;
    virtual bool Resize(const sPoint& size);

protected:
    RgbImage RgbPlane;
    AlphaImage AlphaPlane;
    std::string ImageName;
};
