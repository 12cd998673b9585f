/*
 * Draws synthetic belly pictures. SpotsOf derives the spot layout from the animal seed in body
 * coordinates, and SpineAt and HalfWidthAt give the body's outline per row. DrawSalamander paints
 * background, label, belly and spots pixel by pixel. Because spots are placed relative to the
 * spine and the half width, one seed gives the same pattern after the body is moved or scaled.
 */
#include "salamander_photo.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Spot {
    float u, v, r;  // across (-1..1 of the half width), along (0..1), radius in pixels
};

// Roughly in pairs across the spine and spread over the whole length, as on
// a salamander's belly.
std::vector<Spot> SpotsOf(const SalamanderBody& body)
{
    // Seeding with the animal number makes the layout reproducible: the same animal always yields
    // the same spots.
    std::mt19937 random(body.animal);
    std::uniform_real_distribution<float> across(0.15f, 0.85f), unit(0.0f, 1.0f), radius(5.0f, 10.0f),
        jitter(-0.04f, 0.04f);
    // Pairs are rounded up and the list is cut back to body.spots afterwards, so an odd count
    // drops the last mirrored spot; 0 spots gives an empty list.
    const int pairs = (body.spots + 1) / 2;
    std::vector<Spot> spots;
    for (int k = 0; k < pairs; ++k) {
        // Each pair gets its own slice of the length: with 13 pairs, pair k lies between 0.06 +
        // 0.88k/13 and 0.06 + 0.88(k+1)/13, which keeps spots off the first and last 6 % of the
        // body.
        const Spot s{across(random), 0.06f + 0.88f * (float(k) + unit(random)) / float(pairs), radius(random)};
        spots.push_back(s);
        // The partner is mirrored across the spine, with small jitter in both directions and a
        // radius of its own.
        spots.push_back({-s.u + jitter(random), s.v + jitter(random), radius(random)});
    }
    spots.resize(size_t(body.spots));
    return spots;
}

}  // namespace

float SpineAt(const SalamanderBody& body, float row)
{
    const float v = (row - body.top) / body.length;
    // The bend follows half a sine wave: zero at the first and last body rows, full at mid-body.
    return body.centreX + body.bend * std::sin(3.14159265f * v);
}

float HalfWidthAt(const SalamanderBody& body, float row)
{
    // A superellipse: flat sides, rounded head and tail.
    const float w = std::fabs(2.0f * (row - body.top) / body.length - 1.0f);
    if (w >= 1.0f)
        return 0.0f;
    return body.halfWidth * std::pow(1.0f - std::pow(w, 6.0f), 1.0f / 6.0f);
}

cPixelCore DrawSalamander(const SalamanderBody& body)
{
    const sColor background(10, 10, 14), belly(60, 56, 60), yellow(235, 200, 30), label(245, 245, 240);
    const std::vector<Spot> spots = SpotsOf(body);
    // The label starts six pixels right of the body's rightmost extent, counting the bend only
    // when it is positive.
    const float labelLeft = body.centreX + std::max(body.bend, 0.0f) + body.halfWidth + 6.0f;
    const float labelTop = body.top + 0.6f * body.length, labelBottom = body.top + 0.9f * body.length;
    cPixelCore image(sPoint(float(body.width), float(body.height)));
    for (int y = 0; y < body.height; ++y) {
        const float spine = SpineAt(body, float(y));
        const float half = HalfWidthAt(body, float(y));
        for (int x = 0; x < body.width; ++x) {
            sColor c = background;
            if (float(y) >= labelTop && float(y) < labelBottom && float(x) >= labelLeft &&
                float(x) < labelLeft + body.labelWidth)
                c = label;
            // Body pixels overwrite the label. Each spot's centre uses the spine at the spot's own
            // row, so spots follow the bend.
            if (std::fabs(float(x) - spine) < half) {
                c = belly;
                for (const Spot& s : spots) {
                    const float sy = body.top + s.v * body.length;
                    const float sx = SpineAt(body, sy) + s.u * body.halfWidth;
                    const float dx = float(x) - sx, dy = float(y) - sy;
                    if (dx * dx + dy * dy <= s.r * s.r) {
                        c = yellow;
                        break;
                    }
                }
            }
            image.SetPixel(sPoint(float(x), float(y)), c);
        }
    }
    return image;
}
