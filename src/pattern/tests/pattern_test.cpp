/*
 * Tests the in-memory pattern model: size rules, comparison data built from 4 x 4 pixel blocks,
 * import from an OpenCV mask, striking areas in comparison-cell coordinates, the JSON metadata
 * store with its errors and limits, copying, drawing dispatch, the belly colour rule and window
 * statistics. errorText turns a thrown std::exception into its message so that tests can compare
 * exact texts. RecordingDrawer logs which drawer overload a pattern calls. BarePattern is a
 * cStomachPattern whose overridden members do nothing, so the base class drawing path can be
 * reached.
 */
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "PixelCore.h"
#include "test_pattern.h"

namespace {

const sPoint kNewt(80, 320);

template <typename F>
std::string errorText(F f) {
    // Only std::exception is caught; anything else propagates and fails the test.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // This marker text lets a test tell a missing exception apart from an empty message.
    return "<no exception>";
}

class RecordingDrawer : public IPatternDrawer {
public:
    void drawFullPattern(const cStomachPattern&) override { calls.push_back("stomach"); }
    void drawFullPattern(const cContinousPattern&) override { calls.push_back("continous"); }
    void drawCmpData(const cContinousPattern&) override { calls.push_back("cmp"); }
    std::vector<std::string> calls;
};

class BarePattern : public cStomachPattern {
public:
    bool Save(const std::string&) override { return false; }
    bool Load(const std::string&) override { return false; }
    bool SaveAsSize(const std::string&, sPoint) override { return false; }
    std::string GetMetaString(const std::string&) const override { return {}; }
    void SetMetaString(const std::string&, const std::string&) override {}
};

}  // namespace

TEST(PatternSize, SetSizeTruncatesAndRefusesNonMultiplesOfFour) {
    TestPattern p(kNewt);
    // The comparison size is a quarter of each side, so 80 x 320 gives 20 x 80.
    EXPECT_EQ(p.GetCmpSize(), sPoint(20, 80));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each bad size (not a multiple of four, NaN, negative, or beyond the int range) throws the
    // same message and leaves the size unchanged.
    for (const sPoint bad : {sPoint(82, 320), sPoint(80, 318), sPoint(nan, 320), sPoint(80, -4), sPoint(4e9f, 8)}) {
        EXPECT_EQ(errorText([&] { p.SetSize(bad); }), "Invalid size for cmppixelsize!") << bad.x << " " << bad.y;
        EXPECT_EQ(p.GetSize(), kNewt);
    }
    // A fractional width is accepted when its whole part, 80, is a multiple of four, and it is
    // stored without rounding.
    EXPECT_TRUE(p.SetSize(sPoint(80.9f, 320)));
    EXPECT_EQ(p.GetSize().x, 80.9f);
}

TEST(PatternCmpData, BlocksOfFourWithShortLastColumnAndRow) {
    TestPattern ones(kNewt);
    ones.Fill([](int, int) { return 1; });
    for (int cx = 0; cx < 20; ++cx)
        for (int cy = 0; cy < 80; ++cy) {
            // The expectations match count * 255 / 16, truncated. A full block of 16 ones gives
            // 255. The last column and row of blocks count only 3 pixel columns or rows: 12 pixels
            // give 191, and the 3 x 3 corner with 9 pixels gives 143.
            const int expected = cx == 19 && cy == 79 ? 143 : (cx == 19 || cy == 79) ? 191 : 255;
            ASSERT_EQ(ones.CmpDataAt(cx, cy), expected) << cx << "," << cy;
        }

    TestPattern lastPixel(kNewt);
    lastPixel.Fill([](int x, int y) { return x == 79 && y == 319; });
    TestPattern firstPixel(kNewt);
    firstPixel.Fill([](int x, int y) { return x == 0 && y == 0; });
    for (int cx = 0; cx < 20; ++cx)
        for (int cy = 0; cy < 80; ++cy) {
            // Pixel (79,319) lies in the last pixel column and row, which are not counted, so
            // every cell stays 0.
            ASSERT_EQ(lastPixel.CmpDataAt(cx, cy), 0);
            // A single counted pixel gives 255 / 16 = 15 after truncation.
            ASSERT_EQ(firstPixel.CmpDataAt(cx, cy), cx == 0 && cy == 0 ? 15 : 0);
        }
}

