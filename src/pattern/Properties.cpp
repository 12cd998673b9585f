/*
 * Wraps an int, a float or an owned copy of a text in one tagged value, and keeps named values of
 * that kind in a map. Each constructor and assignment sets the union member and the type tag
 * together. The destructor and each assignment free the old text through release. Text is copied
 * before the old text is freed.
 */
#include "Properties.h"

#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace {

// Allocates with new[]; the matching delete[] is in release.
char* copyText(const std::string& value) {
    // Held as a C string: an embedded NUL ends the text.
    const size_t n = std::strlen(value.c_str());
    char* p = new char[n + 1];
    std::memcpy(p, value.c_str(), n);
    p[n] = '\0';
    return p;
}

// std::to_chars formats as printf would in the C locale, whatever the
// process locale says.
std::string formatFloat(float value, std::chars_format form, int precision) {
    char buf[128];
    // 128 bytes hold every float in either form used here, so res.ptr is the end of the text
    // written.
    auto res = std::to_chars(buf, buf + sizeof buf, value, form, precision);
    return std::string(buf, res.ptr);
}

}  // namespace

sVariant::sVariant() : iData(0), type(0) {}
sVariant::sVariant(int value) : iData(value), type(0) {}
sVariant::sVariant(float value) : fData(value), type(1) {}
sVariant::sVariant(const std::string& value) : strData(copyText(value)), type(2) {}

// A string source gets its own copy, so the two values never share or free the same buffer.
sVariant::sVariant(const sVariant& other) : iData(0), type(other.type) {
    if (other.type == 2)
        strData = copyText(other.strData);
    else if (other.type == 1)
        fData = other.fData;
    else
        iData = other.iData;
}

sVariant::~sVariant() { release(); }

// Leaves type unchanged; every caller sets type right after.
void sVariant::release() {
    if (type == 2) {
        delete[] strData;
        strData = nullptr;
    }
}

sVariant& sVariant::operator=(const sVariant& other) {
    if (this == &other)
        return *this;
    // The copy is made before release, so if the allocation throws, this value keeps its old text
    // and type.
    if (other.type == 2) {
        char* copy = copyText(other.strData);
        release();
        strData = copy;
    } else {
        release();
        if (other.type == 1)
            fData = other.fData;
        else
            iData = other.iData;
    }
    type = other.type;
    return *this;
}

sVariant& sVariant::operator=(int value) {
    release();
    iData = value;
    type = 0;
    return *this;
}

sVariant& sVariant::operator=(float value) {
    release();
    fData = value;
    type = 1;
    return *this;
}

sVariant& sVariant::operator=(const std::string& value) {
    // Copying first also keeps the old text when allocation fails.
    char* copy = copyText(value);
    release();
    strData = copy;
    type = 2;
    return *this;
}

std::string sVariant::ToString() const {
    switch (type) {
    case 0:
        return std::to_string(iData);
    case 1:
        // Nine significant digits give back the same float when parsed, e.g. 0.1f prints as
        // 0.100000001.
        return formatFloat(fData, std::chars_format::general, 9);
    case 2:
        return strData;
    default:
        throw std::runtime_error("Unexpected error!");
    }
}

std::string sVariant::ToSQLVal() const {
    switch (type) {
    case 0:
        return std::to_string(iData);
    case 1:
        // Six decimals, e.g. 2.5f gives 2.500000.
        return formatFloat(fData, std::chars_format::fixed, 6);
    case 2: {
        // Quotes inside are doubled, so that no text can end the literal.
        std::string literal = "'";
        // Example: O'Neil becomes 'O''Neil'. The c null check makes a null strData give ''.
        for (const char* c = strData; c && *c; ++c) {
            literal += *c;
            if (*c == '\'')
                literal += '\'';
        }
        return literal + "'";
    }
    default:
        return std::string();
    }
}

std::ostream& operator<<(std::ostream& os, const sVariant& v) { return os << v.ToString(); }

bool Properties::Has(const std::string& key) const { return values.count(key) != 0; }

sVariant Properties::Get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? sVariant() : it->second;
}

// Assigning in place goes through sVariant::operator=, which frees the old text of that entry.
void Properties::Set(const std::string& key, const sVariant& value) {
    auto it = values.find(key);
    if (it == values.end())
        values.emplace(key, value);
    else
        it->second = value;
}
