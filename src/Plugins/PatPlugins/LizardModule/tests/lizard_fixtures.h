#pragma once
// Belly images for the lizard tests: a light, textured belly with dark
// scales, opaque unless a test makes areas transparent.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "Image.h"

inline cImage LizardBelly(unsigned seed = 1, sPoint size = sPoint(80, 320))
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> light(170, 240);
    cImage image(size);
    for (int y = 0; y < int(size.y); ++y)
        for (int x = 0; x < int(size.x); ++x) {
            const unsigned char v = static_cast<unsigned char>(light(rng));
            image.SetPixel(sPoint(x, y), sColor(v, static_cast<unsigned char>(v - 20), static_cast<unsigned char>(v - 60)));
        }
    std::uniform_int_distribution<int> px(4, int(size.x) - 5), py(4, int(size.y) - 5);
    for (int s = 0; s < 30; ++s) {
        const int cx = px(rng), cy = py(rng);
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                image.SetPixel(sPoint(x, y), sColor(30, 25, 20));
    }
    return image;
}

// Alpha 0 on the pixels [x0, x1] x [y0, y1].
inline void MakeTransparent(cImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.SetAlpha(sPoint(x, y), 0);
}

// A fresh folder of its own for each call, removed at exit.
inline std::string LizardTempDir()
{
    static std::string base;
    static int count = 0;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lizard_tests.XXXXXX";
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("cannot make a temporary folder");
        base = pattern;
        std::atexit([] { std::filesystem::remove_all(base); });
    }
    const std::string dir = base + "/" + std::to_string(++count);
    std::filesystem::create_directories(dir);
    return dir;
}