TEST(PatternCmpData, FromCvMaskColumnByColumn) {
    TestPattern p(sPoint(8, 12));
    p.ReserveMemory();
    // cv::Mat takes rows before columns, so this mask is 8 wide and 12 high, matching the pattern.
    cv::Mat mask(12, 8, CV_8UC1, cv::Scalar(0));
    mask.at<unsigned char>(2, 5) = 200;  // row 2, column 5
    mask.at<unsigned char>(11, 0) = 1;
    p.copyDataFromcvImage(mask);
    // Mask row 2, column 5 becomes pattern x 5, y 2, and any non-zero byte becomes 1.
    EXPECT_EQ(p.DataAt(5, 2), 1);
    // Storage runs column by column: index x * height + y = 5 * 12 + 2.
    EXPECT_EQ(p.GetPatternData()[5 * 12 + 2], 1);
    EXPECT_EQ(p.DataAt(0, 11), 1);
    EXPECT_EQ(p.DataAt(2, 5), 0);

    cv::Mat colour(12, 8, CV_8UC3, cv::Scalar(0, 0, 0));
    // A three-channel image is refused.
    EXPECT_THROW(p.copyDataFromcvImage(colour), std::runtime_error);
}

TEST(PatternStrikingAreas, AddOrderedClippedAndDeleteNewestFirst) {
    TestPattern p(kNewt);
    // Relative corners are scaled by the comparison size 20 x 80. For example, 0.5 gives (10,40),
    // and (0.75,0.25)-(0.25,0.5) sorts into (5,20)-(15,40).
    const struct {
        sRect relative;
        bool added;
        sRect stored;
    } cases[] = {
        {sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)), true, sRect(sPoint(10, 40), sPoint(20, 80))},
        // dragged from lower right to upper left
        {sRect(sPoint(1, 1), sPoint(0.5f, 0.5f)), true, sRect(sPoint(10, 40), sPoint(20, 80))},
        {sRect(sPoint(0.75f, 0.25f), sPoint(0.25f, 0.5f)), true, sRect(sPoint(5, 20), sPoint(15, 40))},
        // past the border
        {sRect(sPoint(-0.5f, 0.5f), sPoint(1.5f, 1.25f)), true, sRect(sPoint(0, 40), sPoint(20, 80))},
        // a click without a drag, and an area wholly outside
        {sRect(sPoint(0.3f, 0.3f), sPoint(0.3f, 0.3f)), false, sRect()},
        {sRect(sPoint(1.2f, 0.1f), sPoint(1.5f, 0.2f)), false, sRect()},
    };
    // A fresh pattern per case, so each result is the only stored area.
    for (const auto& c : cases) {
        TestPattern q(kNewt);
        EXPECT_EQ(q.AddStrikingArea(c.relative), c.added);
        if (c.added) {
            ASSERT_EQ(q.GetStrikingAreas().size(), 1u);
            EXPECT_EQ(q.GetStrikingAreas()[0].tl, c.stored.tl);
            EXPECT_EQ(q.GetStrikingAreas()[0].br, c.stored.br);
        } else {
            EXPECT_TRUE(q.GetStrikingAreas().empty());
        }
    }

    // Deleting from an empty list finds nothing.
    EXPECT_FALSE(p.DeleteStrikingArea(sPoint(0.5f, 0.5f)));
    p.AddStrikingArea(sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));     // (10,40)-(20,80)
    p.AddStrikingArea(sRect(sPoint(0.6f, 0.6f), sPoint(0.8f, 0.8f)));  // (12,48)-(16,64), newest
    p.AddStrikingArea(sRect(sPoint(0, 0), sPoint(0.1f, 0.1f)));
    ASSERT_EQ(p.GetStrikingAreas().size(), 3u);
    EXPECT_EQ(p.GetStrikingAreas()[1].tl, sPoint(12, 48));
    // (0.75,0.75) is cell (15,60), which lies inside both (10,40)-(20,80) and (12,48)-(16,64);
    // only one area is removed.
    EXPECT_TRUE(p.DeleteStrikingArea(sPoint(0.75f, 0.75f)));
    ASSERT_EQ(p.GetStrikingAreas().size(), 2u);
    // (10,40) now sits at index 1, so the list is not kept in insertion order.
    EXPECT_EQ(p.GetStrikingAreas()[1].tl, sPoint(10, 40));
    // (0.3,0.9) is cell (6,72), which lies inside neither remaining area.
    EXPECT_FALSE(p.DeleteStrikingArea(sPoint(0.3f, 0.9f)));
}

