/*
 * An 8-bit RGB colour that defaults to black, with its largest channel, its channel sum and exact
 * equality.
 */
#pragma once

#include <algorithm>
#include <ostream>

struct sColor {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;

    sColor() = default;
    sColor(unsigned char r_, unsigned char g_, unsigned char b_) : r(r_), g(g_), b(b_) {}

    unsigned char max() const { return std::max(r, std::max(g, b)); }
    // Summed as int, so white gives 765 rather than wrapping around in unsigned char.
    int sum() const { return int(r) + int(g) + int(b); }
    bool operator==(const sColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const sColor& o) const { return !(*this == o); }
};

// Writes "r.g.b", e.g. 255.128.0.
std::ostream& operator<<(std::ostream& os, const sColor& c);
// Every channel differs by at most tolerance (inclusive).
bool colorsInRange(const sColor& a, const sColor& b, int tolerance);
