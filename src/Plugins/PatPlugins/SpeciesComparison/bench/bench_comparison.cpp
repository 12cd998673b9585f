// Time of the comparison of every species against the plain reference of
// the tests, on the same pairs of the species' own patterns, in processor
// time of the thread: the reference, the fast comparison, a prepared query
// against the cache's form of the stored pattern, and the ratios. Then the
// ranking of one new newt pattern against 10,000 stored ones on all cores.

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "PatternComparer.h"
#include "comparison_reference.h"
#include "species_patterns.h"

namespace {

const species::Population& population(size_t speciesIndex, int animals)
{
    static std::vector<std::unique_ptr<species::Population>> small(species::all().size());
    static std::unique_ptr<species::Population> largeNewts;
    if (animals > 200) {
        if (!largeNewts)
            largeNewts = std::make_unique<species::Population>(species::all()[0], animals, 20240611);
        return *largeNewts;
    }
    auto& p = small[speciesIndex];
    if (!p)
        p = std::make_unique<species::Population>(species::all()[speciesIndex], 200, 20240611);
    return *p;
}

double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

// The processor time the calling thread spends in f: on a machine that
// others share, time during which the thread waits for a processor would
// weigh on long calls more than on short ones.
template <class F>
double microseconds(F&& f)
{
    const double t0 = threadMicroseconds();
    f();
    return threadMicroseconds() - t0;
}

// Arg: the species. The same 400 pairs (of one animal and of two,
// alternating) are compared by the reference once, then five times each by
// patternEquality and by a prepared query against the cache's form of the
// stored pattern (both made ready outside the timing, as a search does);
// means per pair, and every result must agree with the reference.
void BM_ComparisonAgainstReference(benchmark::State& state)
{
    const size_t which = static_cast<size_t>(state.range(0));
    const species::Population& pop = population(which, 200);
    const size_t n = pop.first.size(), pairs = 2 * n, rounds = 5;
    auto first = [&](size_t i) -> const cContinousPattern& { return *pop.first[i / 2]; };
    auto second = [&](size_t i) -> const cContinousPattern& {
        return (i % 2) ? *pop.second[i / 2] : *pop.second[(i / 2 * 7 + 3) % n];
    };
    std::vector<PreparedQuery> queries;
    std::vector<PreparedStored> stored;
    for (size_t i = 0; i < pairs; ++i) {
        if (i % 2 == 0)
            queries.emplace_back(first(i));
        stored.emplace_back(second(i));
    }
    double reference = 0, fast = 0, prepared = 0;
    size_t mismatches = 0;
    for (auto _ : state) {
        std::vector<float> expected(pairs);
        reference += microseconds([&] {
            for (size_t i = 0; i < pairs; ++i)
                expected[i] = Reference(first(i), second(i), first(i).GetCompareParameters()).run();
        });
        std::vector<float> got(pairs), gotPrepared(pairs);
        fast += microseconds([&] {
            for (size_t r = 0; r < rounds; ++r)
                for (size_t i = 0; i < pairs; ++i)
                    got[i] = patternEquality(first(i), second(i));
        });
        // Query by query, as a search uses one query for every stored pattern.
        prepared += microseconds([&] {
            for (size_t q = 0; q < queries.size(); ++q)
                for (size_t r = 0; r < rounds; ++r)
                    for (size_t i = 2 * q; i < 2 * q + 2; ++i)
                        gotPrepared[i] = queries[q].compare(stored[i]);
        });
        for (size_t i = 0; i < pairs; ++i)
            mismatches += !(got[i] == expected[i] && gotPrepared[i] == expected[i]);
    }
    const double runs = static_cast<double>(state.iterations());
    const double r = reference / (runs * pairs), f = fast / (runs * pairs * rounds),
                 q = prepared / (runs * pairs * rounds);
    state.SetLabel(species::all()[which].name);
    state.counters["reference_us"] = r;
    state.counters["fast_us"] = f;
    state.counters["prepared_us"] = q;
    state.counters["ratio"] = r / f;
    state.counters["prepared_ratio"] = r / q;
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_ComparisonAgainstReference)
    ->ArgName("species")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The prepared comparison alone, pairs of one and of two animals
// alternating.
void BM_OnePreparedComparison(benchmark::State& state)
{
    const size_t which = static_cast<size_t>(state.range(0));
    const species::Population& pop = population(which, 200);
    const size_t n = pop.first.size();
    std::vector<PreparedQuery> queries;
    std::vector<PreparedStored> stored;
    for (size_t k = 0; k < 20; ++k) {
        queries.emplace_back(*pop.first[k]);
        stored.emplace_back(*pop.second[k]);
        stored.emplace_back(*pop.second[(k * 7 + 3) % n]);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(queries[i % queries.size()].compare(stored[(i % queries.size()) * 2 + i % 2]));
        ++i;
    }
    state.SetLabel(species::all()[which].name);
}
BENCHMARK(BM_OnePreparedComparison)->ArgName("species")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_Rank10000NewtsOnAllCores(benchmark::State& state)
{
    const species::Population& pop = population(0, 5000);
    std::vector<PreparedStored> stored;
    for (size_t k = 0; k < pop.first.size(); ++k) {
        stored.emplace_back(*pop.first[k]);
        stored.emplace_back(*pop.second[k]);
    }
    const cContinousPattern& probe = *pop.second[17];
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::pair<float, size_t>> scores(stored.size());
    for (auto _ : state) {
        const PreparedQuery query(probe);  // once per search, as the ranking does
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                for (size_t k; (k = next.fetch_add(1)) < stored.size();)
                    scores[k] = {query.compare(stored[k]), k};
            });
        for (std::thread& t : threads)
            t.join();
        std::partial_sort(scores.begin(), scores.begin() + 30, scores.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(scores.front());
    }
    state.counters["threads"] = workers;
    state.counters["best_is_same_animal"] = (scores[0].second == 34 || scores[0].second == 35) ? 1 : 0;
}
BENCHMARK(BM_Rank10000NewtsOnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
