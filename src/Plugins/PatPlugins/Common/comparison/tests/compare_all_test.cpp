// All against all on worker threads: every pair once with the score of the
// plain comparison, each worker's results in list order, and errors of a
// comparison or of the receiver ending the run in the caller. Also built
// under ThreadSanitizer.

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CompareAll.h"
#include "Interruption.h"
#include "PatternComparer.h"
#include "comparison_fixtures.h"

namespace {

// Owns every test pattern. first and second hold pointers into owned, with the first patterns
// before the second ones, so owned[nFirst + k] is second[k]. The fixed seed 7 makes two Lists of
// the same sizes hold the same data.
struct Lists {
    std::vector<std::unique_ptr<TestPattern>> owned;
    std::vector<const cContinousPattern*> first, second;

    Lists(size_t nFirst, size_t nSecond)
    {
        std::mt19937 rng(7);
        // Each pattern is 80 x 320 with blob offsets drawn from the shared generator: rng() % 5 -
        // 2 lies in -2..2 and rng() % 7 - 3 in -3..3. The returned pointer stays valid while owned
        // grows, since each pattern lives behind its own unique_ptr.
        auto make = [&] {
            owned.push_back(std::make_unique<TestPattern>(sPoint(80, 320), newtLikeParameters()));
            blobs(*owned.back(), rng, int(rng() % 5) - 2, int(rng() % 7) - 3);
            return owned.back().get();
        };
        for (size_t k = 0; k < nFirst; ++k)
            first.push_back(make());
        for (size_t k = 0; k < nSecond; ++k)
            second.push_back(make());
        // Only with at least four second patterns do indices nFirst + 1 and nFirst + 3 both exist.
        // The second one gets one area, made its parts by flag 1, and the fourth gets 30 ignored
        // cells at x = y % 20.
        if (nSecond > 3) {
            // Other paths of the comparison: striking areas, ignored cells.
            owned[nFirst + 1]->AddStrikingArea(sRect(sPoint(0.1f, 0.1f), sPoint(0.8f, 0.4f)));
            owned[nFirst + 1]->lookForAreas(1);
            for (int y = 0; y < 30; ++y)
                owned[nFirst + 3]->ignoreCell(y % 20, y);
        }
    }
};

// What the sink saw, per calling thread, in order of arrival.
struct Received {
    std::mutex mutex;  // only to check that the sink is never entered twice at once
    int batches = 0;
    size_t largest = 0;
    std::map<std::thread::id, std::vector<PairScore>> perThread;

    PairSink sink()
    {
        return [this](const PairScore* pairs, size_t n) {
            // try_to_lock never waits, so a batch arriving while another is handled fails the
            // assertion instead of queuing behind it. The failed assertion returns from the lambda
            // before the map is touched.
            std::unique_lock<std::mutex> alone(mutex, std::try_to_lock);
            ASSERT_TRUE(alone.owns_lock()) << "two batches at once";
            ++batches;
            largest = std::max(largest, n);
            // Keyed by thread id, so the order checks below see each worker's results in the order
            // that worker delivered them.
            auto& mine = perThread[std::this_thread::get_id()];
            mine.insert(mine.end(), pairs, pairs + n);
        };
    }
};

}  // namespace

TEST(CompareAll, EveryPairOnceWithThePlainScoreAndEachWorkerInListOrder)
{
    struct Case {
        size_t nFirst, nSecond;
        int workers;
        size_t batch;
    };
    const Case cases[] = {
        {6, 5, 1, 32},  // one worker: all results in list order
        {9, 7, 4, 5},   // batches end inside a row
        {3, 6, 8, 1},   // fewer patterns than workers: one worker each
        {12, 4, 22, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nFirst << " x " << c.nSecond << " on " << c.workers << " workers");
        const Lists l(c.nFirst, c.nSecond);
        const CompareParameters p = newtLikeParameters();
        Received got;
        compareAllAgainstAll(l.first, l.second, p, c.workers, got.sink(), c.batch);

        EXPECT_LE(got.largest, c.batch);
        // Results come from no more threads than there are workers, and from no more than there
        // are first patterns: 12 for the case with 22 workers.
        EXPECT_LE(got.perThread.size(), std::min<size_t>(c.workers, c.nFirst));
        // One counter per pair at first * nSecond + second; for 9 x 7, pair (2, 3) is slot 17.
        std::vector<int> seen(c.nFirst * c.nSecond, 0);
        for (const auto& [thread, pairs] : got.perThread) {
            for (size_t k = 0; k < pairs.size(); ++k) {
                const PairScore& r = pairs[k];
                ASSERT_LT(r.first, c.nFirst);
                ASSERT_LT(r.second, c.nSecond);
                ++seen[r.first * c.nSecond + r.second];
                // Exact float equality with the plain comparison under the same parameters, with
                // no tolerance.
                EXPECT_EQ(r.score, patternEquality(*l.first[r.first], *l.second[r.second], p));
                if (k > 0) {
                    const PairScore& before = pairs[k - 1];
                    // Within one thread the pairs rise strictly by first, then by second.
                    EXPECT_TRUE(before.first < r.first || (before.first == r.first && before.second < r.second))
                        << "out of order after (" << before.first << ", " << before.second << ")";
                }
            }
        }
        EXPECT_EQ(seen, std::vector<int>(c.nFirst * c.nSecond, 1));
    }
}

