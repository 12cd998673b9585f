// The progress dialog of the ranking moves while the workers run, and the
// program's events keep flowing meanwhile.

#include <gtest/gtest.h>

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

// A plugin whose comparison takes a while, so the dialog has time to move.
struct SlowPlugin : TinyPlugin {
    float ComparePatterns(const cStomachPattern& a, const cStomachPattern& b) const override {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return TinyPlugin::ComparePatterns(a, b);
    }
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
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(10);

    cRanking ranking(db, plugin, nullptr);
    TinyPattern probe("xx");
    std::vector<PatternID> best;
    int updates = 0;
    {
        cProgressDialogAdapter progress(frame, "Process runs...", "Searching Database...", 24);
        best = ranking.GetMostSimiliar(probe, 5, 2, 2, &progress);
        updates = progress.GetUpdates();
        EXPECT_GT(progress.GetValue(), 0);
    }
    timer.Stop();
    EXPECT_EQ(best.size(), 5u);
    EXPECT_GT(updates, 2);
    EXPECT_GT(ticks, 2);  // events were handled while the workers ran
    frame->Destroy();
}
