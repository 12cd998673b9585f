// The commands of the image script language on small images.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <stdexcept>

#include <vigra/error.hxx>
#include <vigra/impex.hxx>

#include "script_test_support.h"

using namespace scripttest;

namespace {

Rows constant(int w, int h, int v)
{
    return Rows(h, std::vector<int>(w, v));
}

// A folder of this test's own, removed with everything in it.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = testing::TempDir() + "script_save_XXXXXX";
        path_ = mkdtemp(&pattern[0]) ? pattern : std::string();
    }
    ~ScratchDir()
    {
        for (const std::string& f : files())
            unlink((path_ + "/" + f).c_str());
        rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

private:
    std::string path_;
};

}  // namespace

// Sets up a transformation over images of w x h whose images a and b hold the
// given rows, so that two-image commands can be called directly.
struct TwoImages {
    std::istringstream script{"result in"};
    ImageTransformation t{script};

    TwoImages(const Rows& a, const Rows& b)
    {
        cImage out;
        t.Apply(greyImage(a), out, 0);
        fill("a", a);
        fill("b", b);
    }
    void fill(const std::string& name, const Rows& rows)
    {
        ImageTransformation::GrayImage& img = t.getImg(name, true);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                img(int(x), int(y)) = static_cast<unsigned char>(rows[y][x]);
    }
    Rows image(const std::string& name) { return rowsOf(t.getImg(name, false)); }
};

TEST(ScriptCommands, CombineWrapsAroundAndDividesSafely)
{
    const Rows a = {{255, 0, 16, 7, 3, 200}};
    const Rows b = {{255, 1, 16, 2, 0, 0}};
    struct Case {
        const char* op;
        std::vector<int> expected;
    } cases[] = {
        {"add", {254, 1, 32, 9, 3, 200}},  // 255 + 255 wraps to 254
        {"sub", {0, 255, 0, 5, 3, 200}},   // 0 - 1 wraps to 255
        {"mul", {1, 0, 0, 14, 0, 0}},      // 16 * 16 = 256 wraps to 0
        {"div", {1, 0, 1, 3, 0, 0}},       // 7 / 2 = 3; a zero divisor gives 0
        {"max", {255, 1, 16, 7, 3, 200}}, {"min", {255, 0, 16, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        TwoImages img(a, b);
        EXPECT_EQ(img.t.combine({"combine", c.op, "a", "b", "r"}), "r");
        EXPECT_EQ(img.image("r"), Rows{c.expected}) << c.op;
    }
    // The target may be one of the operands.
    TwoImages img(a, b);
    img.t.combine({"combine", "div", "a", "b", "a"});
    EXPECT_EQ(img.image("a"), (Rows{{1, 0, 1, 3, 0, 0}}));
}

TEST(ScriptCommands, PerPixelRules)
{
    EXPECT_EQ(run("threshold in, t, 100", Rows{{99, 100, 255}}), (Rows{{0, 255, 255}}));
    EXPECT_EQ(run("threshold in, t, 256", Rows{{0, 1, 255}}), (Rows{{255, 255, 255}}));
    EXPECT_EQ(run("threshold in, t, -1", Rows{{0, 254, 255}}), (Rows{{0, 0, 255}}));
    const Rows any = {{0, 17, 255}, {128, 1, 254}};
    EXPECT_EQ(run("invert in, a\ninvert a, a", any), any);
    EXPECT_EQ(run("copy in, a\ncopy a, a", any), any);
    EXPECT_EQ(run("invert in, a\nselectFromMask in, a, m", Rows{{3, 255, 0}}), (Rows{{3, 0, 0}}));
    // 5 x 4: the centre is column 2, row 2; source and target may be the same.
    const Rows grid = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {9, 9, 7, 9, 9}, {7, 1, 1, 1, 7}};
    EXPECT_EQ(run("copy in, a\nselectCenterRegion a, a", grid),
              (Rows{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 255, 0, 0}, {255, 0, 0, 0, 255}}));
}

TEST(ScriptCommands, HistogramEqualisation)
{
    EXPECT_EQ(run("histeq in, h", constant(3, 2, 77)), constant(3, 2, 255));
    EXPECT_EQ(run("histeq in, h", Rows{{0, 255}, {0, 255}}), (Rows{{127, 255}, {127, 255}}));
    EXPECT_EQ(run("histeq in, in", Rows{{10, 20, 30, 40}}), (Rows{{63, 127, 191, 255}}));
}

