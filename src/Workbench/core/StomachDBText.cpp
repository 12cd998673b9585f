/*
 * Converts text between Windows-1252 and UTF-8, and between plain text and the entity form of the
 * database file. Both byte directions share one 32-entry table for the bytes 80..9F; every other
 * byte stands for the code point of its own value. The entity table is built once, with its
 * letters run through latin1_to_utf8, and encoding and decoding walk that same table.
 */
#include "StomachDBText.h"

#include <cstdint>

namespace bp {

namespace {

// Unicode of the bytes 80..9F; 0 where the code page has no character.
const std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A result of 0 means the byte has no character; latin1_to_utf8 tells this apart from the byte 0
// itself.
std::uint32_t cp1252ToUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0)
        return kHighControls[b - 0x80];
    return b;
}

// -1 when the code page lacks the character.
int unicodeToCp1252(std::uint32_t cp) {
    // The code points 80..9F themselves reach -1, since the table holds none of them.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return 0x80 + i;
    return -1;
}

// Example: 0xE9 gives 0xC3 0xA9. The only caller passes values from cp1252ToUnicode, all below
// 0x10000, so the four-byte branch is not reached from this file.
void appendUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t pos = 0;
    // The search resumes after each hit in the input, so inserted text is never searched again.
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& htmlEntities() {
    // Given as Windows-1252 bytes, the form in which the table was first
    // defined, and held as UTF-8.
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        // "&" must stay first. Encoding replaces it before any entity is inserted, so the "&" that
        // later rows bring in is not turned into "&amp;" again.
        const std::pair<const char*, const char*> rows[] = {
            {"&", "&amp;"},
            {"\xC3\xA4", "&auml;"},  {"\xC3\xBC", "&uuml;"}, {"\xC3\xB6", "&ouml;"},
            {"\xC3\x84", "&Auml;"},  {"\xC3\x9C", "&Uuml;"}, {"\xC3\x96", "&Ouml;"},
            {"\xC3\x9F", "&szlig;"},
            {"\xE4", "&xauml;"},     {"\xF6", "&xouml;"},    {"\xFC", "&xuuml;"},
            {"\xC4", "&xAuml;"},     {"\xD6", "&xOuml;"},    {"\xDC", "&xUuml;"},
            {"\xDF", "&xszlig;"},
        };
        std::vector<std::pair<std::string, std::string>> t;
        for (const auto& r : rows)
            t.emplace_back(latin1_to_utf8(r.first), r.second);
        return t;
    }();
    return table;
}

std::string encodeHtmlEntities(std::string text) {
    for (const auto& row : htmlEntities())
        text = replaceAll(std::move(text), row.first, row.second);
    return text;
}

std::string decodeHtmlEntities(std::string text) {
    // One pass: what a decoded "&amp;" gives is never read again as the start
    // of another entity, so every text comes back as it was encoded.
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto amp = text.find('&', pos);
        out.append(text, pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
        const std::pair<std::string, std::string>* hit = nullptr;
        // Every entity ends with ";" and none is the start of another, so at most one row matches
        // here.
        for (const auto& row : htmlEntities())
            if (text.compare(amp, row.second.size(), row.second) == 0)
                hit = &row;
        if (hit) {
            out += hit->first;
            pos = amp + hit->second.size();
        } else {
            // A lone "&" is copied, and scanning goes on right after it.
            out += '&';
        }
    }
    return out;
}

std::string latin1_to_utf8(const std::string& text) {
    std::string out;
    // The reserve is only a hint, since a byte in 80..9F can take up to three UTF-8 bytes.
    out.reserve(text.size() * 2);
    for (unsigned char b : text)
        if (const std::uint32_t cp = cp1252ToUnicode(b); cp != 0 || b == 0)
            appendUtf8(cp, out);
    return out;
}

std::string utf8_to_latin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // Bytes 80..C1 cannot lead a sequence and give length 0. They, and a sequence cut off by
        // the end of the text, cost one skipped byte.
        int len = b0 < 0x80 ? 1 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 0;
        if (len == 0 || i + len > text.size()) {
            ++i;  // a stray byte
            continue;
        }
        std::uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        bool ok = true;
        for (int k = 1; k < len && ok; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // On a bad continuation byte only the lead is skipped, so the following bytes are read
        // again as possible leads.
        if (!ok) {
            ++i;
            continue;
        }
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, stored as the single byte E9. Code
        // points with no Windows-1252 form add nothing.
        i += len;
        if (const int c = unicodeToCp1252(cp); c >= 0)
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace bp