TEST(PatternMetadata, KeysKeepTheirPlace) {
    TestPattern p(kNewt);
    // A new pattern's metadata is the empty object.
    EXPECT_EQ(p.GetMetaText(), "{}");
    p.SetMetaString("source", "camera");
    p.SetMetaString("a", "x");
    // Overwriting a key keeps it in its first position.
    p.SetMetaString("source", "scan");
    EXPECT_EQ(p.GetMetaText(), R"({"source":"scan","a":"x"})");

    // Structured values go in as JSON text and come back unchanged.
    const std::string rect = R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})";
    p.SetMetaString("cropRect", rect);
    EXPECT_EQ(p.GetMetaString("cropRect"), rect);
    EXPECT_EQ(p.GetMetaString("source"), "scan");
}

TEST(PatternMetadata, NonStringValuesAndErrors) {
    TestPattern p(kNewt);
    // Non-string values come back as compact JSON text with nested keys in their original order;
    // strings come back unescaped.
    p.SetMetaText(R"({"n":5,"f":0.5,"o":{"z":1,"a":[true,null]},"s":"t\"x"})");
    EXPECT_EQ(p.GetMetaString("n"), "5");
    EXPECT_EQ(p.GetMetaString("f"), "0.5");
    EXPECT_EQ(p.GetMetaString("o"), R"({"z":1,"a":[true,null]})");
    EXPECT_EQ(p.GetMetaString("s"), "t\"x");
    EXPECT_EQ(errorText([&] { p.GetMetaString("contour"); }), "contour not found");
    EXPECT_THROW(p.GetMetaString("contour"), std::out_of_range);

    const struct {
        const char* text;
        const char* error;  // null: any parser error
    } bad[] = {{"[1,2]", "Not an object"}, {"\"str\"", "Not an object"}, {"{\"a\":", nullptr}};
    for (const auto& b : bad) {
        p.SetMetaText(b.text);
        const std::string getError = errorText([&] { p.GetMetaString("a"); });
        const std::string setError = errorText([&] { p.SetMetaString("a", "v"); });
        if (b.error) {
            EXPECT_EQ(getError, b.error);
            EXPECT_EQ(setError, b.error);
        } else {
            EXPECT_NE(getError, "<no exception>");
        }
        EXPECT_THROW(p.GetMetaString("a"), bp::metadata_error);
        EXPECT_THROW(p.SetMetaString("a", "v"), bp::metadata_error);
        EXPECT_EQ(p.GetMetaText(), b.text);
    }
}

TEST(PatternMetadata, EmptyMetadataIsAnEmptyObject) {
    TestPattern p(kNewt);
    // An empty text counts as an empty object for both lookup and update.
    p.SetMetaText("");
    EXPECT_EQ(errorText([&] { p.GetMetaString("contour"); }), "contour not found");
    EXPECT_THROW(p.GetMetaString("contour"), bp::metadata_key_not_found);
    p.SetMetaString("contour", "[]");
    EXPECT_EQ(p.GetMetaText(), R"({"contour":"[]"})");
}

