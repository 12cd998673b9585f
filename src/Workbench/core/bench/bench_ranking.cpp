// The ranking of one new newt pattern against the stored patterns of a
// pattern database on disk.
// 10,000 patterns: (a) every animal loaded from its files with its belly
// images for every search, (b) a repeated search served by the database's
// comparison cache, (c) the bare prepared comparison of the same patterns
// held in memory on all cores.
// 50,000 patterns: the first search (which fills the cache), the cache's
// memory per pattern, and a repeated search with 8 workers against one,
// without and with the program's log, beside the bare comparison's.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "KMPattern.h"
#include "Log.h"
#include "PatPlugin.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "PreparedSpecies.h"
#include "Ranking.h"
#include "StomachDB.h"
#include "TempFolder.h"
#include "cvconvert.h"
#include "exceptions.h"

namespace {

// The newt comparison behind the plugin interface, without windows.
class NewtBenchPlugin : public cPatPlugin {
public:
    std::string GetName() const override { return "NewtBench"; }
    std::string GetVersion() const override { return "1"; }
    std::string GetDescription() const override { return "benchmark"; }
    std::string GetFileName() const override { return "NewtBench"; }
    void DisplayHelp() const override {}
    void Shutdown() override {}
    sPoint GetPatSize() override { return sPoint(80, 320); }
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>&, cImage*&, cImage*&) override {
        return false;
    }
    std::unique_ptr<cStomachPattern> GetPattern() override { return std::make_unique<cKMPattern>(); }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) override {
        auto p = std::make_unique<cKMPattern>();
        p->LoadFromFile(file);
        return p;
    }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) override {
        return std::make_unique<cKMPattern>(dynamic_cast<const cKMPattern&>(pattern));
    }
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override {
        return patternEquality(dynamic_cast<const cKMPattern&>(a), dynamic_cast<const cKMPattern&>(b));
    }
    std::unique_ptr<cPreparedQuery> PrepareQuery(const cStomachPattern& newPattern) const override {
        return PrepareSpeciesQuery<cKMPattern>(newPattern);
    }
    std::shared_ptr<const cPreparedPattern> PrepareStored(
        std::shared_ptr<const cStomachPattern> stored) const override {
        return PrepareSpeciesStored<cKMPattern>(stored);
    }
    bool FreePattern(std::shared_ptr<cStomachPattern> pattern) override { return pattern != nullptr; }
    std::string GetAnimalPrefix() const override { return "KM"; }
    std::string getImageExtension() const override { return "jpg"; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return nullptr; }
    void Startup() override {}
    std::string GetParameterString() const override { return cKMPattern().GetParameterString(); }
};

struct Spot {
    float x, y, rx, ry, angle;
};

// One photograph of an animal's belly: its spots, shifted and grown a little.
cPixelCore belly(const std::vector<Spot>& spots, std::mt19937& rng) {
    std::uniform_real_distribution<float> shift(-5, 5), grow(0.8f, 1.2f);
    const float dx = shift(rng), dy = shift(rng) * 2;
    cv::Mat img(320, 80, CV_8UC3);
    for (int y = 0; y < 320; ++y)
        img.row(y).setTo(cv::Scalar(40 + y / 16, 38 + y / 20, 30));
    for (const Spot& s : spots)
        cv::ellipse(img, cv::Point2f(s.x + dx, s.y + dy), cv::Size2f(2 * s.rx * grow(rng), 2 * s.ry * grow(rng)),
                    s.angle, 0, 360, cv::Scalar(225, 170, 25), cv::FILLED);
    cPixelCore out;
    CVTocImage(img, out);
    return out;
}

