#include "json_emit.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace bp {

namespace {

void emitString(const std::string& s, std::string& out) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

template <typename Json>
void emit(const Json& v, std::string& out) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        out += "null";
        break;
    case nlohmann::json::value_t::boolean:
        out += v.template get<bool>() ? "true" : "false";
        break;
    case nlohmann::json::value_t::number_integer:
        out += std::to_string(v.template get<std::int64_t>());
        break;
    case nlohmann::json::value_t::number_unsigned:
        out += std::to_string(v.template get<std::uint64_t>());
        break;
    case nlohmann::json::value_t::number_float:
        out += formatJsonNumber(v.template get<double>());
        break;
    case nlohmann::json::value_t::string:
        emitString(v.template get_ref<const std::string&>(), out);
        break;
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += ',';
            first = false;
            emit(e, out);
        }
        out += ']';
        break;
    }
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            emitString(it.key(), out);
            out += ':';
            emit(it.value(), out);
        }
        out += '}';
        break;
    }
    case nlohmann::json::value_t::binary:
        out += "null";
        break;
    }
}

}  // namespace

std::string formatJsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";  // JSON has no spelling for them
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string emitJson(const nlohmann::json& value) {
    std::string out;
    emit(value, out);
    return out;
}

std::string emitJson(const nlohmann::ordered_json& value) {
    std::string out;
    emit(value, out);
    return out;
}

}  // namespace bp
