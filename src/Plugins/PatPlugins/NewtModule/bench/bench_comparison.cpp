// Time of the newt comparison: one comparison against the plain reference
// of the tests, side by side on the same pairs of belly patterns (medians,
// pairs of the same and of different animals apart), and the ranking of one
// new pattern against 10,000 stored ones on all cores.

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include "KMPattern.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "comparison_reference.h"
#include "cvconvert.h"

namespace {

struct Spot {
    float x, y, rx, ry, angle;
};

// The spots of one animal, in belly-image pixels.
std::vector<Spot> animal(std::mt19937& rng)
{
    std::uniform_real_distribution<float> px(4, 76), py(8, 312), r(2.5f, 9.0f), a(0, 180);
    std::vector<Spot> spots(12 + rng() % 18);
    for (Spot& s : spots) s = {px(rng), py(rng), r(rng), r(rng), a(rng)};
    return spots;
}

// One photograph of the animal: shifted and stretched a little, with spots
// that grow or shrink, on an unevenly lit belly.
std::unique_ptr<cKMPattern> photograph(const std::vector<Spot>& spots, std::mt19937& rng)
{
    std::uniform_real_distribution<float> shift(-5, 5), stretch(0.96f, 1.04f), grow(0.8f, 1.2f);
    const float dx = shift(rng), dy = shift(rng) * 2, sy = stretch(rng);
    cv::Mat img(320, 80, CV_8UC3);
    for (int y = 0; y < 320; ++y)
        img.row(y).setTo(cv::Scalar(40 + y / 16, 38 + y / 20, 30));
    for (const Spot& s : spots)
        cv::ellipse(img, cv::Point2f(s.x + dx, (s.y - 160) * sy + 160 + dy),
                    cv::Size2f(2 * s.rx * grow(rng), 2 * s.ry * grow(rng)), s.angle, 0, 360,
                    cv::Scalar(225, 170, 25), cv::FILLED);
    cPixelCore belly;
    CVTocImage(img, belly);
    return cKMPattern::createFromImage(belly);
}

struct Population {
    std::vector<std::unique_ptr<cKMPattern>> first, second;  // two photographs per animal

    explicit Population(int animals)
    {
        std::mt19937 rng(20240611);
        for (int i = 0; i < animals; ++i) {
            const std::vector<Spot> spots = animal(rng);
            first.push_back(photograph(spots, rng));
            second.push_back(photograph(spots, rng));
        }
    }
};

const Population& population(int animals)
{
    static Population small(200);
    static std::unique_ptr<Population> large;
    if (animals <= 200) return small;
    if (!large) large = std::make_unique<Population>(animals);
    return *large;
}

double medianOf(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

template <class F>
double microseconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Arg 1: pairs of one animal, 0: of two. Each pair is compared by the
// reference, by patternEquality and by a prepared query (prepared outside
// the timing, as a search prepares it once); every result must agree.
void BM_NewtComparisonAgainstReference(benchmark::State& state)
{
    const bool sameAnimal = state.range(0) == 1;
    const Population& pop = population(200);
    const size_t n = pop.first.size();
    std::vector<double> reference, fast, prepared;
    size_t i = 0, mismatches = 0;
    for (auto _ : state) {
        const cKMPattern& a = *pop.first[i % n];
        const cKMPattern& b = sameAnimal ? *pop.second[i % n] : *pop.second[(i * 7 + 3) % n];
        const PreparedQuery query(a);
        float expected = 0, got = 0, gotPrepared = 0;
        reference.push_back(microseconds([&] { expected = Reference(a, b, a.GetCompareParameters()).run(); }));
        fast.push_back(microseconds([&] { got = patternEquality(a, b); }));
        prepared.push_back(microseconds([&] { gotPrepared = query.compare(b); }));
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(gotPrepared);
        if (!(got == expected && gotPrepared == expected)) ++mismatches;
        ++i;
    }
    const double r = medianOf(reference), f = medianOf(fast), q = medianOf(prepared);
    state.counters["reference_us"] = r;
    state.counters["fast_us"] = f;
    state.counters["prepared_us"] = q;
    state.counters["ratio"] = r / f;
    state.counters["prepared_ratio"] = r / q;
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_NewtComparisonAgainstReference)
    ->ArgName("same_animal")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The fast comparison alone, pairs of the same and of different animals
// alternating.
void BM_OneNewtComparison(benchmark::State& state)
{
    const Population& pop = population(200);
    const size_t n = pop.first.size();
    size_t i = 0;
    for (auto _ : state) {
        const cKMPattern& a = *pop.first[i % n];
        const cKMPattern& b = (i % 2) ? *pop.second[i % n] : *pop.second[(i * 7 + 3) % n];
        benchmark::DoNotOptimize(patternEquality(a, b));
        ++i;
    }
}
BENCHMARK(BM_OneNewtComparison)->Unit(benchmark::kMicrosecond);

void BM_Rank10000OnAllCores(benchmark::State& state)
{
    const Population& pop = population(5000);
    std::vector<const cKMPattern*> stored;
    for (size_t k = 0; k < pop.first.size(); ++k) {
        stored.push_back(pop.first[k].get());
        stored.push_back(pop.second[k].get());
    }
    const cKMPattern probe(*pop.second[17]);
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::pair<float, size_t>> scores(stored.size());
    for (auto _ : state) {
        const PreparedQuery query(probe);  // once per search, as the ranking does
        std::vector<std::thread> threads;
        const size_t share = stored.size() / workers;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                const size_t begin = w * share, end = w + 1 == workers ? stored.size() : begin + share;
                for (size_t k = begin; k < end; ++k) scores[k] = {query.compare(*stored[k]), k};
            });
        for (std::thread& t : threads) t.join();
        std::partial_sort(scores.begin(), scores.begin() + 30, scores.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(scores.front());
    }
    state.counters["threads"] = workers;
    state.counters["best_is_same_animal"] = (scores[0].second == 34 || scores[0].second == 35) ? 1 : 0;
}
BENCHMARK(BM_Rank10000OnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
