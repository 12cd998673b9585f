/*
 * Fixture helpers for the script tests. colourImage builds an RGB cImage pixel by pixel from a
 * callback, and the greyImage overloads route grey values through it with three equal channels.
 * rowsOf reads one channel of a cImage, or a grey image, back into row-major int rows for
 * comparison, and valuesOf collects the distinct values. run and applyError parse a script from a
 * string, apply it to an input into a fresh output, and return the rows or the runtime_error text.
 */
#pragma once
// Small image fixtures for the script and outline tests.

#include <functional>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "Image.h"
#include "ImageTransformation.h"
#include "SpeciesAlgorithm.h"

namespace scripttest {

typedef ImageTransformation::GrayImage Gray;
typedef std::vector<std::vector<int>> Rows;

inline cImage colourImage(int w, int h, const std::function<sColor(int, int)>& colour)
{
    cPixelCore::RgbImage rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const sColor c = colour(x, y);
            rgb(x, y) = vigra::RGBValue<unsigned char>(c.r, c.g, c.b);
        }
    return cImage(cPixelCore(rgb));
}

// A grey photograph from literal rows (row-major, one int per pixel).
inline cImage greyImage(const Rows& rows)
{
    const int h = static_cast<int>(rows.size());
    // front() needs at least one row, and the width comes from the first row alone, so every row
    // must be at least that long.
    const int w = static_cast<int>(rows.front().size());
    return colourImage(w, h, [&rows](int x, int y) {
        // The cast keeps only the low byte, so values outside 0..255 wrap, e.g. 256 becomes 0 and
        // -1 becomes 255.
        const unsigned char v = static_cast<unsigned char>(rows[y][x]);
        return sColor(v, v, v);
    });
}

inline cImage greyImage(int w, int h, const std::function<int(int, int)>& value)
{
    return colourImage(w, h, [&value](int x, int y) {
        const unsigned char v = static_cast<unsigned char>(value(x, y));
        return sColor(v, v, v);
    });
}

// channel indexes the RGB value: 0 red, 1 green, 2 blue.
inline Rows rowsOf(const cImage& img, int channel = 0)
{
    const cPixelCore::RgbImage& rgb = img.GetvImage();
    Rows rows(rgb.height(), std::vector<int>(rgb.width()));
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            rows[y][x] = rgb(x, y)[channel];
    return rows;
}

inline Rows rowsOf(const Gray& img)
{
    Rows rows(img.height(), std::vector<int>(img.width()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            rows[y][x] = img(x, y);
    return rows;
}

inline std::set<int> valuesOf(const Rows& rows)
{
    std::set<int> values;
    for (const auto& r : rows)
        values.insert(r.begin(), r.end());
    return values;
}

// Runs a script on the red channel of `in` and returns the output's rows.
inline Rows run(const std::string& script, const cImage& in, int channel = 0)
{
    std::istringstream s(script);
    ImageTransformation t(s);
    cImage out;
    t.Apply(in, out, channel);
    return rowsOf(out);
}

// Always runs on channel 0, which for a grey fixture holds the grey value.
inline Rows run(const std::string& script, const Rows& in) { return run(script, greyImage(in)); }

// The text of the runtime error that applying the script gives, or "(applied)".
inline std::string applyError(const std::string& script, const cImage& in)
{
    std::istringstream s(script);
    ImageTransformation t(s);
    cImage out;
    try {
        t.Apply(in, out, 0);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(applied)";
}

}  // namespace scripttest
