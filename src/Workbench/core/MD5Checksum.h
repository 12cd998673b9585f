#pragma once
// MD5 message digest (RFC 1321) of a buffer or a whole file, as the text the
// pattern database stores: 32 lower-case hexadecimal digits.

#include <cstdint>
#include <string>

class MD5Checksum {
public:
    MD5Checksum();
    virtual ~MD5Checksum() = default;

    void Update(unsigned char* data, unsigned long length);
    void Transform(unsigned char* block);
    // Pads, appends the length and returns the checksum text. When digest is
    // set, it receives the four chaining words A, B, C, D. A context serves
    // one digest.
    std::string Final(unsigned long* digest);

    static std::string GetMD5(unsigned char* data, unsigned long length, unsigned long* digest);
    // Throws file_not_found when the file cannot be opened and
    // std::runtime_error when it cannot be read to its end.
    static std::string GetMD5OfFile(const std::string& file);

private:
    unsigned char Buffer[64];
    std::uint32_t Count[2];   // message length in bits, low word first
    std::uint32_t State[4];   // A, B, C, D
};
