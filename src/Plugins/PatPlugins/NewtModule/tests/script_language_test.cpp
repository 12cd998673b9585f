// Parsing and running of image scripts.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include <boost/lexical_cast.hpp>

#include "script_test_support.h"

using namespace scripttest;

namespace {

// Builds a transformation from the script and returns the text of the std::runtime_error its
// constructor throws, or "(parsed)" when construction succeeds; other exception types reach the
// calling test.
std::string parseError(const std::string& script)
{
    std::istringstream s(script);
    try {
        ImageTransformation t(s);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(parsed)";
}

// Three columns by two rows; under invert its values 1 to 6 become 254 to 249, as
// EveryApplyStartsAfresh checks.
const Rows kSmall = {{1, 2, 3}, {4, 5, 6}};

}  // namespace

TEST(ScriptParser, SeparatorsCommentsAndLineEndsGiveTheSameStep)
{
    // Each variant must give one step with the same five tokens: a trailing # comment, semicolons,
    // doubled commas, leading spaces, a trailing carriage return and blank or comment-only lines
    // are all dropped or act as separators.
    const char* variants[] = {
        "rankOrderFilter gray, gray2, 5, 1.0",
        "rankOrderFilter gray, gray2, 5, 1.0   # maximum",
        "rankOrderFilter;gray,,gray2 ;;  5,1.0",
        "   rankOrderFilter gray, gray2, 5, 1.0\r",
        "\n# leading comment\n\nrankOrderFilter gray gray2 5 1.0\n\n",
    };
    const ImageTransformation::Tokens expected = {"rankOrderFilter", "gray", "gray2", "5", "1.0"};
    for (const char* v : variants) {
        std::istringstream s(v);
        ImageTransformation t(s);
        ASSERT_EQ(t.stepCount(), 1u) << v;
        EXPECT_EQ(t.stepTokens(0), expected) << v;
    }
}

TEST(ScriptParser, RefusesUnknownCommandsWithTheirLine)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"erode\tin, a, 3", "Line 1: Function erode\tin not found!"},  // a tab separates nothing
        {"Erode in, a, 3", "Line 1: Function Erode not found!"},       // names are case-sensitive
        {"copy in, a\n , ;  ", "Line 2: Function  not found!"},         // separators only
        {"# one\n#two\n\n   # four\nfoo x", "Line 5: Function foo not found!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseError(c.script), c.message) << c.script;
}

TEST(ScriptParser, RefusesAStreamThatIsNotReady)
{
    std::istringstream s("copy in, a");
    // With failbit set the constructor refuses the stream before reading anything, throwing
    // "Stream not ready!".
    s.setstate(std::ios::failbit);
    try {
        ImageTransformation t(s);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Stream not ready!");
    }
}

