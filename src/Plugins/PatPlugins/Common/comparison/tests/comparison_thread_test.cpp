// Comparisons on many threads at once, as the ranking runs them; also built
// under ThreadSanitizer.

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PatternComparer.h"
#include "comparison_fixtures.h"

namespace {

struct Stored {
    TestPattern probe{sPoint(80, 320), newtLikeParameters()};
    std::vector<std::unique_ptr<TestPattern>> patterns;

    Stored()
    {
        std::mt19937 rng(99);
        blobs(probe, rng, 0, 0);
        for (int i = 0; i < 64; ++i) {
            patterns.push_back(std::make_unique<TestPattern>(sPoint(80, 320), newtLikeParameters()));
            blobs(*patterns.back(), rng, int(rng() % 5) - 2, int(rng() % 7) - 3);
        }
        // Some with striking areas or ignored cells, which take other paths.
        patterns[5]->AddStrikingArea(sRect(sPoint(0.1f, 0.1f), sPoint(0.8f, 0.4f)));
        patterns[5]->lookForAreas(1);
        for (int y = 0; y < 30; ++y)
            patterns[9]->ignoreCell(y % 20, y);
    }
};

// Every thread compares all patterns, in its own order; scores[t][i].
template <class Compare>
std::vector<std::vector<float>> onEightThreads(size_t n, Compare&& compare)
{
    std::vector<std::vector<float>> scores(8, std::vector<float>(n));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < n; ++k) {
                const size_t i = (k + size_t(t) * 8) % n;
                scores[t][i] = compare(t, i);
            }
        });
    for (std::thread& th : threads)
        th.join();
    return scores;
}

}  // namespace

TEST(PatternComparer, ConcurrentComparisonsGiveTheSameScores)
{
    const Stored s;
    std::vector<float> serial;
    for (const auto& p : s.patterns)
        serial.push_back(patternEquality(s.probe, *p));

    const auto parallel = onEightThreads(serial.size(), [&](int t, size_t i) {
        // Odd threads switch parameters between comparisons, so that their
        // own prepared state keeps changing.
        if (t % 2)
            patternEquality(*s.patterns[i], s.probe, plainGrid(2, 3));
        return patternEquality(s.probe, *s.patterns[i]);
    });
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(parallel[t], serial) << "thread " << t;
}

TEST(PreparedQuery, OneQueryServesManyThreadsAtOnce)
{
    const Stored s;
    const PreparedQuery query(s.probe);
    std::vector<float> serial;
    for (const auto& p : s.patterns)
        serial.push_back(patternEquality(s.probe, *p));

    // Half the threads against the patterns, half against their cached
    // form, which all threads share.
    std::vector<PreparedStored> cached;
    for (const auto& p : s.patterns)
        cached.emplace_back(*p);
    const auto parallel = onEightThreads(serial.size(), [&](int t, size_t i) {
        return t % 2 ? query.compare(cached[i]) : query.compare(*s.patterns[i]);
    });
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(parallel[t], serial) << "thread " << t;
}
