/*
 * Renders a synthetic photograph of a newt belly, saves it, and returns a box around the body with
 * a margin added. SpotsOf draws each spot's position and size from the animal number, in body
 * coordinates. WriteNewtPhoto maps every pixel into those coordinates. Because of this, the same
 * animal can be painted at any centre and scale.
 */
#include "newt_photo.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "PixelCore.h"

namespace {

struct Spot {
    float u, v, r;
};

std::vector<Spot> SpotsOf(unsigned animal)
{
    // Seeding with the animal number gives each animal the same 28 spots in every photograph.
    std::mt19937 random(animal);
    std::uniform_real_distribution<float> across(-0.7f, 0.7f), along(0.08f, 0.92f), radius(0.12f, 0.3f);
    std::vector<Spot> spots;
    for (int i = 0; i < 28; ++i)
        spots.push_back({across(random), along(random), radius(random)});
    return spots;
}

}  // namespace

sRect WriteNewtPhoto(const NewtPhoto& p, const std::string& file)
{
    // The blue channel is the same on body and spots, so the animal's mask
    // does not see the spots; the pattern does.
    const sColor background(25, 55, 30), body(240, 150, 130), spot(60, 60, 130);
    const std::vector<Spot> spots = SpotsOf(p.animal);
    const float top = p.centreY - p.halfLength;
    // Multiplying a v difference (a fraction of the full length) by this ratio turns it into
    // half-widths, like u. This makes the spots round in the picture.
    const float aspect = 2.0f * p.halfLength / p.halfWidth;

    cPixelCore image(sPoint(p.width, p.height));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float u = (x - p.centreX) / p.halfWidth;
            const float v = (y - top) / (2.0f * p.halfLength);
            const float w = (v - 0.5f) / 0.5f;
            sColor c = background;
            if (u * u + w * w <= 1.0f) {
                c = body;
                for (const Spot& s : spots) {
                    const float du = u - s.u, dv = (v - s.v) * aspect;
                    if (du * du + dv * dv <= s.r * s.r) {
                        c = spot;
                        break;
                    }
                }
            }
            image.SetPixel(sPoint(x, y), c);
        }
    }
    if (!image.Save(file))
        throw std::runtime_error("cannot write " + file);
    // A 12-pixel margin on each side, divided by the picture size to give relative corners.
    const float mx = 12.0f, my = 12.0f;
    return sRect(sPoint((p.centreX - p.halfWidth - mx) / p.width, (top - my) / p.height),
                 sPoint((p.centreX + p.halfWidth + mx) / p.width, (p.centreY + p.halfLength + my) / p.height));
}
