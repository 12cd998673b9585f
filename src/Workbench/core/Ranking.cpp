/*
 * Ranks stored patterns by their similarity to one new pattern. GetMostSimiliar prepares the query
 * once and lets RunOnWorkers hand animal IDs to threads. Each thread fetches an animal's patterns
 * through an IPatternSource held by HeldPatterns and appends its scores to its own vector; the
 * vectors are then merged, sorted with RanksBefore, and kept whole in LastResult. RunOnWorkers
 * shares an atomic index, two counters and a mutex-guarded count of running workers with its
 * threads, while the calling thread polls and logs progress through LogProgress.
 */
#include "Ranking.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ILog.h"
#include "Log.h"
#include "PatPlugin.h"
#include "StomachDB.h"
#include "Translation.h"

// NaN never compares equal, so it is tested first: when exactly one score is NaN, the other ranks
// ahead. Equal scores, or two NaNs, fall back to the ID, larger first. This keeps the order strict
// and makes the result independent of which worker produced which pair.
bool RanksBefore(const ResultPair& a, const ResultPair& b) {
    const bool nanA = std::isnan(a.score), nanB = std::isnan(b.score);
    if (nanA != nanB)
        return nanB;
    if (!nanA && a.score != b.score)
        return a.score > b.score;
    return b.id < a.id;
}

void SortRanking(std::vector<ResultPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), RanksBefore);
}

namespace {
std::string progressLine(const std::string& format, int count, int total) {
    // Example: count 4 of total 10 gives (4 + 1) * 100 / 10 = 50, and a total of 0 shows 100. long
    // long keeps the product from overflowing int.
    const long long percent =
        total > 0 ? std::min<long long>(100, (static_cast<long long>(count) + 1) * 100 / total) : 100;
    char buf[128];
    std::snprintf(buf, sizeof buf, format.c_str(), count, total, static_cast<int>(percent));
    return buf;
}
}  // namespace

// Two lines an animal, thousands a second in a large search: the program's
// log gets each batch in one write.
void LogProgress(ILog* log, int first, int last, int total) {
    if (!log || first > last)
        return;
    const std::string component = bp::TranslateText("Comparison");
    const std::string format = bp::TranslateText("Done: %6d of %6d (%d Percent)");
    std::vector<std::pair<std::string, std::string>> lines;
    for (int count = first; count <= last; ++count) {
        lines.emplace_back("F17", "");
        lines.emplace_back(progressLine(format, count, total), component);
    }
    // The program's cLog takes the whole batch in one call; any other log gets the lines one at a
    // time.
    if (auto* file = dynamic_cast<cLog*>(log)) {
        file->Messages(lines);
        return;
    }
    for (const auto& [text, lineComponent] : lines)
        log->Message(text, lineComponent);
}

int ResolveWorkerCount(int setting, int processors, std::size_t animals, ILog* log) {
    // Example: setting -1 with 8 processors and 3 animals gives 3 workers; with no animals the
    // bound is still 1.
    const int cpus = std::max(1, processors);
    int workers = setting;
    if (setting != -1) {
        if (log) {
            log->Message("F14", "");
            log->Message("Loading num comparison threads from file: " + std::to_string(setting), "");
        }
        if (setting < 1 && log)
            log->Warning("NumCompareThreads " + std::to_string(setting) +
                             " is no number of threads; one per processor is used.",
                         "");
    }
    if (workers < 1)
        workers = cpus;
    const long long most = std::max<long long>(1, static_cast<long long>(animals));
    return static_cast<int>(std::min<long long>(workers, most));
}

// ---- pattern sources

void ReleaseLogged(ILog* log, const std::function<void()>& release) noexcept {
    // Both handlers also guard the logging, since anything escaping a noexcept function ends the
    // program.
    try {
        release();
    } catch (const std::exception& e) {
        try {
            if (log)
                log->Error(e.what(), "");
        } catch (...) {
        }
    } catch (...) {
        try {
            if (log)
                log->Error("Unknown exception occured!", "");
        } catch (...) {
        }
    }
}

