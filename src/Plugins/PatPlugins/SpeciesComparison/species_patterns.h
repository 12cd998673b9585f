#pragma once
// Belly patterns of all five species made the way the modules make them:
// photographs of spotted bellies, two of each animal, shifted, stretched and
// with spots that grow or shrink, turned into patterns by each species' own
// class (and so compared with its own parameters); the lizard's photographs
// carry painted-out areas, which become its ignore mask. Shared by the
// comparison's test and benchmark over the species.

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "GUPattern.h"
#include "Image.h"
#include "KMPattern.h"
#include "LZPattern.h"
#include "PixelCore.h"
#include "RUPattern.h"
#include "SAPattern.h"
#include "cvconvert.h"

namespace species {

struct Spot {
    float x, y, rx, ry, angle;
};

struct Species {
    const char* name;
    cv::Size belly;  // the straightened belly image
    cv::Scalar background, spot;
    bool paintedOut;  // areas the user painted out (the lizard's mask)
    std::function<std::unique_ptr<cContinousPattern>(const cImage&)> make;
};

inline const std::vector<Species>& all()
{
    static const std::vector<Species> table = {
        {"newt", {80, 320}, {40, 38, 30}, {225, 170, 25}, false,
         [](const cImage& i) { return std::unique_ptr<cContinousPattern>(cKMPattern::createFromImage(i)); }},
        {"salamander", {80, 320}, {25, 22, 20}, {240, 200, 20}, false,
         [](const cImage& i) { return std::unique_ptr<cContinousPattern>(SAPattern::createFromImage(i)); }},
        {"fire-bellied toad", {200, 140}, {30, 30, 35}, {230, 70, 20}, false,
         [](const cImage& i) { return std::unique_ptr<cContinousPattern>(cRUPattern::createFromImage(i)); }},
        {"yellow-bellied toad", {200, 140}, {45, 50, 60}, {240, 210, 30}, false,
         [](const cImage& i) { return std::unique_ptr<cContinousPattern>(cGUPattern::createFromImage(i)); }},
        {"lizard", {80, 320}, {210, 190, 150}, {40, 35, 30}, true,
         [](const cImage& i) { return std::unique_ptr<cContinousPattern>(LZPattern::createFromImage(i)); }},
    };
    return table;
}

// The spots of one animal, in belly-image pixels.
inline std::vector<Spot> animal(const Species& s, std::mt19937& rng)
{
    const float w = float(s.belly.width), h = float(s.belly.height), unit = std::min(w, h) / 80.0f;
    std::uniform_real_distribution<float> px(0.05f * w, 0.95f * w), py(0.03f * h, 0.97f * h),
        r(2.5f * unit, 9.0f * unit), a(0, 180);
    std::vector<Spot> spots(12 + rng() % 18);
    for (Spot& p : spots)
        p = {px(rng), py(rng), r(rng), r(rng), a(rng)};
    return spots;
}

// One photograph of the animal's belly made into the species' pattern.
inline std::unique_ptr<cContinousPattern> photograph(const Species& s, const std::vector<Spot>& spots,
                                                     std::mt19937& rng)
{
    std::uniform_real_distribution<float> shift(-5, 5), stretch(0.96f, 1.04f), grow(0.8f, 1.2f);
    const float dx = shift(rng), dy = shift(rng) * 2, sy = stretch(rng), cy = s.belly.height / 2.0f;
    cv::Mat img(s.belly, CV_8UC3);
    for (int y = 0; y < img.rows; ++y)
        img.row(y).setTo(s.background + cv::Scalar(y / 16, y / 20, 0));
    for (const Spot& p : spots)
        cv::ellipse(img, cv::Point2f(p.x + dx, (p.y - cy) * sy + cy + dy),
                    cv::Size2f(2 * p.rx * grow(rng), 2 * p.ry * grow(rng)), p.angle, 0, 360, s.spot, cv::FILLED);
    cPixelCore pixels;
    CVTocImage(img, pixels);
    cImage belly(pixels);
    if (s.paintedOut) {
        // A few painted-out patches, some of them large.
        for (int n = int(rng() % 4); n > 0; --n) {
            const int w = 2 + int(rng() % 30), h = 2 + int(rng() % 80);
            const int x0 = int(rng() % unsigned(s.belly.width - w)), y0 = int(rng() % unsigned(s.belly.height - h));
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    belly.SetAlpha(sPoint(float(x), float(y)), 0);
        }
    }
    return s.make(belly);
}

// Two photographs of each of n animals: first[i] and second[i] show animal i.
struct Population {
    std::vector<std::unique_ptr<cContinousPattern>> first, second;

    Population(const Species& s, int n, unsigned seed)
    {
        std::mt19937 rng(seed);
        for (int i = 0; i < n; ++i) {
            const std::vector<Spot> spots = animal(s, rng);
            first.push_back(photograph(s, spots, rng));
            second.push_back(photograph(s, spots, rng));
        }
    }
};

}  // namespace species
