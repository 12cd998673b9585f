// The progress dialog of the ranking moves while the workers run, and the
// program's events keep flowing meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/frame.h>
#include <wx/timer.h>

#include "PixelCore.h"
#include "RankingDialogs.h"
#include "StomachDB.h"
#include "db_test_support.h"
#include "tiny_plugin.h"

namespace {

// A plugin whose comparisons wait until the dialog was updated and events
// were handled a few times: the run lasts as long as that takes, however
// busy the machine (at most five minutes).
struct SlowPlugin : TinyPlugin {
    const std::atomic<int>* Updates = nullptr;
    const std::atomic<int>* Ticks = nullptr;
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (Updates && (*Updates < 3 || *Ticks < 3) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return TinyPlugin::ComparePatterns(a, b);
    }
};

struct CountingProgress : cProgressDialogAdapter {
    using cProgressDialogAdapter::cProgressDialogAdapter;
    void Waiting(int done) override {
        cProgressDialogAdapter::Waiting(done);
        ++Seen;
    }
    std::atomic<int> Seen{0};
};

}  // namespace

TEST(RankingDialogs, TheProgressDialogUpdatesDuringARun) {
    dbtest::TempDir dir;
    SlowPlugin plugin;
    cStomachDB db(dir.file("data/animals.db"), nullptr, false, true, false, nullptr, &plugin);
    cPixelCore image{sPoint(8, 6)};
    dbtest::writeBytes(dir.file("photo.jpg"), "photograph");
    for (int k = 0; k < 24; ++k)
        db.AddNewAnimal({dir.file("photo.jpg"), std::make_shared<TinyPattern>(std::string(1 + k % 6, 'x')), &image});

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->Show();
    std::atomic<int> ticks{0};
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(10);

    cRanking ranking(db, plugin, nullptr);
    TinyPattern probe("xx");
    std::vector<PatternID> best;
    int updates = 0;
    {
        CountingProgress progress(frame, "Process runs...", "Searching Database...", 24);
        plugin.Updates = &progress.Seen;
        plugin.Ticks = &ticks;
        best = ranking.GetMostSimiliar(probe, 5, 2, 2, &progress);
        updates = progress.GetUpdates();
        EXPECT_GT(progress.GetValue(), 0);
        plugin.Updates = nullptr;
    }
    timer.Stop();
    EXPECT_EQ(best.size(), 5u);
    EXPECT_GT(updates, 2);
    EXPECT_GT(ticks, 2);  // events were handled while the workers ran
    frame->Destroy();
}
