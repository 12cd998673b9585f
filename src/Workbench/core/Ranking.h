#pragma once
// Ranking of stored patterns by their similarity to one new pattern, on
// several worker threads, and the pieces the database self check shares with
// it: the pattern identifier, the result pair and its order, the progress
// lines and the worker count. No window here: the program shows progress
// through IRankingProgress.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PatternID.h"

class ILog;
class cPatPlugin;
class cPreparedPattern;
class cStomachDB;
class cStomachPattern;

struct ResultPair {
    float score;
    PatternID id;
};
// The ranking order: higher score first (a NaN score below every number),
// then the larger animal ID, then the larger pattern index.
bool RanksBefore(const ResultPair& a, const ResultPair& b);
void SortRanking(std::vector<ResultPair>& pairs);

// What the program shows while workers run. AnimalsDone is called from the
// workers, the others on the calling thread only.
class IRankingProgress {
public:
    virtual ~IRankingProgress() = default;
    // Called every few milliseconds while the calling thread waits, with the
    // number of finished animals: the place to update a dialog and handle
    // events.
    virtual void Waiting(int done) { (void)done; }
    // Workers stop taking new animals once this is true.
    virtual bool Cancelled() { return false; }
};

// Logs the progress line "Done: %6d of %6d (%d Percent)" (translated) of
// every count from first to last under "Comparison" (translated), each after
// the marker "F17"; the percentage counts one ahead, at most 100.
void LogProgress(ILog* log, int first, int last, int total);

// The number of workers: a setting of -1 or below 1 means the processor
// count (a setting other than -1 that is not positive is logged as a
// warning); at least 1 and no more than there are animals (or 1).
int ResolveWorkerCount(int setting, int processors, std::size_t animals, ILog* log);

// The stored patterns of one animal as the comparison reads them.
using PreparedPatterns = std::vector<std::shared_ptr<const cPreparedPattern>>;

// How a worker gets an animal's stored patterns and gives them back.
class IPatternSource {
public:
    virtual ~IPatternSource() = default;
    virtual PreparedPatterns Acquire(std::uint32_t id) = 0;
    virtual void Release(std::uint32_t id) = 0;
};
// Runs a release (a FreeAnimal, a source's Release) and logs what it
// throws: releases run in destructors and on the way out of errors.
void ReleaseLogged(ILog* log, const std::function<void()>& release) noexcept;

// An animal's patterns taken from a source and given back when it goes,
// however the work on them ends. A release that fails is logged: it must not
// end the program from a destructor.
class HeldPatterns {
public:
    HeldPatterns(IPatternSource& source, std::uint32_t id, ILog* log)
        : Source(source), ID(id), Log(log), Patterns(source.Acquire(id)) {}
    ~HeldPatterns();
    HeldPatterns(const HeldPatterns&) = delete;
    HeldPatterns& operator=(const HeldPatterns&) = delete;
    const PreparedPatterns& get() const { return Patterns; }

private:
    IPatternSource& Source;
    std::uint32_t ID;
    ILog* Log;
    PreparedPatterns Patterns;
};

// The database's comparison cache: nothing to give back.
class CachedPatternSource : public IPatternSource {
public:
    explicit CachedPatternSource(cStomachDB& db) : DB(db) {}
    PreparedPatterns Acquire(std::uint32_t id) override;
    void Release(std::uint32_t) override {}

private:
    cStomachDB& DB;
};
// Counted loads: LoadAnimal/FreeAnimal, or without images the raw pair; the
// loaded patterns are made ready by the plugin for every acquisition.
class LoadingPatternSource : public IPatternSource {
public:
    LoadingPatternSource(cStomachDB& db, const cPatPlugin& plugin, bool withImages)
        : DB(db), Plugin(plugin), WithImages(withImages) {}
    PreparedPatterns Acquire(std::uint32_t id) override;
    void Release(std::uint32_t id) override;

private:
    cStomachDB& DB;
    const cPatPlugin& Plugin;
    bool WithImages;
};

// The outcome of running one job per animal on workers.
struct WorkSummary {
    int done = 0;     // animals finished
    int skipped = 0;  // animals left out because of an error
};

// Runs job(id, worker) for every id (true: the animal counts as done) on
// `workers` threads. Each worker takes the next animal not yet taken, so a
// worker that the machine slows down leaves the rest to the others; when no
// thread can be started the calling thread does the work. An exception of a
// job is logged ("Error in CompareThread: ...") and that animal counted as
// skipped. The calling thread waits, calling progress->Waiting, until every
// worker has ended.
WorkSummary RunOnWorkers(const std::vector<unsigned>& ids, int workers,
                         const std::function<bool(std::uint32_t id, int worker)>& job, IRankingProgress* progress,
                         ILog* log);

// The comparison of one new pattern with every stored one, and the last
// result. One object per module data.
class cRanking {
public:
    cRanking(cStomachDB& db, const cPatPlugin& plugin, ILog* log) : DB(db), Plugin(plugin), Log(log) {}

    // The first maxCount identifiers of the ranking, best first.
    // threadSetting: the global setting "NumCompareThreads" (-1: one per
    // processor). source: where stored patterns come from (null: the
    // database's comparison cache).
    std::vector<PatternID> GetMostSimiliar(const cStomachPattern& pattern, unsigned maxCount, int threadSetting,
                                           int processors, IRankingProgress* progress = nullptr,
                                           IPatternSource* source = nullptr);

    int GetNumComparisons() const { return NumComparisons; }
    // The whole ranking of the latest search.
    const std::vector<PatternID>& GetLastResult() const { return LastResult; }
    // Animals the latest search left out because of an error.
    int GetLastSkipped() const { return LastSkipped; }

private:
    cStomachDB& DB;
    const cPatPlugin& Plugin;
    ILog* Log;
    int NumComparisons = 0;
    int LastSkipped = 0;
    std::vector<PatternID> LastResult;
};