TEST(ScriptCommands, LabelNumbersRegionsInScanOrder)
{
    // A white square on black: background first.
    Rows square = constant(4, 4, 0);
    square[1][1] = square[1][2] = square[2][1] = square[2][2] = 255;
    EXPECT_EQ(run("label in, l", square), (Rows{{1, 1, 1, 1}, {1, 2, 2, 1}, {1, 2, 2, 1}, {1, 1, 1, 1}}));
    // Diagonal neighbours join: a checkerboard has two regions.
    const Rows checker = {{0, 9, 0}, {9, 0, 9}, {0, 9, 0}};
    EXPECT_EQ(run("label in, l", checker), (Rows{{1, 2, 1}, {2, 1, 2}, {1, 2, 1}}));
    // 299 isolated dots after the background: the last one is region 300,
    // stored as its low byte 44.
    const cImage dots = greyImage(47, 27, [](int x, int y) { return x % 2 == 1 && y % 2 == 1 ? 255 : 0; });
    const Rows labels = run("label in, l", dots);
    EXPECT_EQ(labels[1][1], 2);
    EXPECT_EQ(labels[25][45], 300 % 256);
    EXPECT_EQ(labels[0][0], 1);
}

TEST(ScriptCommands, CalcVariance)
{
    const cImage stripes = greyImage(6, 5, [](int x, int) { return x % 2 ? 255 : 0; });
    Rows expected = constant(6, 5, 0);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            expected[y][x] = 255;
    EXPECT_EQ(run("calcVariance in, v, 1", stripes), expected);
    EXPECT_EQ(run("calcVariance in, v, 2", constant(6, 6, 40)), constant(6, 6, 0));
    // No block has a pixel for a radius below 1.
    EXPECT_EQ(run("calcVariance in, v, 0", stripes), constant(6, 5, 0));
    // Nor for one larger than the image, up to the largest integer.
    EXPECT_EQ(run("calcVariance in, v, 2147483647", stripes), constant(6, 5, 0));
    // Blocks reach r pixels left and above but r - 1 right and below.
    Rows spot = constant(5, 5, 0);
    spot[1][1] = 100;
    const Rows v = run("calcVariance in, v, 1", spot);
    EXPECT_EQ(v[1][1], 255);
    EXPECT_EQ(v[2][2], 255);
    EXPECT_EQ(v[3][3], 0);
    EXPECT_EQ(v[1][3], 0);
}

TEST(ScriptCommands, SecondDifferencesAlongRowsAndColumns)
{
    EXPECT_EQ(run("gradx in, g", constant(4, 3, 90)), constant(4, 3, 0));
    const Rows column = {{0, 0, 100, 0, 0}, {0, 0, 100, 0, 0}};
    EXPECT_EQ(run("gradx in, g", column), (Rows{{0, 100, 0, 100, 0}, {0, 100, 0, 100, 0}}));
    EXPECT_EQ(run("grady in, g", column), constant(5, 2, 0));
    // The edge pixel's missing neighbour is mirrored: 2 * 50 - 2 * 0.
    EXPECT_EQ(run("gradx in, g", Rows{{0, 50, 50}}), (Rows{{100, 0, 0}}));
    const Rows row = {{0, 0}, {100, 100}, {0, 0}};
    EXPECT_EQ(run("grady in, g", row), (Rows{{200, 200}, {0, 0}, {200, 200}}));
    // A kernel longer than the line is refused as a part too small.
    EXPECT_EQ(applyError("gradx in, g", greyImage(Rows{{1}, {2}})), SpeciesAlgorithm::TooSmallText);
    EXPECT_EQ(applyError("grady in, g", greyImage(Rows{{1, 2}})), SpeciesAlgorithm::TooSmallText);
}

TEST(ScriptCommands, RankFilters)
{
    Rows spot = constant(9, 9, 10);
    spot[4][4] = 200;
    spot[0][8] = 0;
    const Rows dilated = run("dilate in, d, 2", spot);
    EXPECT_EQ(run("rankOrderFilter in, d, 2, 1.0", spot), dilated);
    EXPECT_EQ(dilated[4][2], 200);
    EXPECT_EQ(dilated[4][1], 10);
    const Rows eroded = run("erode in, e, 1", spot);
    EXPECT_EQ(run("rankOrderFilter in, e, 1, 0.0", spot), eroded);
    EXPECT_EQ(eroded[1][8], 0);
    EXPECT_EQ(eroded[4][4], 10);
    EXPECT_EQ(run("median in, m, 2", spot), constant(9, 9, 10));
    // In place through the same name.
    EXPECT_EQ(run("copy in, a\ndilate a, a, 2", spot), dilated);
    // Surplus parameters are ignored.
    EXPECT_EQ(run("erode in, e, 1, 99", spot), eroded);
    // A disc far wider than the image reaches every pixel, no more.
    EXPECT_EQ(run("dilate in, d, 2147483647", spot), constant(9, 9, 200));
    EXPECT_EQ(run("erode in, e, 2147483647", spot), constant(9, 9, 0));

    EXPECT_THROW(run("erode in, e, -1", spot), vigra::PreconditionViolation);
    EXPECT_THROW(run("rankOrderFilter in, e, 1, 1.5", spot), vigra::PreconditionViolation);
}

