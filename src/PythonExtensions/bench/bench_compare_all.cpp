// compareAllPatterns on 400 x 400 newt patterns with a callback that only
// counts: pairs per second on one worker and on every core, the efficiency
// of the cores, and the one-worker rate against the bare comparison of the
// same pairs on one thread as the ranking runs it (one prepared query per
// pattern of the first list). The script side runs in an interpreter of its
// own with the module built beside this program.

#include <Python.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "CompareAll.h"
#include "KMPattern.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "TempFolder.h"
#include "cvconvert.h"

namespace {

constexpr int kPatterns = 400;

// A dark belly with bright spots, 80 x 320 like a straightened newt belly.
std::unique_ptr<cKMPattern> newt(std::mt19937& rng)
{
    std::uniform_real_distribution<float> px(4, 76), py(8, 312), radius(2.5f, 9.0f);
    cv::Mat rgb(320, 80, CV_8UC3, cv::Scalar(40, 36, 30));
    for (int k = 12 + static_cast<int>(rng() % 18); k > 0; --k)
        cv::ellipse(rgb, cv::Point2f(px(rng), py(rng)), cv::Size2f(2 * radius(rng), 2 * radius(rng)),
                    static_cast<double>(rng() % 180), 0, 360, cv::Scalar(225, 170, 25), cv::FILLED);
    cPixelCore image;
    CVTocImage(rgb, image);
    return cKMPattern::createFromImage(image);
}

const char* kScript = R"py(
import os, sys, time
sys.path.insert(0, MODULE_DIR)
import bellyprint

patterns = bellyprint.PatternList()
for k in range(COUNT):
    patterns.append(bellyprint.cKMPattern(os.path.join(FOLDER, "%d.pat" % k)))
counted = [0]
def count(a, b, score):
    counted[0] += 1

# Processor time per pair as well: on a machine that others keep busy the
# rates show the cores this process got, the processor time whether the
# workers wasted any.
def rate(workers):
    os.environ["BP_COMPARE_WORKERS"] = str(workers)
    start, cpu = time.perf_counter(), time.process_time()
    bellyprint.compareAllPatterns(patterns, patterns, count)
    seconds, cpu = time.perf_counter() - start, time.process_time() - cpu
    assert counted[0] == COUNT * COUNT
    counted[0] = 0
    return COUNT * COUNT / seconds, cpu * 1e6 / (COUNT * COUNT)

(one, cpu_one), (many, cpu_many) = rate(1), rate(CORES)
print("compareAllPatterns, 1 worker:   %10.0f pairs/s, %.1f us processor time per pair" % (one, cpu_one))
print("compareAllPatterns, %2d workers: %10.0f pairs/s, %.1f us processor time per pair" % (CORES, many, cpu_many))
print("ratio %.2f, efficiency %.2f (target >= 0.75)" % (many / one, many / (CORES * one)))
print("bare comparison / one worker: %.2f (target <= 1.5)" % (BARE / one))
)py";

}  // namespace

int main()
{
    testsupport::TempFolder folder("bp-bench-compare-all");
    std::mt19937 rng(20241214);
    // Read back from the files, like the script's.
    std::vector<std::unique_ptr<cKMPattern>> patterns;
    for (int k = 0; k < kPatterns; ++k) {
        const std::string file = (folder.path() / (std::to_string(k) + ".pat")).string();
        if (!newt(rng)->Save(file))
            return 1;
        patterns.push_back(std::make_unique<cKMPattern>(file.c_str()));
    }

    // The ranking's bare comparison of the same pairs on one thread.
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (const auto& a : patterns) {
        const PreparedQuery query(*a);
        for (const auto& b : patterns)
            sum += query.compare(*b);
    }
    const double bare =
        kPatterns * double(kPatterns) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bare comparison, 1 thread:     %10.0f pairs/s (score sum %.1f)\n", bare, sum);

    // The same work without the interpreter: what the workers can give.
    const int cores = CompareAllWorkerCount(std::thread::hardware_concurrency());
    std::vector<const cContinousPattern*> list;
    for (const auto& p : patterns)
        list.push_back(p.get());
    for (int workers : {1, cores}) {
        std::size_t pairs = 0;
        const auto t0 = std::chrono::steady_clock::now();
        compareAllAgainstAll(list, list, cKMPattern().GetCompareParameters(), workers,
                             [&](const PairScore*, std::size_t n) { pairs += n; });
        std::printf("workers without the interpreter, %2d: %10.0f pairs/s\n", workers,
                    pairs / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    Py_Initialize();
    const std::string setup = "MODULE_DIR = '" BP_PYTHON_DIR "'\nFOLDER = '" + folder.path().string() +
                              "'\nCOUNT = " + std::to_string(kPatterns) + "\nCORES = " + std::to_string(cores) +
                              "\nBARE = " + std::to_string(bare) + "\n";
    const int failed = PyRun_SimpleString((setup + kScript).c_str());
    return Py_FinalizeEx() < 0 || failed ? 1 : 0;
}
