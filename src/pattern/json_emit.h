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

// The number form alone, e.g. for a hand-built text.
std::string formatJsonNumber(double value);

}  // namespace bp
