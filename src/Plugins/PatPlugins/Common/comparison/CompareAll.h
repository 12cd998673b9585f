#pragma once
// Every pattern of a first list compared with every pattern of a second list
// on worker threads, for scripts that evaluate the comparison on whole
// collections. The workers only read the patterns; the results reach one
// sink, a batch at a time, so that whoever receives them (a script with its
// interpreter lock) is entered once per batch rather than once per pair.

#include <cstddef>
#include <functional>
#include <vector>

#include "CompareParameters.h"

class cContinousPattern;

struct PairScore {
    std::size_t first;   // index into the first list
    std::size_t second;  // index into the second list
    float score;
};

// Called under the comparison's own mutex, so never twice at once. An
// exception leaving it stops the comparison.
using PairSink = std::function<void(const PairScore* pairs, std::size_t count)>;

// One worker per hardware thread, at least 1 and at most 22.
int CompareAllWorkerCount(unsigned hardwareThreads);

// Compares first[i] with second[j] for every i and j on up to `workers`
// threads (never more than first has patterns). Each worker takes the next
// pattern of the first list from a shared counter, prepares it once and
// compares it with the whole second list in order, so a worker's results
// come in list order, first outer and second inner; it hands them on in
// batches of at most `batch` pairs.
// The first exception of a comparison or of the sink stops every worker
// before its next pair and no further batch is handed on; it is rethrown
// here once all workers have ended. A worker that cannot be started leaves
// its share to the others; when none can, the calling thread does the work.
// interrupted, when given, is asked on the calling thread about every 50 ms
// while the workers run; once it says yes, the workers stop within their
// comparisons too (see Interruption.h), and comparison::Interrupted is
// thrown here when they have ended.
void compareAllAgainstAll(const std::vector<const cContinousPattern*>& first,
                          const std::vector<const cContinousPattern*>& second, const CompareParameters& params,
                          int workers, const PairSink& sink, std::size_t batch = 32,
                          const std::function<bool()>& interrupted = {});