// Damaged or hostile metadata, as a pattern file from elsewhere may carry it:
// a clear error of the pattern model, never a crash or a foreign exception.
TEST(PatternMetadata, HostileMetadataIsRefusedWithTheModelsError) {
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"number out of range", R"({"cropRect":1e999})"},
        {"nested 100000 deep", deep},
        {"nested one level too deep", "{\"a\":" + std::string(32, '[') + std::string(32, ']') + "}"},
        {"invalid UTF-8 inside a string", "{\"a\":\"\xff\"}"},
    };
    for (const auto& c : cases) {
        TestPattern p(kNewt);
        // Every case is refused with metadata_error on both read and write, and the text stays
        // exactly as given.
        p.SetMetaText(c.text);
        EXPECT_THROW(p.GetMetaString("a"), bp::metadata_error) << c.what;
        EXPECT_THROW(p.SetMetaString("a", "v"), bp::metadata_error) << c.what;
        EXPECT_EQ(p.GetMetaText(), c.text) << c.what;
    }
    EXPECT_EQ(errorText([&] {
                  TestPattern p(kNewt);
                  p.SetMetaText(deep);
                  p.GetMetaString("a");
              }),
              "Metadata nested too deeply");

    // Brackets inside texts do not count, and a little nesting is fine.
    TestPattern p(kNewt);
    // The 1000 brackets inside a string value do not count. 31 brackets plus the outer object make
    // depth 32 and pass, while the 32 brackets above, at depth 33, were refused.
    p.SetMetaText("{\"a\":\"" + std::string(1000, '[') + "\",\"b\":" + std::string(31, '[') +
                  std::string(31, ']') + "}");
    EXPECT_EQ(p.GetMetaString("a"), std::string(1000, '['));
    EXPECT_EQ(p.GetMetaString("b"), std::string(31, '[') + std::string(31, ']'));
}

TEST(PatternMetadata, OnlyUtf8TextIsStored) {
    TestPattern p(kNewt);
    // Two-, three- and four-byte UTF-8 sequences.
    const std::string good = "Molch \xc3\xbc \xe2\x82\xac \xf0\x9d\x84\x9e";
    p.SetMetaString("name", good);
    const std::string stored = p.GetMetaText();
    EXPECT_EQ(p.GetMetaString("name"), good);

    const char* bad[] = {
        "\xff",              // never a UTF-8 byte
        "a\xc3",             // cut short
        "\xc0\x80",          // overlong NUL
        "\xe0\x80\x80",      // overlong
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xe2\x28\xa1",      // a continuation byte missing
    };
    // Each invalid sequence is refused both as a value and as a key, and the stored text stays as
    // it was.
    for (const char* text : bad) {
        EXPECT_THROW(p.SetMetaString("name", text), bp::metadata_error) << text;
        EXPECT_THROW(p.SetMetaString(text, "value"), bp::metadata_error) << text;
        EXPECT_EQ(p.GetMetaText(), stored);
    }
}

TEST(PatternCopy, SpeciesCopyTakesDataAndPropertiesNotMetadataOrAreas) {
    TestPattern src(kNewt);
    src.Fill([](int x, int y) { return (x * 7 + y * 3) % 5 == 0; });
    src.SetStored(2.5f, {sPoint(1, 2), sPoint(3, 4)});
    src.SetMetaString("source", "x");
    src.AddStrikingArea(sRect(sPoint(0, 0), sPoint(0.5f, 0.5f)));
    src.GetProperties_nonconst().Set("AnimalName", sVariant(std::string("KM00012")));

    // The copy constructor takes the pattern and comparison bytes, the stored value and points,
    // and the properties. It starts with empty metadata ({}) and no striking areas.
    const TestPattern copy(src);
    EXPECT_TRUE(SamePatternBytes(copy, src));
    EXPECT_EQ(copy.GetStoredValue(), 2.5f);
    EXPECT_EQ(copy.GetStoredPoints(), src.GetStoredPoints());
    EXPECT_EQ(copy.GetProperties().Get("AnimalName").ToString(), "KM00012");
    EXPECT_EQ(copy.GetMetaText(), "{}");
    EXPECT_TRUE(copy.GetStrikingAreas().empty());
}

