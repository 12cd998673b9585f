/*
 * Renders a synthetic belly photograph pixel by pixel and returns where a test should drag to mark
 * it. Sixteen blotches come from a generator seeded with the animal number, so one seed gives one
 * layout in belly coordinates. Each pixel inside the body ellipse is tested against the blotches.
 * The image is then saved, and the cut and belly boxes are returned as fractions of the
 * photograph's size.
 */
#include "toad_photo.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "PixelCore.h"

namespace {

struct Blotch {
    float u, v, r;
};

std::vector<Blotch> BlotchesOf(unsigned animal) {
    std::mt19937 random(animal);
    // Blotch centres stay between 0.05 and 0.95 of the belly box, and radii are in units of the
    // belly height.
    std::uniform_real_distribution<float> across(0.05f, 0.95f), radius(0.05f, 0.11f);
    std::vector<Blotch> blotches;
    for (int i = 0; i < 16; ++i)
        blotches.push_back({across(random), across(random), radius(random)});
    return blotches;
}

}  // namespace

ToadPhotoMarks WriteToadPhoto(const ToadPhoto& p, const std::string& file) {
    const sColor background(60, 90, 50), body(35, 35, 40), blotch(240, 150, 30);
    const std::vector<Blotch> blotches = BlotchesOf(p.animal);
    const float cx = p.left + p.bellyWidth / 2.0f, cy = p.top + p.bellyHeight / 2.0f;
    // The body reaches a little beyond the belly box on every side.
    const float rx = p.bellyWidth * 0.62f, ry = p.bellyHeight * 0.62f;

    cPixelCore image(sPoint(p.width, p.height));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // ex and ey put the body ellipse at radius 1. With the default photo it is centred at
            // (320, 235) with radii of 186 by 130.2 pixels.
            const float ex = (x - cx) / rx, ey = (y - cy) / ry;
            sColor c = background;
            if (ex * ex + ey * ey <= 1.0f) {
                c = body;
                const float u = (x - p.left) / p.bellyWidth, v = (y - p.top) / p.bellyHeight;
                for (const Blotch& b : blotches) {
                    // Round in belly coordinates, whatever the box's aspect.
                    const float du = (u - b.u) * p.bellyWidth / p.bellyHeight, dv = v - b.v;
                    // With the default 300 by 210 box, a blotch of radius 0.1 reaches 21 pixels
                    // both across and down.
                    if (du * du + dv * dv <= b.r * b.r) {
                        c = blotch;
                        break;
                    }
                }
            }
            image.SetPixel(sPoint(x, y), c);
        }
    }
    if (!image.Save(file))
        throw std::runtime_error("cannot write " + file);

    const float w = float(p.width), h = float(p.height);
    ToadPhotoMarks marks;
    // The cut lies 10 pixels outside the body ellipse. With the defaults it runs from (124, 94.8)
    // to (516, 375.2), or about (0.194, 0.198) to (0.806, 0.782).
    marks.cut = sRect(sPoint((cx - rx - 10) / w, (cy - ry - 10) / h), sPoint((cx + rx + 10) / w, (cy + ry + 10) / h));
    marks.belly = sRect(sPoint(p.left / w, p.top / h), sPoint((p.left + p.bellyWidth) / w, (p.top + p.bellyHeight) / h));
    return marks;
}
