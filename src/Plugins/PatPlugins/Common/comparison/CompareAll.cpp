#include "CompareAll.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "PatternComparer.h"

int CompareAllWorkerCount(unsigned hardwareThreads)
{
    return static_cast<int>(std::clamp(hardwareThreads, 1u, 22u));
}

void compareAllAgainstAll(const std::vector<const cContinousPattern*>& first,
                          const std::vector<const cContinousPattern*>& second, const CompareParameters& params,
                          int workers, const PairSink& sink, std::size_t batch)
{
    if (first.empty() || second.empty())
        return;
    batch = std::max<std::size_t>(1, batch);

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
            pending.reserve(batch);
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t i = next.fetch_add(1);
                if (i >= first.size())
                    break;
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

    const std::size_t wanted = std::min<std::size_t>(std::max(1, workers), first.size());
    std::vector<std::thread> threads;
    threads.reserve(wanted);
    for (std::size_t k = 0; k < wanted; ++k) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the started ones share the work
        }
    }
    if (threads.empty())
        work();
    for (std::thread& t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
}