TEST(PatternCopy, SizeMismatchRefusedBeforeAnythingChanges) {
    TestPattern src(kNewt);
    src.Fill([](int, int) { return 1; });
    TestPattern empty(sPoint(40, 160));
    // CopyData refuses a pattern of different size with an exception and copies nothing, so the
    // empty target still has no data.
    EXPECT_EQ(errorText([&] { empty.CopyData(&src); }),
              "Verschieden große Muster können nicht ineinander kopiert werden!");
    EXPECT_FALSE(empty.HasData());

    TestPattern filled(sPoint(40, 160));
    filled.Fill([](int, int) { return 0; });
    filled.SetMetaString("keep", "me");
    // CopyFromPattern likewise throws before changing data or metadata.
    EXPECT_THROW(filled.CopyFromPattern(src), std::runtime_error);
    EXPECT_EQ(filled.DataAt(0, 0), 0);
    EXPECT_EQ(filled.GetMetaString("keep"), "me");
}

TEST(PatternCopy, AssignmentRefused) {
    TestPattern a(kNewt), b(kNewt);
    cStomachPattern& base = a;
    // Assignment through the base class throws instead of copying.
    EXPECT_EQ(errorText([&] { base = b; }), "Assignment operator Not availble!");
}

TEST(PatternDraw, DispatchesToOwnClass) {
    RecordingDrawer d;
    TestPattern p(kNewt);
    BarePattern bare;
    const cStomachPattern& asBase = p;
    // Draw through a base reference still reaches the overload for the pattern's own class:
    // continous for TestPattern and stomach for BarePattern.
    asBase.Draw(d);
    p.DrawCmpData(d);
    bare.Draw(d);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"continous", "cmp", "stomach"}));
}

TEST(PatternColour, BellyColourClassifier) {
    TestPattern p(kNewt);
    const sColor red(255, 0, 0), black(0, 0, 0);
    // The pairs sit on either side of a rule. (56,49,29) is red even though 56 < 1.2 * 49 = 58.8,
    // while (56,50,29) fails every rule. (200,100,20) passes with 200 > 120 and 200 > 60.
    const struct {
        sColor in;
        sColor out;
    } cases[] = {
        {sColor(56, 49, 29), red},    // dark rule
        {sColor(56, 50, 29), black},  // ratios fail too
        {sColor(9, 5, 3), red},       // second rule alone
        {sColor(8, 7, 0), black},
        {sColor(200, 100, 20), red},  // r > 1.2 g and r > 3 b
        {sColor(0, 0, 0), black},
        {sColor(255, 255, 255), black},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.ReplaceStomachColor(c.in), c.out) << c.in;
}

TEST(PatternStatistics, WindowAverageVarianceAndMeanColour) {
    TestPattern p(sPoint(8, 8));
    // Columns 0..3 hold 1 and columns 4..7 hold 0.
    p.Fill([](int x, int) { return x < 4; });
    // Window columns and rows 2..5: 16 cells, 8 ones.
    EXPECT_FLOAT_EQ(p.Avg(sPoint(4, 4), 2), 0.5f);
    EXPECT_FLOAT_EQ(p.Vary(sPoint(4, 4), 2), 8.0f);
    // Clipped at the border: columns 0..1, rows 0..1.
    EXPECT_FLOAT_EQ(p.Avg(sPoint(0, 0), 2), 1.0f);

    // A 10 x 10 image: the 8 x 8 corner covered by the pattern is (10,20,30) and the rest is
    // white. The white border does not reach the averages below.
    cPixelCore image(sPoint(10, 10));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            image.SetPixel(sPoint(x, y), x < 8 && y < 8 ? sColor(10, 20, 30) : sColor(255, 255, 255));
    image.SetPixel(sPoint(0, 0), sColor(73, 20, 30));
    // (63 * 10 + 73) / 64 = 10.98, truncated.
    EXPECT_EQ(p.calcAvgColor(image), sColor(10, 20, 30));
    image.SetPixel(sPoint(1, 0), sColor(74, 20, 30));
    // With a second red value of 74: (62 * 10 + 73 + 74) / 64 = 767 / 64 = 11.98, truncated to 11.
    EXPECT_EQ(p.calcAvgColor(image), sColor(11, 20, 30));
}
