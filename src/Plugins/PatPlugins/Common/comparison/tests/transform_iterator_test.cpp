/*
 * Tests TransformIterator: how many transforms it enumerates, in which order, and with which
 * exactly accumulated float values. It also checks that Reset replays them, that the matrix scales
 * before it translates, which parameter sets the constructor refuses, that accepted sets end, and
 * that AxisValues combines to the same sequence. enumerate records the current translation, scale
 * and rotation after each successful NextTransform. refusal returns the constructor's error text,
 * which is empty when it accepts. A dump test fixes the stream format of CompareParameters.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "TransformIterator.h"
#include "comparison_fixtures.h"

namespace {

struct Step {
    float tx, ty, sx, sy, rot;
};

std::vector<Step> enumerate(const CompareParameters& p)
{
    TransformIterator it(p);
    std::vector<Step> out;
    while (it.NextTransform(nullptr)) {
        out.push_back({it.CurTrans.x, it.CurTrans.y, it.CurScale.x, it.CurScale.y, it.CurRotation});
        if (out.size() > 100000)
            break;  // a runaway enumeration fails below
    }
    return out;
}

std::string refusal(const CompareParameters& p)
{
    try {
        TransformIterator it(p);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // An empty string means the constructor accepted the parameters; exceptions of other types
    // pass through and fail the test.
    return "";
}

}  // namespace

// Default parameters give exactly one transform, the identity, after which the iterator stays
// exhausted.
TEST(TransformIterator, DefaultParametersYieldOnlyTheIdentity)
{
    TransformIterator it{CompareParameters()};
    sMatrix m;
    ASSERT_TRUE(it.NextTransform(&m));
    EXPECT_EQ(it.CurTrans, sPoint(0, 0));
    EXPECT_EQ(it.CurScale, sPoint(1, 1));
    EXPECT_EQ(it.CurRotation, 0.0f);
    const sMatrix id = MatIdentity();
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m.m[i], id.m[i]) << i;
    EXPECT_FALSE(it.NextTransform(nullptr));
    EXPECT_FALSE(it.NextTransform(nullptr));
}

TEST(TransformIterator, NewtParametersEnumerate351TransformsInOdometerOrder)
{
    const std::vector<Step> got = enumerate(newtLikeParameters());
    // 351 is 3 vertical scales (0.95, 1.0, 1.05) times 9 horizontal translations (-4 to 4) times
    // 13 vertical ones (-6 to 6).
    ASSERT_EQ(got.size(), 351u);
    // Vertical translation innermost, then horizontal, then the vertical scale.
    const float scales[] = {1.0f - 0.05f, 1.0f - 0.05f + 0.05f, 1.0f - 0.05f + 0.05f + 0.05f};
    size_t i = 0;
    for (float sy : scales)
        for (int tx = -4; tx <= 4; ++tx)
            for (int ty = -6; ty <= 6; ++ty, ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(got[i].tx, float(tx));
                EXPECT_EQ(got[i].ty, float(ty));
                EXPECT_EQ(got[i].sx, 1.0f);
                EXPECT_EQ(got[i].sy, sy);
                EXPECT_EQ(got[i].rot, 0.0f);
            }
    EXPECT_EQ(got.front().sy, 0.95f);
}

TEST(TransformIterator, ScaleRangesAccumulateTheStep)
{
    CompareParameters p;
    p.ScaleY = 0.25f;
    p.ScaleStep = 0.125f;
    std::vector<Step> got = enumerate(p);
    // 0.25 and 0.125 are exact in binary, so the five values from 0.75 to 1.25 come out exact.
    ASSERT_EQ(got.size(), 5u);
    const float expected[] = {0.75f, 0.875f, 1.0f, 1.125f, 1.25f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(got[i].sy, expected[i]);

    p.ScaleStep = 0.05f;
    got = enumerate(p);
    ASSERT_EQ(got.size(), 11u);  // the last sum falls just short of 1.25 and counts
    // This confirms the eleventh value really lies below 1.25, so the count of 11 covers a sum
    // that falls short.
    EXPECT_LT(got.back().sy, 1.25f);
    EXPECT_NEAR(got.back().sy, 1.25f, 1e-6);
}

TEST(TransformIterator, RotationRepeatsEveryTranslation)
{
    CompareParameters p;
    p.TransX = 1;
    p.TransStep = 1;
    p.Rotation = 0.1f;
    const std::vector<Step> got = enumerate(p);
    // Three translations, -1, 0 and 1, each with three rotations; the rotation varies fastest (i %
    // 3) and runs -0.1, 0, 0.1.
    ASSERT_EQ(got.size(), 9u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tx, float(int(i / 3) - 1));
        EXPECT_NEAR(got[i].rot, -0.1f + 0.1f * float(i % 3), 1e-6);
    }
}

TEST(TransformIterator, ResetStartsOverAndTheMatrixFollowsTheTransform)
{
    CompareParameters p;
    p.TransX = 2;
    p.TransY = 1;
    p.TransStep = 2;
    p.ScaleX = 0.5f;
    p.ScaleStep = 0.5f;
    TransformIterator it(p);
    std::vector<sMatrix> first;
    sMatrix m;
    while (it.NextTransform(&m)) {
        first.push_back(m);
        // Scale first, then translate: the origin lands on the translation.
        const sPoint o = MatTransformCoords(sPoint(0, 0), m);
        EXPECT_FLOAT_EQ(o.x, it.CurTrans.x);
        EXPECT_FLOAT_EQ(o.y, it.CurTrans.y);
        EXPECT_FLOAT_EQ(MatTransformCoords(sPoint(1, 0), m).x - o.x, it.CurScale.x);
    }
    // Translations -2, 0, 2 in x and -1, 1 in y, with x scales 0.5, 1.0 and 1.5, give 18
    // transforms.
    EXPECT_EQ(first.size(), 3u * 2u * 3u);
    EXPECT_FALSE(it.NextTransform(&m));
    it.Reset();
    for (const sMatrix& expected : first) {
        ASSERT_TRUE(it.NextTransform(&m));
        // After Reset, the matrices must match the first pass bit for bit.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m.m[i], expected.m[i]);
    }
    EXPECT_FALSE(it.NextTransform(nullptr));
}

TEST(TransformIterator, RefusesStepsThatCannotCoverTheirRange)
{
    struct Case {
        const char* what;
        CompareParameters p;
        std::string error;
    };
    std::vector<Case> cases;
    // Each case starts from default parameters and edits only the fields it names.
    auto add = [&](const char* what, auto edit, const char* error) {
        CompareParameters p;
        edit(p);
        cases.push_back({what, p, error});
    };
    add(
        "zero scale step", [](CompareParameters& p) { p.ScaleY = 0.05f; }, "ScaleStep must be larger than zero!");
    // With both steps invalid, the scale error is the one reported, so the scale step is checked
    // first.
    add(
        "both steps bad: scale first",
        [](CompareParameters& p) {
            p.ScaleX = 0.1f;
            p.TransX = 4;
            p.TransStep = -1;
        },
        "ScaleStep must be larger than zero!");
    add(
        "negative trans step",
        [](CompareParameters& p) {
            p.TransX = 4;
            p.TransStep = -1;
        },
        "TransStep must be larger than zero!");
    // A zero range is accepted with a zero or near-zero step.
    add(
        "no translation range, no step", [](CompareParameters& p) { p.TransStep = 0; }, "");
    add(
        "no scale range, tiny step", [](CompareParameters& p) { p.ScaleStep = 1e-10f; }, "");
    add(
        "scale step lost in the sum",
        [](CompareParameters& p) {
            // Adding 1e-10 to a value near 0.95 leaves the float unchanged, so the sum could never
            // advance, and the constructor refuses it.
            p.ScaleY = 0.05f;
            p.ScaleStep = 1e-10f;
        },
        "ScaleStep is too small for the scale range!");
    add(
        "translation beyond float steps",
        [](CompareParameters& p) {
            // 1 << 26 is 67108864; floats above 2^24 no longer hold every integer, so adding a
            // step of 1 can be lost.
            p.TransY = 1 << 26;
            p.TransStep = 1;
        },
        "TransStep is too small for the translation range!");
    add(
        "NaN scale",
        [](CompareParameters& p) {
            p.ScaleX = std::nanf("");
            p.ScaleStep = 0.1f;
        },
        "Scale and rotation ranges must be finite numbers!");
    add(
        "infinite rotation", [](CompareParameters& p) { p.Rotation = std::numeric_limits<float>::infinity(); },
        "Scale and rotation ranges must be finite numbers!");
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.p), c.error) << c.what;
}

TEST(TransformIterator, AcceptedParametersAlwaysTerminate)
{
    CompareParameters p;
    p.TransStep = 0;  // no range: one translation
    EXPECT_EQ(enumerate(p).size(), 1u);
    p.ScaleStep = 1e-10f;  // no range: one scale
    EXPECT_EQ(enumerate(p).size(), 1u);
    p.Rotation = -0.1f;  // a negative range yields the value at its start
    const std::vector<Step> got = enumerate(p);
    ASSERT_EQ(got.size(), 1u);
    // Translation and rotation ranges start at their negated bound, so a Rotation of -0.1 gives
    // the single value 0.1, and TransX -3 gives 3.
    EXPECT_EQ(got[0].rot, 0.1f);
    p = CompareParameters();
    p.TransX = -3;
    p.TransStep = 1;
    ASSERT_EQ(enumerate(p).size(), 1u);
    EXPECT_EQ(enumerate(p)[0].tx, 3.0f);
}

TEST(CompareParameters, DiagnosticDump)
{
    std::ostringstream os;
    os << CompareParameters();
    // Default parameters print as zeros across eight labelled lines; the newt check fixes only how
    // 0.05 prints at the stream's default precision.
    EXPECT_EQ(os.str(), "Numparts:     0 0\n"
                        "PartStep:     0 0\n"
                        "Trans:        0 0\n"
                        "TransStep:    0\n"
                        "ScaleY(Step): 0 (0)\n"
                        "Rotation:     0\n"
                        "Margins:      0 0\n"
                        "scaleOrigin:  0\n");
    std::ostringstream newt;
    newt << newtLikeParameters();
    EXPECT_NE(newt.str().find("ScaleY(Step): 0.05 (0.05)\n"), std::string::npos);
}

// The comparison scores every combination of the axis values instead of
// walking the enumeration; both must name the same transforms in the same
// order, down to the accumulated float.
TEST(TransformIterator, AxisValuesCombineToTheEnumeration)
{
    const CompareParameters newt = newtLikeParameters();
    CompareParameters accumulating = newt;
    accumulating.ScaleX = 0.1f;
    accumulating.ScaleY = 0.25f;
    accumulating.ScaleStep = 0.05f;  // the last scale about 1.2499998
    accumulating.TransX = 3;
    accumulating.TransStep = 2;
    CompareParameters rotating = newt;
    rotating.Rotation = 0.1f;
    CompareParameters reversed = newt;
    reversed.TransY = -2;  // a single value
    const CompareParameters cases[] = {CompareParameters(), newt, accumulating, rotating, reversed};
    for (const CompareParameters& p : cases) {
        std::vector<float> tx, ty, sx, sy;
        // AxisValues fills one vector per axis and fails when the combinations exceed the cap; 1
        // << 20 is far above any case here.
        ASSERT_TRUE(TransformIterator(p).AxisValues(tx, ty, sx, sy, 1 << 20));
        std::vector<Step> combined;
        // Nested with the vertical scale outermost and the vertical translation innermost, which
        // is the order of the enumeration.
        for (float vsy : sy)
            for (float vsx : sx)
                for (float vtx : tx)
                    for (float vty : ty)
                        combined.push_back({vtx, vty, vsx, vsy, 0});
        std::vector<Step> walked;
        for (const Step& s : enumerate(p))
            if (s.rot == -p.Rotation)
                walked.push_back(s);  // the first of each rotation run
        ASSERT_EQ(walked.size(), combined.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(walked[i].tx, combined[i].tx) << i;
            EXPECT_EQ(walked[i].ty, combined[i].ty) << i;
            EXPECT_EQ(walked[i].sx, combined[i].sx) << i;
            EXPECT_EQ(walked[i].sy, combined[i].sy) << i;
        }
    }
    std::vector<float> tx, ty, sx, sy;
    EXPECT_FALSE(TransformIterator(newt).AxisValues(tx, ty, sx, sy, 350));  // 351 combinations
    // A cap of exactly 351 is accepted, so the cap is inclusive.
    EXPECT_TRUE(TransformIterator(newt).AxisValues(tx, ty, sx, sy, 351));
}