HeldPatterns::~HeldPatterns() {
    ReleaseLogged(Log, [this] { Source.Release(ID); });
}

PreparedPatterns CachedPatternSource::Acquire(std::uint32_t id) {
    return DB.GetComparisonPatterns(id);
}

PreparedPatterns LoadingPatternSource::Acquire(std::uint32_t id) {
    const sAnimalData animal = WithImages ? DB.LoadAnimal(id) : DB.LoadAnimal_Raw(id);
    PreparedPatterns out;
    try {
        for (const auto& p : animal.patterns)
            out.push_back(Plugin.PrepareStored(p.pattern));
    } catch (...) {
        // The patterns loaded above are given back before the exception leaves, so a failed
        // preparation does not leave the animal loaded. A failure of that release is swallowed
        // without being logged.
        ReleaseLogged(nullptr, [&] { Release(id); });  // the error that brought us here is the one to report
        throw;
    }
    return out;
}

void LoadingPatternSource::Release(std::uint32_t id) {
    if (WithImages)
        DB.FreeAnimal(id);
    else
        DB.FreeAnimal_Raw(id);
}

// ---- workers

WorkSummary RunOnWorkers(const std::vector<unsigned>& ids, int workers,
                         const std::function<bool(std::uint32_t id, int worker)>& job, IRankingProgress* progress,
                         ILog* log) {
    workers = std::max(1, workers);
    const std::size_t n = ids.size();
    const int total = static_cast<int>(n);
    // What a worker would take if the animals were dealt out evenly; the
    // line that names it is the one the log has always had.
    const std::size_t share = n / static_cast<std::size_t>(workers);

    std::mutex mutex;
    std::condition_variable wake;
    int running = workers;
    // next hands out ID indexes: fetch_add gives each index to exactly one worker. Relaxed order
    // is enough because nothing else is published through it.
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    std::atomic<int> skipped{0};

    auto work = [&](int w) {
        if (log) {
            log->Message("F18", "");
            char line[64];
            std::snprintf(line, sizeof line, "Entering Thread. Animals to process: %6d",
                          static_cast<int>(w == workers - 1 ? n - share * static_cast<std::size_t>(w) : share));
            log->Message(line, "");
        }
        for (;;) {
            // Cancellation is seen only between animals; an animal already taken is finished.
            if (progress && progress->Cancelled())
                break;
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= n)
                break;
            try {
                // A job that returns false counts as neither done nor skipped.
                if (job(ids[k], w))
                    done.fetch_add(1);
            } catch (const std::exception& e) {
                skipped.fetch_add(1);
                if (log)
                    log->Error("Error in CompareThread: " + std::string(e.what()), "");
            } catch (...) {
                skipped.fetch_add(1);
                if (log)
                    log->Error("Unknown exception occured!", "");
            }
        }
        if (log)
            log->Message("Exiting Thread!", "");
        // running is changed under the mutex so that the waiting loop's predicate sees a
        // consistent value.
        std::lock_guard<std::mutex> guard(mutex);
        --running;
        wake.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    int unstarted = 0;
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(work, w);
        } catch (const std::exception& e) {
            if (log)
                log->Warning("A comparison thread could not be started (" + std::string(e.what()) +
                                 "); the other workers take its animals.",
                             "");
            ++unstarted;
        }
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Workers that never started will never decrement running, so they are taken off here.
        running -= unstarted;
    }
    if (threads.empty()) {
        // Not even one: the animals are compared here.
        running = 1;
        // The calling thread runs as worker 0, and its final decrement brings running to 0, so the
        // wait below ends at once.
        work(0);
    }

    int logged = 0;
    // Logs one progress line for every animal finished since the last report: a jump from 3 to 7
    // logs counts 4 to 7.
    auto report = [&] {
        const int now = done.load();
        if (now > logged) {
            LogProgress(log, logged + 1, now, total);
            logged = now;
        }
        if (progress)
            progress->Waiting(now);
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Wakes on a worker's exit, or every 40 ms to report. The lock is dropped before
            // reporting, so workers can finish in the meantime.
            if (wake.wait_for(lock, std::chrono::milliseconds(40), [&] { return running == 0; }))
                break;
        }
        report();
    }
    for (auto& t : threads)
        t.join();
    // A last report after the join catches animals finished after the final wake.
    report();
    return {done.load(), skipped.load()};
}