TEST(CompareAll, AListCompareWithItselfScoresOneOnTheDiagonal)
{
    const Lists l(5, 0);
    Received got;
    // The same list on both sides: the five pairs (k, k) compare a pattern with itself and must
    // score exactly 1.
    compareAllAgainstAll(l.first, l.first, newtLikeParameters(), 3, got.sink(), 2);
    int diagonal = 0;
    for (const auto& entry : got.perThread)
        for (const PairScore& r : entry.second)
            if (r.first == r.second) {
                EXPECT_EQ(r.score, 1.0f);
                ++diagonal;
            }
    EXPECT_EQ(diagonal, 5);
}

TEST(CompareAll, EmptyListsCompareNothing)
{
    const Lists l(3, 3);
    const std::vector<const cContinousPattern*> none;
    Received got;
    // An empty first or second list delivers no batch at all.
    compareAllAgainstAll(none, l.second, newtLikeParameters(), 4, got.sink());
    compareAllAgainstAll(l.first, none, newtLikeParameters(), 4, got.sink());
    EXPECT_EQ(got.batches, 0);
}

TEST(CompareAll, ARefusingComparisonEndsTheRunInTheCaller)
{
    const Lists l(10, 4);
    CompareParameters p = newtLikeParameters();
    // A zero scale step with a scale range is refused when the transforms are set up. Both worker
    // counts must pass that error out and deliver nothing.
    p.ScaleStep = 0;
    Received got;
    for (int workers : {1, 8}) {
        try {
            compareAllAgainstAll(l.first, l.second, p, workers, got.sink(), 1);
            ADD_FAILURE() << "no exception on " << workers << " workers";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "ScaleStep must be larger than zero!");
        }
    }
    EXPECT_EQ(got.batches, 0);
}

TEST(CompareAll, ASinkThatThrowsStopsEveryWorker)
{
    const Lists l(40, 5);
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        int calls = 0;
        const PairSink sink = [&](const PairScore*, size_t) {
            // The third batch throws; calls staying at 3 shows that no batch was delivered after
            // it.
            if (++calls == 3)
                throw std::invalid_argument("enough");
        };
        EXPECT_THROW(compareAllAgainstAll(l.first, l.second, newtLikeParameters(), workers, sink, 2),
                     std::invalid_argument);
        EXPECT_EQ(calls, 3) << "a batch was handed on after the error";
    }
}

TEST(CompareAll, AnInterruptionStopsTheWorkersInsideComparisonsThatWouldTakeMinutes)
{
    const Lists l(2, 2);
    CompareParameters transforms = newtLikeParameters(), parts = newtLikeParameters();
    transforms.TransX = 1000000;
    parts.NumPartsY = 1000000;
    for (const CompareParameters& p : {transforms, parts}) {
        Received got;
        int asked = 0;
        // The callback answers true only on its third call. Exactly three questions may be asked,
        // and no batch may arrive, although each comparison alone would take minutes.
        const auto interrupted = [&] { return ++asked == 3; };
        EXPECT_THROW(compareAllAgainstAll(l.first, l.second, p, 2, got.sink(), 1, interrupted),
                     comparison::Interrupted);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(got.batches, 0);
    }
}

TEST(CompareAll, WorkerCountFollowsTheHardwareUpTo22)
{
    // Pairs of hardware threads and expected workers: zero gives one worker, then one worker per
    // thread up to a cap of 22.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {8, 8}, {21, 21}, {22, 22}, {30, 22}};
    for (const auto& [hardware, workers] : cases)
        EXPECT_EQ(CompareAllWorkerCount(hardware), workers) << hardware << " hardware threads";
}