double seconds(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A database of `animals` newts with two patterns each, written on all
// cores (pattern files without the atomic writer's flushes: the folder is
// thrown away); belly images only when asked for. The patterns of animal
// `keep` are handed back.
std::string writeDatabase(const std::string& dataDir, int animals, bool images, int keep,
                          std::vector<std::unique_ptr<cKMPattern>>& kept,
                          std::vector<PreparedStored>* prepared = nullptr) {
    std::filesystem::create_directories(dataDir + "Found");
    std::printf("Writing %d newt patterns...\n", 2 * animals);
    std::fflush(stdout);
    if (prepared)
        prepared->clear();
    std::vector<std::unique_ptr<PreparedStored>> ready(prepared ? 2 * static_cast<std::size_t>(animals) : 0);
    std::atomic<int> next{1};
    std::atomic<bool> failed{false};
    std::vector<std::unique_ptr<cKMPattern>> keptPatterns(2);
    auto work = [&] {
        for (int id; (id = next.fetch_add(1)) <= animals;) {
            std::mt19937 rng(20240611u + static_cast<unsigned>(id));
            std::uniform_real_distribution<float> px(4, 76), py(8, 312), radius(2.5f, 9.0f), angle(0, 180);
            std::vector<Spot> spots(12 + rng() % 18);
            for (Spot& s : spots)
                s = {px(rng), py(rng), radius(rng), radius(rng), angle(rng)};
            for (int k = 0; k < 2; ++k) {
                const cPixelCore image = belly(spots, rng);
                auto pattern = cKMPattern::createFromImage(image);
                const std::string stem = dataDir + std::to_string(id) + "_" + std::to_string(k);
                FILE* f = std::fopen((stem + ".pat").c_str(), "wb");
                const bool written = f && pattern->storeDataToFile(f);
                if (!f || std::fclose(f) != 0 || !written || (images && !image.Save(stem + "_st.jpg")))
                    failed = true;
                if (prepared)
                    ready[2 * static_cast<std::size_t>(id - 1) + k] = std::make_unique<PreparedStored>(*pattern);
                if (id == keep)
                    keptPatterns[k] = std::move(pattern);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    if (failed)
        throw std::runtime_error("could not write the patterns into " + dataDir);
    for (auto& p : ready)
        prepared->push_back(std::move(*p));
    kept = std::move(keptPatterns);

    nlohmann::ordered_json individuals = nlohmann::ordered_json::array();
    for (int id = 1; id <= animals; ++id) {
        nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
        for (int k = 0; k < 2; ++k)
            patterns.push_back({{"Filename", "photo.jpg"}, {"meta", nlohmann::ordered_json::object()}});
        char name[16];
        std::snprintf(name, sizeof name, "KM%05d", id);
        individuals.push_back({{"ID", id}, {"Name", name}, {"patterns", patterns}});
    }
    const std::string dbFile = dataDir + "animals.db";
    std::ofstream(dbFile) << nlohmann::ordered_json{{"version", "123"}, {"individuals", individuals}}.dump(4);
    return dbFile;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

template <class F>
double medianSeconds(int runs, F&& f) {
    std::vector<double> t;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(seconds(t0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The bare prepared comparison of the probe with every pattern held in
// memory, handed out one at a time to `workers` threads, then the same sort
// as the ranking's.
void bareSearch(const cKMPattern& probe, const std::vector<PreparedStored>& inMemory, int workers) {
    const PreparedQuery query(probe);
    std::vector<std::vector<ResultPair>> perThread(static_cast<std::size_t>(workers));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            auto& out = perThread[static_cast<std::size_t>(w)];
            for (std::size_t k; (k = next.fetch_add(1)) < inMemory.size();)
                out.push_back({query.compare(inMemory[k]),
                               {static_cast<std::uint32_t>(k / 2 + 1), static_cast<std::int32_t>(k % 2)}});
        });
    for (auto& t : threads)
        t.join();
    std::vector<ResultPair> all;
    for (auto& v : perThread)
        all.insert(all.end(), v.begin(), v.end());
    SortRanking(all);
}

// Runs `one` and `eight` in turn `rounds` times, so that both see the same
// machine; gives back the fastest time of each (the run least disturbed by
// other processes) and the medians.
struct Pairing {
    double best1, best8, median1, median8;
};
template <class F1, class F8>
Pairing inTurn(int rounds, F1&& one, F8&& eight) {
    std::vector<double> t1, t8;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        one();
        t1.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        eight();
        t8.push_back(seconds(t0));
    }
    std::sort(t1.begin(), t1.end());
    std::sort(t8.begin(), t8.end());
    return {t1.front(), t8.front(), t1[t1.size() / 2], t8[t8.size() / 2]};
}

}  // namespace

int main() {
    testsupport::TempFolder folder("bp-bench-ranking");
    NewtBenchPlugin plugin;
    const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool same = true;

    // ---- 10,000 patterns
    {
        std::vector<std::unique_ptr<cKMPattern>> kept;
        std::vector<PreparedStored> inMemory;
        const std::string dbFile =
            writeDatabase((folder.path() / "small").string() + "/", 5000, true, 18, kept, &inMemory);
        cStomachDB db(dbFile, nullptr, false, true, false, nullptr, &plugin);
        cRanking ranking(db, plugin, nullptr);
        const cKMPattern& probe = *kept[1];

        // (a) every animal loaded from disk, with its belly images, per search
        LoadingPatternSource loads(db, plugin, true);
        auto t0 = std::chrono::steady_clock::now();
        const auto fromDisk = ranking.GetMostSimiliar(probe, 30, -1, cpus, nullptr, &loads);
        const double a = seconds(t0);

        // (b) repeated search: the first fills the cache
        ranking.GetMostSimiliar(probe, 30, -1, cpus);
        std::vector<PatternID> cached;
        const double b = medianSeconds(5, [&] { cached = ranking.GetMostSimiliar(probe, 30, -1, cpus); });

        // (c) bare prepared comparison in memory on all cores, then the same sort
        const double c = medianSeconds(5, [&] { bareSearch(probe, inMemory, cpus); });
        same = same && fromDisk == cached;
        std::printf("patterns: %zu, threads: %d, same result: %s\n", inMemory.size(), cpus,
                    fromDisk == cached ? "yes" : "NO");
        std::printf("(a) search loading every animal from disk: %8.1f ms\n", a * 1000);
        std::printf("(b) repeated search from the cache:        %8.1f ms\n", b * 1000);
        std::printf("(c) bare comparison in memory:             %8.1f ms\n", c * 1000);
        std::printf("(b)/(c) = %.2f (target <= 1.5)   (a)/(b) = %.1f (target >= 20)\n\n", b / c, a / b);
    }

    // ---- 50,000 patterns
    {
        std::vector<std::unique_ptr<cKMPattern>> kept;
        std::vector<PreparedStored> inMemory;
        const std::string dbFile =
            writeDatabase((folder.path() / "large").string() + "/", 25000, false, 18, kept, &inMemory);
        cStomachDB db(dbFile, nullptr, false, true, false, nullptr, &plugin);
        cRanking ranking(db, plugin, nullptr);
        const cKMPattern& probe = *kept[1];
        const std::size_t patterns = 50000;

        malloc_trim(0);
        const std::size_t heapBefore = heapInUse();
        auto t0 = std::chrono::steady_clock::now();
        const auto first = ranking.GetMostSimiliar(probe, 30, -1, cpus);
        const double cold = seconds(t0);
        malloc_trim(0);
        const double heapPerPattern =
            static_cast<double>(heapInUse() - std::min(heapInUse(), heapBefore)) / static_cast<double>(patterns);
        const double cachePerPattern = static_cast<double>(db.GetComparisonCacheBytes()) / patterns;

        std::vector<PatternID> one, eight;
        const Pairing search = inTurn(
            5, [&] { one = ranking.GetMostSimiliar(probe, 30, 1, cpus); },
            [&] { eight = ranking.GetMostSimiliar(probe, 30, 8, cpus); });
        // The same with the program's log, which gets a line per animal
        // from the workers and two per animal from the progress.
        cLog log((folder.path() / "ranking.log").string());
        cRanking logged(db, plugin, &log);
        const Pairing withLog = inTurn(
            3, [&] { logged.GetMostSimiliar(probe, 30, 1, cpus); },
            [&] { logged.GetMostSimiliar(probe, 30, 8, cpus); });
        // What this machine gives eight threads of the bare comparison: its
        // cores slow down when all of them are busy.
        const Pairing bare = inTurn(
            5, [&] { bareSearch(probe, inMemory, 1); }, [&] { bareSearch(probe, inMemory, 8); });
        const bool agree = first == one && one == eight && ranking.GetLastResult().size() == patterns;
        same = same && agree;
        std::printf("patterns: %zu, same result at 1 and 8 workers: %s\n", patterns, agree ? "yes" : "NO");
        std::printf("first search, reading every pattern file:  %8.1f ms\n", cold * 1000);
        std::printf("cache: %.0f bytes per pattern as counted, %.0f bytes of heap per pattern (target <= 4096)\n",
                    cachePerPattern, heapPerPattern);
        std::printf("repeated search, 1 worker:                 %8.1f ms (median %.1f ms)\n", search.best1 * 1000,
                    search.median1 * 1000);
        std::printf("repeated search, 8 workers:                %8.1f ms (median %.1f ms)\n", search.best8 * 1000,
                    search.median8 * 1000);
        std::printf("8 workers over 1: %.2f (target >= 6), medians: %.2f\n", search.best1 / search.best8,
                    search.median1 / search.median8);
        std::printf("with the program's log, 1 worker: %.1f ms, 8 workers: %.1f ms, 8 over 1: %.2f\n",
                    withLog.best1 * 1000, withLog.best8 * 1000, withLog.best1 / withLog.best8);
        std::printf("bare comparison in memory, 8 threads over 1: %.2f, medians: %.2f (what the machine gives)\n",
                    bare.best1 / bare.best8, bare.median1 / bare.median8);
    }
    return same ? 0 : 1;
}