// ---- the ranking

std::vector<PatternID> cRanking::GetMostSimiliar(const cStomachPattern& pattern, unsigned maxCount,
                                                 int threadSetting, int processors, IRankingProgress* progress,
                                                 IPatternSource* source) {
    stackLogger scope("GetMostSimiliar");
    // Counted at the start, so a search that throws still counts.
    ++NumComparisons;
    std::vector<unsigned> ids;
    DB.GetIDList(ids);
    const int workers = ResolveWorkerCount(threadSetting, processors, ids.size(), Log);
    if (Log) {
        Log->Message("F15", "");
        Log->Message("Starting comparison with " + std::to_string(workers) + " threads...", "");
        Log->Journal("Running comparison for a pattern");
    }
    CachedPatternSource cache(DB);
    IPatternSource& stored = source ? *source : cache;

    // The new pattern is prepared once and compared with every stored one.
    const std::unique_ptr<cPreparedQuery> query = Plugin.PrepareQuery(pattern);
    // One result vector per worker, merged after the join: no lock per pair.
    // Each on a cache line of its own, so that workers appending do not
    // invalidate each other's.
    struct alignas(64) WorkerResults {
        std::vector<ResultPair> pairs;
    };
    std::vector<WorkerResults> perWorker(static_cast<std::size_t>(workers));
    auto job = [&](std::uint32_t id, int w) {
        // HeldPatterns gives the animal's patterns back when the job returns or throws.
        const HeldPatterns held(stored, id, Log);
        const auto& patterns = held.get();
        if (Log)
            Log->Message("F199", "");
        // w is the worker's index below workers, so each worker writes only to its own vector.
        auto& out = perWorker[static_cast<std::size_t>(w)].pairs;
        for (std::size_t k = 0; k < patterns.size(); ++k) {
            const float score = query->Compare(*patterns[k]);
            if (std::isnan(score) && Log)
                Log->Warning("The comparison with pattern " + std::to_string(k) + " of animal " +
                                 std::to_string(id) + " gave no number; it is ranked last.",
                             "");
            // The pattern index is the pattern's position among the animal's patterns, in the
            // order the source returns them.
            out.push_back({score, {id, static_cast<std::int32_t>(k)}});
        }
        return true;
    };
    const WorkSummary summary = RunOnWorkers(ids, workers, job, progress, Log);
    LastSkipped = summary.skipped;

    if (Log)
        Log->Message("Comparison is finished", "");
    // LastResult is replaced only after the workers are done. The merge order does not matter,
    // because RanksBefore breaks every tie.
    LastResult.clear();
    std::vector<ResultPair> pairs;
    for (auto& v : perWorker)
        pairs.insert(pairs.end(), v.pairs.begin(), v.pairs.end());
    if (Log)
        Log->Message("Sorting similarities.", "Debug");
    SortRanking(pairs);
    if (Log)
        Log->Message("Storing similarities.", "Debug");
    LastResult.reserve(pairs.size());
    for (const auto& p : pairs)
        LastResult.push_back(p.id);
    if (Log)
        Log->Message("Creating most similar list", "Debug");
    // A maxCount of 0 gives an empty list; a maxCount beyond the ranking gives all of it.
    const std::size_t k = std::min<std::size_t>(maxCount, LastResult.size());
    std::vector<PatternID> best(LastResult.begin(), LastResult.begin() + static_cast<std::ptrdiff_t>(k));
    if (Log) {
        Log->Message("Returning most similar list", "Debug");
        Log->Journal("Comparison finished");
    }
    return best;
}
