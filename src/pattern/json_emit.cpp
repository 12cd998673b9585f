#include "json_emit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace bp {

namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. Throws on anything that is
// not the shortest form of a scalar value.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
    // Typed as returning a code point only so that each failing branch can read "return bad();".
    // It never returns; it throws with the byte offset and the whole text.
    auto bad = [&]() -> std::uint32_t {
        throw std::invalid_argument("Text is not valid UTF-8 at byte " + std::to_string(i) + ": " + s);
    };
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len;
    std::uint32_t cp;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // Continuation bytes 0x80..0xBF end here, as do 0xC0 and 0xC1 (which can only start
        // overlong two-byte forms) and 0xF5 upwards.
        return bad();
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text,
    // such as "a\xE2\x82", throws here.
    if (i + len > s.size())
        return bad();
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return bad();
        // For E2 82 AC, cp starts as 0x2, becomes (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) |
        // 0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Two-byte forms need no check here because their lead-byte range already excludes the
    // overlong ones. Three-byte values below 0x800 and four-byte values below 0x10000 are
    // overlong, values above 0x10FFFF lie outside Unicode, and ED A0 80 decodes to the surrogate
    // 0xD800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return bad();
    i += len;
    return cp;
}

void appendEscape(std::uint32_t unit, bool upper, std::string& out) {
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "\\u%04X" : "\\u%04x", static_cast<unsigned>(unit));
    out += buf;
}

void emitString(const std::string& s, const JsonForm& form, std::string& out) {
    out += '"';
    // Advances one byte at a time, except on the asciiOnly path, where nextCodePoint moves i past
    // a whole UTF-8 sequence.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            appendEscape(c, form.asciiOnly, out);
            ++i;
        } else if (!form.asciiOnly) {
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const std::uint32_t cp = nextCodePoint(s, i);
            if (cp < 0x10000) {
                appendEscape(cp, true, out);
            } else {
                // Above U+FFFF a surrogate pair is written. For U+1F438, 0x1F438 - 0x10000 =
                // 0xF438; its top ten bits 0x3D give D83D and its low ten bits 0x38 give DC38.
                appendEscape(0xD800 + ((cp - 0x10000) >> 10), true, out);
                appendEscape(0xDC00 + ((cp - 0x10000) & 0x3FF), true, out);
            }
        }
    }
    out += '"';
}

void newline(const JsonForm& form, int depth, std::string& out) {
    // With indent 0 nothing is written, which keeps the default form on a single line.
    if (form.indent > 0) {
        out += '\n';
        out.append(static_cast<std::size_t>(form.indent) * depth, ' ');
    }
}

template <typename Json>
void emitScalar(const Json& v, const JsonForm& form, std::string& out) {
    // The separate integer branches keep signed and unsigned 64-bit values exact instead of
    // routing them through double.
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
        emitString(v.template get_ref<const std::string&>(), form, out);
        break;
    default:  // null, discarded, binary
        out += "null";
        break;
    }
}

// Walks the value with a stack of its own, so that however deep a value is
// nested, writing it cannot overflow the call stack.
template <typename Json>
void emit(const Json& root, const JsonForm& form, std::string& out) {
    // One entry per open container: the container itself and an iterator to the child that is
    // written next.
    struct Level {
        const Json* value;
        typename Json::const_iterator next;
    };
    std::vector<Level> open;
    const Json* v = &root;
    // Each pass first writes the pending value v, if there is one; a container is only opened at
    // this point and its children follow in later passes. The pass then either closes the
    // innermost container or takes its next child as the new v.
    for (;;) {
        if (v) {
            if (v->is_object() || v->is_array()) {
                out += v->is_object() ? '{' : '[';
                open.push_back(Level{v, v->cbegin()});
            } else {
                emitScalar(*v, form, out);
            }
            v = nullptr;
        }
        if (open.empty())
            return;
        // top is fetched fresh on every pass because push_back may move the vector's elements, and
        // an older reference would then dangle.
        Level& top = open.back();
        // This count is the indent level of the children. The closing bracket goes one level back,
        // so {"a":1} with indent 4 puts "a" after 4 blanks and the } at column 0.
        const int depth = static_cast<int>(open.size());
        if (top.next == top.value->cend()) {
            const bool empty = top.value->empty();
            const char close = top.value->is_object() ? '}' : ']';
            open.pop_back();
            // An empty container closes straight after opening, which gives [] and {} with no line
            // break inside.
            if (!empty)
                newline(form, depth - 1, out);
            out += close;
            continue;
        }
        if (top.next != top.value->cbegin())
            out += ',';
        newline(form, depth, out);
        if (top.value->is_object()) {
            emitString(top.next.key(), form, out);
            out += form.indent > 0 ? ": " : ":";
        }
        // Only the pointer is set here; the child is written at the top of the next pass, so each
        // level of nesting costs a vector entry rather than a stack frame.
        v = &top.next.value();
        ++top.next;
    }
}

}  // namespace

std::string formatJsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";  // JSON has no spelling for them
    char buf[64];
    // General form with 15 significant digits: 0.1f widened to double prints as 0.100000001490116,
    // and 1e-5 prints as 1e-05.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    // A result with neither a point nor an exponent looks like an integer: 123456.0 would
    // otherwise read back as 123456. "1e+20" already contains an e and is left as it is.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string emitJson(const nlohmann::json& value) {
    std::string out;
    // The default JsonForm is compact, with UTF-8 passed through unchanged.
    emit(value, JsonForm{}, out);
    return out;
}

std::string emitJson(const nlohmann::ordered_json& value) {
    std::string out;
    emit(value, JsonForm{}, out);
    return out;
}

std::string emitJson(const nlohmann::ordered_json& value, const JsonForm& form) {
    std::string out;
    emit(value, form, out);
    return out;
}

bool jsonNestedDeeperThan(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Counts brackets without validating anything: brackets inside strings are skipped, and an
    // unmatched closer simply lowers depth.
    for (const char c : text) {
        if (inString) {
            // escaped makes the byte after a backslash inert, so \" does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Returns at the first opening bracket that goes past limit. {"a":[[]]} reaches depth
            // 3, so limit 2 gives true and limit 3 gives false.
            if (++depth > limit)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

}  // namespace bp
