/*
 * Checks ZoomedWidgetAlgorithmRecorder, which wraps another zoomed-widget algorithm. It forwards
 * each call and writes image loads, presses, releases, Reload, Undo and action changes as text
 * lines. A fake wrapped algorithm logs every call it receives and emits a switch to action 1 after
 * a release from action 0, so a test can compare the record text with what was forwarded. The
 * cases cover the line format, when a pending action change is written, numbers under a comma
 * locale, signal re-emission, writing before a throw, flushing to disk and the record's path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

#include "Image.h"
#include "ZoomedWidgetAlgorithmRecorder.h"

namespace {

// A wrapped algorithm that logs what reaches it and switches to "action 1"
// after a release, like the editing algorithm after a cut.
class FakeZoomed : public ZoomedWidgetAlgorithm {
public:
    // One word per forwarded call, for checking what reached the wrapped algorithm.
    std::vector<std::string> calls;
    bool throwOnRelease = false;
    int extraRuns = 0;

    void OnLDown(const sPoint&, bool, bool) override { calls.push_back("down"); }
    void OnMove(const sPoint&, bool) override { calls.push_back("move"); }
    // Emits actionChanged without changing its own action; the action follows only if someone
    // connected calls setCurrentAction.
    void OnLUp(const sPoint&, bool, bool) override
    {
        calls.push_back("up");
        if (throwOnRelease)
            throw std::runtime_error("region refused");
        if (getCurrentAction() == 0)
            actionChanged(1);
    }
    void Draw(IZoomedPainter&) override { calls.push_back("draw"); }
    // Resets the action to 0, so the record's first Action line reads 0.
    void setInitialImage(const std::string& file) override
    {
        calls.push_back("load " + file);
        setCurrentAction(0);
    }
    void setInitialImage(const cImage&) override { calls.push_back("load image"); }
    void Reload() override { calls.push_back("reload"); }
    void Undo() override { calls.push_back("undo"); }
    const cImage* getStomImage() override { return nullptr; }
    const cImage* getImage() override { return nullptr; }
    std::vector<std::string> getActions() const override { return {"A", "B"}; }
    ExtraFunctionMap getExtraFunctions() override
    {
        ExtraFunctionMap m;
        // Counts runs, so a test can see that the recorder's map reaches this object.
        m["Make Orthogonal"] = [this] { ++extraRuns; };
        return m;
    }
    std::string getExtraText() override { return "help"; }
};

// Splits at newlines. A final newline adds no empty entry because getline stops at the end of
// input.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

struct RecorderFixture : ::testing::Test {
    std::ostringstream out;
    std::shared_ptr<FakeZoomed> wrapped = std::make_shared<FakeZoomed>();
    // Declared after out and wrapped, so both exist when the recorder is built from them.
    std::unique_ptr<ZoomedWidgetAlgorithmRecorder> rec = std::make_unique<ZoomedWidgetAlgorithmRecorder>(out, wrapped);
};

}  // namespace

TEST_F(RecorderFixture, WritesTheMarkingRunOfTheExample)
{
    // The dialog follows the algorithm's own action switches.
    rec->actionChanged.connect([this](int a) { rec->setCurrentAction(a); });

    rec->setInitialImage("C:/data/img_12.jpg");
    // Moves, with or without the button, write no line but are still forwarded.
    rec->OnMove(sPoint(0.1f, 0.1f), false);
    rec->OnLDown(sPoint(0.125f, 0.25f), false, false);
    rec->OnMove(sPoint(0.5f, 0.5f), true);
    rec->OnLUp(sPoint(0.75f, 0.875f), false, false);
    rec->OnLDown(sPoint(0.5f, 0.5f), false, false);
    rec->OnLUp(sPoint(0.5625f, 0.5f), false, false);
    rec->Undo();

    // Action 0 is written just before the first press, not at loading, and Action 1 just before
    // the second press. Neither Image line nor path keeps the folder.
    const std::vector<std::string> expected = {"Image img_12.jpg",     "Action 0", "OnLDown 0.125 0.25 0 0",
                                               "OnLUp 0.75 0.875 0 0", "Action 1", "OnLDown 0.5 0.5 0 0",
                                               "OnLUp 0.5625 0.5 0 0", "Undo"};
    EXPECT_EQ(lines(out.str()), expected);
    EXPECT_EQ(wrapped->calls.front(), "load C:/data/img_12.jpg");
    // load, two moves, two presses, two releases and undo make eight forwarded calls.
    EXPECT_EQ(wrapped->calls.size(), 8u);
    EXPECT_EQ(wrapped->getCurrentAction(), 1);
}

TEST_F(RecorderFixture, ImageLineKeepsOnlyThePartAfterTheLastSlash)
{
    // Only '/' splits the path, so backslashes stay, and a trailing slash leaves an empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b/c.jpg", "Image c.jpg"},
        {"plain.jpg", "Image plain.jpg"},
        {"C:\\photos\\n1.jpg", "Image C:\\photos\\n1.jpg"},
        {"dir/", "Image "},
    };
    for (const auto& c : cases) {
        // Empties the stream, so each case sees only its own line.
        out.str("");
        rec->setInitialImage(c.first);
        EXPECT_EQ(out.str(), c.second + "\n") << c.first;
    }
}

TEST_F(RecorderFixture, ActionChangesAreWrittenOnlyAtTheNextEvent)
{
    rec->setInitialImage("x.jpg");
    rec->setCurrentAction(2);
    rec->setCurrentAction(0);
    EXPECT_EQ(out.str(), "Image x.jpg\n");  // nothing until an event

    rec->OnMove(sPoint(0.5f, 0.5f), false);  // motion writes only the check
    rec->setCurrentAction(3);
    rec->setCurrentAction(0);  // back before any event: nothing to write
    rec->OnMove(sPoint(0.5f, 0.5f), false);
    rec->setCurrentAction(4);
    rec->Reload();
    rec->Undo();
    // The change to 3 and back to 0 writes nothing, because the action matches the one last
    // written. Action 4 is written once, before Reload, and Undo gets no Action line because
    // nothing changed.
    EXPECT_EQ(lines(out.str()), (std::vector<std::string>{"Image x.jpg", "Action 0", "Action 4", "Reload", "Undo"}));
}

TEST_F(RecorderFixture, NumbersAndModifiersUseTheRecordForm)
{
    // A stream that would write a decimal comma must not change the record.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The classic locale with a comma as decimal point; the locale takes ownership of the new
    // facet.
    out.imbue(std::locale(std::locale::classic(), new Comma));

    rec->OnLDown(sPoint(0.1f, 1.0f), false, true);
    rec->OnLUp(sPoint(-0.25f, 1e-7f), true, false);
    // Action 0 comes first. Numbers are written with a point and up to 20 significant digits, so
    // 0.1f shows as 0.10000000149011611938. The modifiers follow as 0 or 1, Shift then Ctrl.
    EXPECT_EQ(lines(out.str()), (std::vector<std::string>{
                                    "Action 0",
                                    "OnLDown 0.10000000149011611938 1 0 1",
                                    "OnLUp -0.25 1.0000000116860974231e-07 1 0",
                                }));
}

TEST_F(RecorderFixture, ForwardsWithoutRecordingAndReemitsSignals)
{
    int changedCount = 0, redrawCount = 0;
    std::vector<int> actions;
    std::vector<sPoint> images;
    rec->imageChanged.connect([&](const cImage& image) { images.push_back(image.GetSize()); });
    rec->changed.connect([&] { ++changedCount; });
    rec->redrawRequested.connect([&] { ++redrawCount; });
    rec->actionChanged.connect([&](int a) { actions.push_back(a); });

    // Each signal emitted on the wrapped algorithm reaches the recorder's own signal once.
    wrapped->changed();
    wrapped->redrawRequested();
    wrapped->actionChanged(3);
    wrapped->imageChanged(cImage(sPoint(3, 2)));
    EXPECT_EQ(images, std::vector<sPoint>{sPoint(3, 2)});
    EXPECT_EQ(changedCount, 1);
    EXPECT_EQ(redrawCount, 1);
    EXPECT_EQ(actions, std::vector<int>{3});

    rec->setCurrentAction(2);
    EXPECT_EQ(wrapped->getCurrentAction(), 2);
    EXPECT_EQ(rec->getActions(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rec->getExtraText(), "help");
    rec->getExtraFunctions().at("Make Orthogonal")();
    EXPECT_EQ(wrapped->extraRuns, 1);
    EXPECT_EQ(rec->getStomImage(), nullptr);
    // Forwarded queries, setCurrentAction and the extra function write nothing.
    EXPECT_EQ(out.str(), "");

    // Once the recorder is gone the wrapped algorithm's signals reach nobody.
    rec.reset();
    wrapped->changed();
    wrapped->actionChanged(1);
    EXPECT_EQ(changedCount, 1);
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(RecorderFixture, LineIsWrittenBeforeTheWrappedAlgorithmThrows)
{
    wrapped->throwOnRelease = true;
    EXPECT_THROW(rec->OnLUp(sPoint(0.5f, 0.5f), false, false), std::runtime_error);
    // The release line is written before forwarding, so it is in the record even though the
    // wrapped call threw.
    EXPECT_EQ(lines(out.str()), (std::vector<std::string>{"Action 0", "OnLUp 0.5 0.5 0 0"}));
}

TEST(Recorder, EveryLineIsOnDiskAtOnce)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "recorder-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so afterwards tmpl names the new folder; nullptr means
    // it failed.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    const std::filesystem::path file = dir / "NewtModule_record.txt";
    {
        std::ofstream stream(file, std::ios::trunc);
        ZoomedWidgetAlgorithmRecorder rec(stream, std::make_shared<FakeZoomed>());
        rec.setInitialImage("n.jpg");
        rec.OnLDown(sPoint(0.5f, 0.25f), false, false);
        // Reads the file while stream and rec are still open, so every line must already be
        // flushed.
        std::ifstream back(file);
        std::stringstream seen;
        seen << back.rdbuf();
        EXPECT_EQ(seen.str(), "Image n.jpg\nAction 0\nOnLDown 0.5 0.25 0 0\n");
    }
    // Runs after the block has closed the stream.
    std::filesystem::remove_all(dir);
}

TEST(Recorder, RecordLiesInTheParentOfTheCommonDataFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/u/.Bellyprint/CmnData", "/home/u/.Bellyprint/NewtModule_record.txt"},
        {"/home/u/.Bellyprint/CmnData/", "/home/u/.Bellyprint/NewtModule_record.txt"},
        {"data/CmnData", "data/NewtModule_record.txt"},
        {"", ""},  // no data folder: not beside the working folder
    };
    // The last folder name, with or without a trailing slash, is replaced by "<name>_record.txt".
    // An empty folder gives an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(ActionRecordPath(c.first, "NewtModule"), c.second) << c.first;
}