TEST(ScriptCommands, SmoothingAndCorners)
{
    EXPECT_EQ(run("smooth in, s, 1.5", constant(12, 12, 80)), constant(12, 12, 80));
    EXPECT_THROW(run("smooth in, s, -1", constant(12, 12, 80)), vigra::PreconditionViolation);
    // Kernels longer than the image are refused before they are built: these
    // scales would ask for gigabytes or overflow the kernel's size.
    for (const char* scale : {"5", "1e8", "1e12", "inf"})
        EXPECT_EQ(applyError(std::string("smooth in, s, ") + scale, greyImage(constant(12, 12, 80))),
                  SpeciesAlgorithm::TooSmallText)
            << scale;

    // A bright square: every corner detector answers at its corners, not on
    // its flat inside.
    const cImage square =
        greyImage(40, 40, [](int x, int y) { return x >= 12 && x < 28 && y >= 12 && y < 28 ? 255 : 0; });
    for (const char* cmd : {"cornerResponse", "foerstnerCorner", "rohrCorner"}) {
        const Rows r = run(std::string(cmd) + " in, c, 1.5", square);
        int corner = 0;
        for (int y = 10; y <= 14; ++y)
            for (int x = 10; x <= 14; ++x)
                corner = std::max(corner, r[y][x]);
        EXPECT_GT(corner, 0) << cmd;
        EXPECT_EQ(r[20][20], 0) << cmd;
        EXPECT_EQ(r[2][37], 0) << cmd;
        EXPECT_THROW(run(std::string(cmd) + " in, c, 0", square), vigra::PreconditionViolation) << cmd;
        EXPECT_EQ(applyError(std::string(cmd) + " in, c, 1e12", square), SpeciesAlgorithm::TooSmallText) << cmd;
    }
}

TEST(ScriptCommands, FillHoles)
{
    const Rows ring = {
        {0, 0, 0, 0, 0, 0},     {0, 255, 255, 255, 255, 0}, {0, 255, 0, 0, 255, 0},
        {0, 255, 0, 0, 255, 0}, {0, 255, 255, 255, 255, 0}, {0, 0, 0, 0, 0, 0},
    };
    Rows disc = ring;
    disc[2][2] = disc[2][3] = disc[3][2] = disc[3][3] = 255;
    EXPECT_EQ(run("fillHoles in, f", ring), disc);
    Rows open = ring;
    open[4][2] = 0;
    EXPECT_EQ(run("fillHoles in, f", open), open);
    EXPECT_EQ(run("copy in, a\nfillHoles a, a", ring), disc);
}

TEST(ScriptCommands, SaveWritesOnlyTheNamedFileAndReturnsItsSource)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    const Rows in = {{0, 50, 100}, {150, 200, 255}};
    const std::string file = dir.path() + "/gray.png";
    EXPECT_EQ(run("save in, " + file, in), in);
    EXPECT_EQ(dir.files(), std::set<std::string>{"gray.png"});

    vigra::ImageImportInfo info(file.c_str());
    ASSERT_TRUE(info.isGrayscale());
    ImageTransformation::GrayImage back(info.width(), info.height());
    vigra::importImage(info, destImage(back));
    EXPECT_EQ(rowsOf(back), in);

    // Writing again replaces the file.
    EXPECT_EQ(run("invert in, i\nsave i, " + file + "\nresult in", in), in);
    vigra::importImage(vigra::ImageImportInfo(file.c_str()), destImage(back));
    EXPECT_EQ(back(0, 0), 255);

    // Replacing keeps the old file's permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    run("save in, " + file, in);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Failures leave nothing behind.
    EXPECT_ANY_THROW(run("save in, " + dir.path() + "/gray.unknownformat", in));
    EXPECT_ANY_THROW(run("save in, " + dir.path() + "/missing/gray.png", in));
    EXPECT_EQ(dir.files(), std::set<std::string>{"gray.png"});
}

TEST(ScriptCommands, ResultAndSaveNeedTheirSourceOnly)
{
    EXPECT_EQ(run("result never", Rows{{9}}), (Rows{{0}}));
    EXPECT_THROW(run("save missing, x.png", Rows{{9}}), std::runtime_error);
}

// "show" hands a grey picture of its source to the hook the toolkit side
// installed, and shows nothing (and needs no window) without one.
TEST(ScriptCommands, ShowReachesTheScreenOnlyThroughTheHook)
{
    const Rows in = {{0, 60, 120}, {180, 240, 255}};
    EXPECT_EQ(run("invert in, a\nshow a", in), (Rows{{255, 195, 135}, {75, 15, 0}}));

    std::vector<Rows> shown;
    const auto previous =
        ImageTransformation::SetShowHook([&shown](const cImage& image) { shown.push_back(rowsOf(image)); });
    EXPECT_EQ(run("invert in, a\nshow a\nshow in", in), in);
    ImageTransformation::SetShowHook(previous);
    EXPECT_EQ(shown, (std::vector<Rows>{{{255, 195, 135}, {75, 15, 0}}, in}));
}
