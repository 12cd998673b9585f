#pragma once
// Named values carried by every pattern: the analysis plugins' data, the file
// names set by the pattern database and internal "__" flags.

#include <iosfwd>
#include <map>
#include <string>

// One value: an int, a float or an owned NUL-terminated byte string.
struct sVariant {
    union {
        int iData;
        float fData;
        char* strData;
    };
    int type;  // 0 int, 1 float, 2 string

    sVariant();
    sVariant(int value);
    sVariant(float value);
    sVariant(const std::string& value);
    sVariant(const sVariant& other);
    ~sVariant();

    sVariant& operator=(const sVariant& other);
    sVariant& operator=(int value);
    sVariant& operator=(float value);
    sVariant& operator=(const std::string& value);

    // Locale-independent: ints as digits, floats with nine significant digits.
    std::string ToString() const;
    // An SQL literal: "%i", "%f" with a decimal point, or the text in single
    // quotes with every single quote inside doubled.
    std::string ToSQLVal() const;

private:
    void release();
    void assignString(const std::string& value);
};

std::ostream& operator<<(std::ostream& os, const sVariant& v);

class Properties {
public:
    typedef std::map<std::string, sVariant> Map;

    const Map& GetMap() const { return values; }
    bool Has(const std::string& key) const;
    // A missing key reads as the int 0; call Has to tell the two apart.
    sVariant Get(const std::string& key) const;
    void Set(const std::string& key, const sVariant& value);

private:
    Map values;
};
