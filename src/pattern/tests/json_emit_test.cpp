/*
 * Tests the JSON writer against exact expected texts: number spelling, key order for sorted and
 * ordered objects, minimal string escaping with a parse-back check, very deep nesting, and the
 * indented ASCII-only form, including its refusal of invalid UTF-8.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json_emit.h"

TEST(JsonEmit, NumberForms) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {0.25, "0.25"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {-3.5, "-3.5"},
        {123456.0, "123456.0"},
        {1e-5, "1e-05"},
        {1e20, "1e+20"},
    };
    // Each value is streamed with its failure, so a wrong case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(bp::formatJsonNumber(c.value), c.text) << c.value;
}

TEST(JsonEmit, SortedAndInsertionOrder) {
    nlohmann::json sorted;
    // nlohmann::json keeps object keys sorted, so y inserted before x still comes out after x, and
    // br comes out before tl.
    sorted["tl"] = {{"y", 0.0}, {"x", 0.0}};
    sorted["br"] = {{"y", 1.0}, {"x", 1.0}};
    EXPECT_EQ(bp::emitJson(sorted), R"({"br":{"x":1.0,"y":1.0},"tl":{"x":0.0,"y":0.0}})");

    nlohmann::ordered_json ordered;
    ordered["source"] = "a";
    ordered["b"] = nlohmann::ordered_json::array({5, true, nullptr, -2});
    EXPECT_EQ(bp::emitJson(ordered), R"({"source":"a","b":[5,true,null,-2]})");
}

TEST(JsonEmit, StringsEscapedMinimally) {
    // Only the quote, the backslash and control bytes are escaped; the slash and the UTF-8 ü pass
    // through unchanged.
    nlohmann::json j = std::string("q\"b\\s/\n\t\x01 ü");
    EXPECT_EQ(bp::emitJson(j), "\"q\\\"b\\\\s/\\n\\t\\u0001 ü\"");
    // What we write parses back to the same value.
    EXPECT_EQ(nlohmann::json::parse(bp::emitJson(j)), j);
}

TEST(JsonEmit, DeepNestingNeedsNoDeepRecursion) {
    const int depth = 200000;
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (int i = 1; i < depth; ++i) {
        nlohmann::ordered_json outer = nlohmann::ordered_json::object();
        outer["k"] = std::move(j);
        j = nlohmann::ordered_json::array();
        j.push_back(std::move(outer));
    }
    const std::string text = bp::emitJson(j);
    // The innermost [] is 2 bytes, and each of the depth - 1 wrappings adds [{"k": (6 bytes) and
    // }] (2 bytes). That gives 2 + 199999 * 8 bytes, the same as 200000 * 2 + 199999 * 6.
    EXPECT_EQ(text.size(), static_cast<size_t>(depth) * 2 + static_cast<size_t>(depth - 1) * 6);
    EXPECT_EQ(text.substr(0, 8), "[{\"k\":[{");
    EXPECT_EQ(text.substr(text.size() - 5), "]}]}]");
}

TEST(JsonEmit, PortableFormIsIndentedPureAscii) {
    nlohmann::ordered_json doc;
    doc["v"] = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB8/\x7F\x01";  // é € frog / DEL ^A
    doc["empty"] = nlohmann::ordered_json::array();
    doc["o"] = {{"a", 1}, {"b", nlohmann::ordered_json::object()}};
    const bp::JsonForm form{4, true};
    // Empty containers stay on one line as [] and {}, and keys keep their insertion order.
    EXPECT_EQ(bp::emitJson(doc, form),
              "{\n"
              "    \"v\": \"\\u00E9\\u20AC\\uD83D\\uDC38/\\u007F\\u0001\",\n"
              "    \"empty\": [],\n"
              "    \"o\": {\n"
              "        \"a\": 1,\n"
              "        \"b\": {}\n"
              "    }\n"
              "}");
    // The escapes, including the surrogate pair, parse back to the original UTF-8.
    EXPECT_EQ(nlohmann::ordered_json::parse(bp::emitJson(doc, form)), doc);

    // Invalid UTF-8 (a lone Windows-1252 byte, an overlong form, a surrogate,
    // a cut sequence) is refused rather than written.
    for (const char* bad : {"\xE4", "\xC0\xAF", "\xED\xA0\x80", "a\xE2\x82"})
        EXPECT_THROW(bp::emitJson(nlohmann::ordered_json(std::string(bad)), form),
                     std::invalid_argument)
            << bad;
}
