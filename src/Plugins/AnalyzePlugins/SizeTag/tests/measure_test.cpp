// SizeTag's measuring without a window: the length, the reference value and
// the mouse rules of the three modes.

#include <clocale>

#include <gtest/gtest.h>

#include "MeasureModel.h"

namespace {

const sPoint Size(1000, 500);  // picture pixels

// Relative coordinates of a pixel position.
sPoint Px(float x, float y)
{
    return sPoint(x / Size.x, y / Size.y);
}

MeasureModel Measured(sPoint refFrom, sPoint refTo, std::vector<sPoint> points)
{
    MeasureModel m;
    m.Release(SetScale, refFrom, refTo);
    m.MeasurePoints = std::move(points);
    return m;
}

}  // namespace

TEST(MeasureModel, LengthIsChainOverReferenceTimesValue)
{
    const MeasureModel m = Measured(Px(100, 100), Px(300, 100), {Px(100, 200), Px(600, 200)});
    struct Case {
        const char* text;
        float length;
    } cases[] = {{"10", 25.0f},   {"12,5", 31.25f}, {"12.5", 31.25f}, {"12.5cm", 0.0f}, {"", 0.0f},
                 {"1.000,5", 0.0f}, {"abc", 0.0f},   {"nan", 0.0f},    {"inf", 0.0f},    {" 10", 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m.GetLength(Size, c.text), c.length) << c.text;
    EXPECT_EQ(FormatLength(m.GetLength(Size, "10")), "25");
}

TEST(MeasureModel, ReferenceValueIgnoresTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A German locale when the machine has one; the result must not change.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    double value = 0;
    EXPECT_TRUE(ParseReferenceValue("12,5", value));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_EQ(FormatLength(12.345f), "12.3");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MeasureModel, NoReferenceOrTooFewPointsGiveZero)
{
    MeasureModel none;
    none.MeasurePoints = {Px(0, 0), Px(500, 0)};
    EXPECT_EQ(none.GetLength(Size, "10"), 0.0f);
    // A click in scale mode: a reference of length zero.
    MeasureModel click;
    EXPECT_TRUE(click.Release(SetScale, Px(5, 5), Px(5, 5)));
    EXPECT_TRUE(click.HasRefLine);
    click.MeasurePoints = {Px(0, 0), Px(500, 0)};
    EXPECT_EQ(click.GetLength(Size, "10"), 0.0f);
    const MeasureModel one = Measured(Px(0, 0), Px(200, 0), {Px(10, 10)});
    EXPECT_EQ(one.GetLength(Size, "10"), 0.0f);
}

TEST(MeasureModel, LengthLabelFormat)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"}, {12.345f, "12.3"}, {0.4567f, "0.457"}, {25.0f, "25"}, {1234.0f, "1.23e+03"},
                 {0.00005f, "5e-05"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatLength(c.value), c.text);
}

TEST(MeasureModel, PointsFollowPressDragAndRelease)
{
    MeasureModel m;
    m.Press(SetPoints, Px(10, 10));
    EXPECT_EQ(m.MeasurePoints.size(), 2u);  // the fixed start and the one that follows
    m.Drag(SetPoints, Px(10, 10), Px(50, 10));
    m.Release(SetPoints, Px(10, 10), Px(60, 10));
    ASSERT_EQ(m.MeasurePoints.size(), 2u);
    EXPECT_FLOAT_EQ(m.MeasurePoints[0].x, Px(10, 10).x);
    EXPECT_FLOAT_EQ(m.MeasurePoints[1].x, Px(60, 10).x);
    m.Press(SetPoints, Px(80, 10));
    EXPECT_EQ(m.MeasurePoints.size(), 3u);
    // Other modes add nothing; a release without points changes nothing.
    m.Press(SetScale, Px(1, 1));
    m.Press(DeletePoints, Px(1, 1));
    EXPECT_EQ(m.MeasurePoints.size(), 3u);
    MeasureModel empty;
    empty.Release(SetPoints, Px(0, 0), Px(9, 9));
    EXPECT_TRUE(empty.MeasurePoints.empty());
}

TEST(MeasureModel, DeleteRemovesTheNearestPointOnAClickOnly)
{
    const std::vector<sPoint> points = {Px(100, 100), Px(300, 100), Px(500, 100)};
    struct Case {
        sPoint press, release;
        std::vector<size_t> kept;
    } cases[] = {
        {Px(310, 100), Px(310, 100), {0, 2}},       // nearest
        {Px(200, 100), Px(200, 100), {1, 2}},       // a tie: the earlier point goes
        {Px(900, 400), Px(900, 400), {0, 1}},       // however far away
        {Px(300, 100), Px(450, 100), {0, 1, 2}},    // a drag removes nothing
        {Px(300, 100), Px(395, 100), {0, 2}},       // under 0.1 is a click
    };
    for (const Case& c : cases) {
        MeasureModel m;
        m.MeasurePoints = points;
        m.Release(DeletePoints, c.press, c.release);
        ASSERT_EQ(m.MeasurePoints.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_FLOAT_EQ(m.MeasurePoints[i].x, points[c.kept[i]].x);
    }
    MeasureModel empty;
    EXPECT_TRUE(empty.Release(DeletePoints, Px(1, 1), Px(1, 1)));
    EXPECT_TRUE(empty.MeasurePoints.empty());
}
