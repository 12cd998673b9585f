// The ranking of one new newt pattern against 10,000 stored ones in a pattern
// database on disk: (a) every animal loaded from its files for every search,
// (b) a repeated search served by the database's comparison cache, (c) the
// bare comparison of the same patterns held in memory on all cores.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "KMPattern.h"
#include "PatPlugin.h"
#include "PatternComparer.h"
#include "PixelCore.h"
#include "Ranking.h"
#include "StomachDB.h"
#include "TempFolder.h"
#include "cvconvert.h"
#include "exceptions.h"

namespace {

constexpr int kAnimals = 5000;  // two photographs each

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

}  // namespace

int main() {
    testsupport::TempFolder folder("bp-bench-ranking");
    const std::string dataDir = (folder.path() / "data").string() + "/";
    std::filesystem::create_directories(dataDir + "Found");
    std::printf("Writing %d newt patterns...\n", 2 * kAnimals);
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> px(4, 76), py(8, 312), radius(2.5f, 9.0f), angle(0, 180);
    nlohmann::ordered_json individuals = nlohmann::ordered_json::array();
    std::vector<std::unique_ptr<cKMPattern>> inMemory;
    for (int id = 1; id <= kAnimals; ++id) {
        std::vector<Spot> spots(12 + rng() % 18);
        for (Spot& s : spots)
            s = {px(rng), py(rng), radius(rng), radius(rng), angle(rng)};
        nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
        for (int k = 0; k < 2; ++k) {
            const cPixelCore image = belly(spots, rng);
            auto pattern = cKMPattern::createFromImage(image);
            const std::string stem = dataDir + std::to_string(id) + "_" + std::to_string(k);
            if (!pattern->Save(stem + ".pat") || !image.Save(stem + "_st.jpg"))
                throw std::runtime_error("could not write " + stem);
            inMemory.push_back(std::move(pattern));
            patterns.push_back({{"Filename", "photo.jpg"}, {"meta", nlohmann::ordered_json::object()}});
        }
        char name[16];
        std::snprintf(name, sizeof name, "KM%05d", id);
        individuals.push_back({{"ID", id}, {"Name", name}, {"patterns", patterns}});
    }
    const std::string dbFile = dataDir + "animals.db";
    std::ofstream(dbFile) << nlohmann::ordered_json{{"version", "123"}, {"individuals", individuals}}.dump(4);

    NewtBenchPlugin plugin;
    cStomachDB db(dbFile, nullptr, false, true, false, nullptr, &plugin);
    cRanking ranking(db, plugin, nullptr);
    const cKMPattern probe(*inMemory[35]);
    const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    // (a) every animal loaded from disk, with its belly images, per search
    LoadingPatternSource loads(db, true);
    auto t0 = std::chrono::steady_clock::now();
    const auto fromDisk = ranking.GetMostSimiliar(probe, 30, -1, cpus, nullptr, &loads);
    const double a = seconds(t0);

    // (b) repeated search: the first fills the cache
    ranking.GetMostSimiliar(probe, 30, -1, cpus);
    const int rounds = 5;
    t0 = std::chrono::steady_clock::now();
    std::vector<PatternID> cached;
    for (int k = 0; k < rounds; ++k)
        cached = ranking.GetMostSimiliar(probe, 30, -1, cpus);
    const double b = seconds(t0) / rounds;

    // (c) bare comparison in memory on all cores, then the same sort
    t0 = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<ResultPair>> perThread(static_cast<std::size_t>(cpus));
        std::vector<std::thread> threads;
        const std::size_t share = inMemory.size() / static_cast<std::size_t>(cpus);
        for (int w = 0; w < cpus; ++w)
            threads.emplace_back([&, w] {
                const std::size_t begin = static_cast<std::size_t>(w) * share;
                const std::size_t end = w + 1 == cpus ? inMemory.size() : begin + share;
                for (std::size_t k = begin; k < end; ++k)
                    perThread[static_cast<std::size_t>(w)].push_back(
                        {plugin.ComparePatterns(probe, *inMemory[k]),
                         {static_cast<std::uint32_t>(k / 2 + 1), static_cast<std::int32_t>(k % 2)}});
            });
        for (auto& t : threads)
            t.join();
        std::vector<ResultPair> all;
        for (auto& v : perThread)
            all.insert(all.end(), v.begin(), v.end());
        SortRanking(all);
    }
    const double c = seconds(t0) / rounds;

    std::printf("patterns: %zu, threads: %d, same result: %s\n", inMemory.size(), cpus,
                fromDisk == cached ? "yes" : "NO");
    std::printf("(a) search loading every animal from disk: %8.1f ms\n", a * 1000);
    std::printf("(b) repeated search from the cache:        %8.1f ms\n", b * 1000);
    std::printf("(c) bare comparison in memory:             %8.1f ms\n", c * 1000);
    std::printf("(b)/(c) = %.2f (target <= 1.5)   (a)/(b) = %.1f (target >= 20)\n", b / c, a / b);
    return fromDisk == cached ? 0 : 1;
}