TEST(ScriptApply, EmptyScriptGivesBlackOfTheInputSizeAndKeepsOutAlpha)
{
    std::istringstream s("# nothing\n\n   \n# at all\n");
    ImageTransformation t(s);
    EXPECT_EQ(t.stepCount(), 0u);

    // out starts 7 x 9 with alpha 17 at (1, 1); afterwards its pixels take the 3 x 2 input size,
    // all black, while its alpha image keeps width 7 and that value.
    cImage out(cPixelCore(sPoint(7, 9)));
    out.SetAlpha(sPoint(1, 1), 17);
    t.Apply(greyImage(kSmall), out, 0);
    EXPECT_EQ(rowsOf(out), (Rows{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(out.GetAlphaImage().width(), 7);
    EXPECT_EQ(out.AlphaAt(sPoint(1, 1)), 17);
}

TEST(ScriptApply, ChannelSelection)
{
    const cImage photo = colourImage(3, 1, [](int x, int) {
        const sColor px[] = {sColor(0, 255, 0), sColor(10, 20, 30), sColor(255, 255, 255)};
        return px[x];
    });
    EXPECT_EQ(run("", photo, 0), (Rows{{0, 0, 0}}));  // empty script: black
    EXPECT_EQ(run("result in", photo, 0), (Rows{{0, 10, 255}}));
    EXPECT_EQ(run("result in", photo, 1), (Rows{{255, 20, 255}}));
    EXPECT_EQ(run("result in", photo, 2), (Rows{{0, 30, 255}}));
    // Channel 3 is a weighted grey of all three colours, e.g. 150 for pure green and 18 for (10,
    // 20, 30); channels 4 and -1 give black like the empty script.
    EXPECT_EQ(run("result in", photo, 3), (Rows{{150, 18, 255}}));  // weighted grey
    EXPECT_EQ(run("result in", photo, 4), (Rows{{0, 0, 0}}));
    EXPECT_EQ(run("result in", photo, -1), (Rows{{0, 0, 0}}));
}

TEST(ScriptApply, OutputIsTheImageNamedByTheLastStep)
{
    const Rows in = {{10, 200}, {30, 40}};
    EXPECT_EQ(run("invert in, a\nresult in", in), in);
    EXPECT_EQ(run("invert in, a\nresult nothing", in), (Rows{{0, 0}, {0, 0}}));
    // Only the last step's target counts: both inverts are discarded, and threshold 100 maps 10,
    // 30 and 40 to 0 and 200 to 255.
    EXPECT_EQ(run("invert in, a\ninvert a, b\nthreshold in, c, 100", in), (Rows{{0, 255}, {0, 0}}));
    // Surplus parameters are ignored.
    EXPECT_EQ(run("threshold in, c, 100, 7, x", in), (Rows{{0, 255}, {0, 0}}));
}

TEST(ScriptApply, RunTimeErrors)
{
    const cImage in = greyImage(kSmall);
    EXPECT_EQ(applyError("erode in, a", in),
              "Function erode: Wrong number of arguments! 2 given, 3 needed");
    EXPECT_EQ(applyError("result", in), "Function result: Wrong number of arguments! 0 given, 1 needed");
    // Read before any step wrote it, even though a later line does.
    EXPECT_EQ(applyError("copy b, c\ncopy in, b", in), "Image b not found!");
    EXPECT_EQ(applyError("combine xor, in, in, o", in), "Function combine: Operation xor not known!");
    // The sources are fetched before the operation is examined.
    EXPECT_EQ(applyError("combine xor, in, q, o", in), "Image q not found!");

    // A threshold of 1.5 fails inside boost::lexical_cast, so the error is bad_lexical_cast rather
    // than a std::runtime_error; every error in this test surfaces in Apply, not while parsing.
    std::istringstream s("threshold in, a, 1.5");
    ImageTransformation t(s);
    cImage out;
    EXPECT_THROW(t.Apply(in, out, 0), boost::bad_lexical_cast);
}

TEST(ScriptApply, FailedStepLeavesOutUntouchedAndTheObjectUsable)
{
    std::istringstream s("invert in, a\ncopy missing, b");
    ImageTransformation t(s);
    cImage out(cPixelCore(sPoint(1, 1)));
    EXPECT_THROW(t.Apply(greyImage(kSmall), out, 0), std::runtime_error);
    // out keeps its 1 x 1 size, while image a from the successful first step stays in images(); a
    // second Apply then fails the same way.
    EXPECT_EQ(out.GetSize().x, 1.0f);
    EXPECT_EQ(t.images().count("a"), 1u);  // steps before the failure stay
    EXPECT_THROW(t.Apply(greyImage(kSmall), out, 0), std::runtime_error);
}

TEST(ScriptApply, EveryApplyStartsAfresh)
{
    std::istringstream s("invert in, a");
    ImageTransformation t(s);
    cImage out;
    t.Apply(greyImage(kSmall), out, 0);
    EXPECT_EQ(rowsOf(out), (Rows{{254, 253, 252}, {251, 250, 249}}));
    t.Apply(greyImage(Rows{{0}}), out, 0);
    EXPECT_EQ(rowsOf(out), (Rows{{255}}));
    // The 1 x 1 run replaces a, so no image from the earlier 3 x 2 run carries over.
    EXPECT_EQ(t.images().at("a").width(), 1);
}

TEST(ScriptApply, InputWithoutPixelsFailsBeforeOutIsWritten)
{
    std::istringstream s("invert in, a");
    ImageTransformation t(s);
    cImage out(cPixelCore(sPoint(2, 2)));
    try {
        t.Apply(cImage(), out, 0);
        ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), SpeciesAlgorithm::TooSmallText);
    }
    EXPECT_EQ(out.GetSize().x, 2.0f);
}
