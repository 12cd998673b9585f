#pragma once
// Compact JSON text in the fixed form our stored texts use: no blanks, numbers
// of floating type with up to 15 significant digits and at least one digit
// after the point ("1.0", 0.1f as "0.100000001490116"), strings escaped
// minimally with UTF-8 passed through. nlohmann::json objects come out with
// keys in byte order, nlohmann::ordered_json objects in insertion order.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace bp {

std::string emitJson(const nlohmann::json& value);
std::string emitJson(const nlohmann::ordered_json& value);

// The form of files that must stay readable on other platforms: pretty-printed
// with indent blanks per level, and, with asciiOnly, every character outside
// ASCII (and every control character and DEL) as an upper-case \uXXXX escape,
// surrogate pairs above U+FFFF. asciiOnly needs valid UTF-8 and throws
// std::invalid_argument otherwise, before anything is returned.
struct JsonForm {
    int indent = 0;  // 0: compact
    bool asciiOnly = false;
};
std::string emitJson(const nlohmann::ordered_json& value, const JsonForm& form);

// The number form alone, e.g. for a hand-built text.
std::string formatJsonNumber(double value);

// True when the text's arrays and objects nest deeper than limit. Parsing and
// copying JSON values recurse, so outside input is checked before either.
bool jsonNestedDeeperThan(const std::string& text, int limit);

}  // namespace bp
