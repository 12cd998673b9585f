/*
 * Compares every pattern of the first list with every pattern of the second on worker threads.
 * Each worker claims rows of the first list from a shared counter, prepares a query for that row,
 * scores it against the whole second list and passes the scores to the sink in batches under a
 * mutex, so only one thread calls the sink at a time. The first exception from a comparison or
 * from the sink stops all workers and is rethrown after they are joined. An interrupted callback
 * is polled while the workers run; if it fires, the workers stop and Interrupted is thrown.
 */
#include "CompareAll.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "Interruption.h"
#include "PatternComparer.h"

int CompareAllWorkerCount(unsigned hardwareThreads)
{
    // The worker count is kept between 1 and 22, so 0 gives 1 and 64 gives 22.
    return static_cast<int>(std::clamp(hardwareThreads, 1u, 22u));
}

void compareAllAgainstAll(const std::vector<const cContinousPattern*>& first,
                          const std::vector<const cContinousPattern*>& second, const CompareParameters& params,
                          int workers, const PairSink& sink, std::size_t batch,
                          const std::function<bool()>& interrupted)
{
    if (first.empty() || second.empty())
        return;
    // A batch of 0 is taken as 1, so each score is handed on by itself.
    batch = std::max<std::size_t>(1, batch);

    // This is the next row of first to claim, and each fetch_add gives a worker a row no other
    // worker gets.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex sinkMutex;      // one batch at a time; also guards error
    std::exception_ptr error;  // the first one only

    // With sinkMutex held, so that no batch slips in between an error and
    // the stop.
    auto failLocked = [&](std::exception_ptr e) {
        if (!error)
            error = std::move(e);
        stop.store(true, std::memory_order_relaxed);
    };
    auto work = [&] {
        std::vector<PairScore> pending;
        auto handOn = [&] {
            std::lock_guard<std::mutex> guard(sinkMutex);
            // After a stop, pending scores are dropped rather than delivered, so the sink gets no
            // batch after an error or interruption.
            if (!stop.load(std::memory_order_relaxed)) {
                try {
                    sink(pending.data(), pending.size());
                } catch (...) {
                    failLocked(std::current_exception());
                }
            }
            pending.clear();
        };
        try {
            // A stop reaches a worker also in the middle of a long comparison.
            const comparison::Interruption stopped([&] { return stop.load(std::memory_order_relaxed); });
            pending.reserve(batch);
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t i = next.fetch_add(1);
                if (i >= first.size())
                    break;
                // The query is built once per row and reused against every pattern of second.
                const PreparedQuery query(*first[i], params);
                for (std::size_t j = 0; j < second.size() && !stop.load(std::memory_order_relaxed); ++j) {
                    pending.push_back({i, j, query.compare(*second[j])});
                    if (pending.size() == batch)
                        handOn();
                }
            }
            if (!pending.empty())
                handOn();
        } catch (...) {
            std::lock_guard<std::mutex> guard(sinkMutex);
            failLocked(std::current_exception());
        }
    };

    std::mutex endedMutex;
    std::condition_variable endedSignal;
    std::size_t ended = 0;
    // No more threads are started than there are rows, since a worker without a row would exit at
    // once; at least one is started.
    const std::size_t wanted = std::min<std::size_t>(std::max(1, workers), first.size());
    std::vector<std::thread> threads;
    threads.reserve(wanted);
    for (std::size_t k = 0; k < wanted; ++k) {
        try {
            threads.emplace_back([&] {
                work();
                std::lock_guard<std::mutex> guard(endedMutex);
                ++ended;
                endedSignal.notify_one();
            });
        } catch (const std::system_error&) {
            break;  // the started ones share the work
        }
    }
    // If no thread could be started, the calling thread does all the work itself.
    if (threads.empty())
        work();
    bool wasInterrupted = false;
    if (interrupted) {
        std::unique_lock<std::mutex> lock(endedMutex);
        // Polls interrupted every 50 ms until every started worker has counted itself ended. On an
        // interruption it sets stop and waits for the workers to finish before they are joined.
        while (!endedSignal.wait_for(lock, std::chrono::milliseconds(50), [&] { return ended == threads.size(); })) {
            lock.unlock();
            if (interrupted()) {
                wasInterrupted = true;
                stop.store(true, std::memory_order_relaxed);
                lock.lock();
                endedSignal.wait(lock, [&] { return ended == threads.size(); });
                break;
            }
            lock.lock();
        }
    }
    for (std::thread& t : threads)
        t.join();
    // An interruption is reported in place of any stored error.
    if (wasInterrupted)
        throw comparison::Interrupted();
    if (error)
        std::rethrow_exception(error);
}
