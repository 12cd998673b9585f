#include "json_emit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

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
void emitScalar(const Json& v, std::string& out) {
    switch (v.type()) {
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
    default:  // null, discarded, binary
        out += "null";
        break;
    }
}

// Walks the value with a stack of its own, so that however deep a value is
// nested, writing it cannot overflow the call stack.
template <typename Json>
void emit(const Json& root, std::string& out) {
    struct Level {
        const Json* value;
        typename Json::const_iterator next;
    };
    std::vector<Level> open;
    const Json* v = &root;
    for (;;) {
        if (v) {
            if (v->is_object() || v->is_array()) {
                out += v->is_object() ? '{' : '[';
                open.push_back(Level{v, v->cbegin()});
            } else {
                emitScalar(*v, out);
            }
            v = nullptr;
        }
        if (open.empty())
            return;
        Level& top = open.back();
        if (top.next == top.value->cend()) {
            out += top.value->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (top.next != top.value->cbegin())
            out += ',';
        if (top.value->is_object()) {
            emitString(top.next.key(), out);
            out += ':';
        }
        v = &top.next.value();
        ++top.next;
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
