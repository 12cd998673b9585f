/*
 * Computes an MD5 digest incrementally. Update gathers bytes in the 64-byte Buffer and hands each
 * full block to Transform, which folds it into the four State words. Final pads the message,
 * appends the bit length taken from Count, and writes State as hexadecimal text. Count holds the
 * running bit length and also tells Update and Final how many bytes are waiting in Buffer. The
 * static helpers build a fresh context for each call.
 */
#include "MD5Checksum.h"

#include <cstring>

#include "ReadFile.h"

namespace {

// Per-step shift amounts and constants (floor(abs(sin(i + 1)) * 2^32)).
constexpr unsigned Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotates left by n bits; every Shift entry lies between 4 and 23, so neither shift reaches 32.
std::uint32_t Rotl(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5Checksum::MD5Checksum()
    : Buffer{}, Count{0, 0}, State{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void MD5Checksum::Transform(unsigned char* block) {
    std::uint32_t x[16];
    // Reads the block as sixteen little-endian words: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
    // Each of the 64 steps picks a mixing function and a message word by its group of 16. It then
    // moves the four working words one place along, with the new b computed from the old a.
    for (unsigned i = 0; i < 64; ++i) {
        std::uint32_t f;
        unsigned g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // For i = 17 this picks word (85 + 1) % 16 = 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + Rotl(a + f + K[i] + x[g], Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding the block's result to the previous State chains the blocks together; each sum wraps
    // modulo 2^32.
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
}

void MD5Checksum::Update(unsigned char* data, unsigned long length) {
    // Bytes already waiting in Buffer are the bit count in bytes, modulo 64: after 100 bytes, 800
    // bits give 100 & 63 = 36.
    std::size_t have = (Count[0] >> 3) & 63;
    // The bit count wraps modulo 2^64, as RFC 1321 has it.
    const std::uint64_t bits = (std::uint64_t(Count[1]) << 32 | Count[0]) + (std::uint64_t(length) << 3);
    Count[0] = std::uint32_t(bits);
    Count[1] = std::uint32_t(bits >> 32);

    std::size_t used = 0;
    // When the new bytes complete the buffer, it is filled and transformed first. Whole blocks are
    // then transformed straight from data, and only the tail is copied. With 36 waiting and length
    // 100, fill is 28, one block runs from data at 28, used ends at 92, and 8 bytes go to Buffer.
    if (have + length >= 64) {
        const std::size_t fill = 64 - have;
        std::memcpy(Buffer + have, data, fill);
        Transform(Buffer);
        for (used = fill; used + 64 <= length; used += 64)
            Transform(data + used);
        have = 0;
    }
    if (length > used)
        std::memcpy(Buffer + have, data + used, length - used);
}

std::string MD5Checksum::Final(unsigned long* digest) {
    // The length is captured before padding because the Update calls below advance Count; it is
    // stored low byte first.
    unsigned char bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<unsigned char>(Count[0] >> (8 * i));
        bits[i + 4] = static_cast<unsigned char>(Count[1] >> (8 * i));
    }
    const std::size_t have = (Count[0] >> 3) & 63;
    unsigned char padding[64] = {0x80};
    // Pads to 56 bytes modulo 64 so that the 8 length bytes end a block. With 20 waiting that is
    // 36 bytes; with 60 waiting it is 60 bytes, which spill into one more block.
    Update(padding, have < 56 ? 56 - have : 120 - have);
    Update(bits, 8);

    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    // Each State word is written low byte first, two digits per byte, giving the 32-character
    // text.
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (State[w] >> (8 * i)) & 0xff;
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
        if (digest)
            digest[w] = State[w];
    }
    return text;
}

std::string MD5Checksum::GetMD5(unsigned char* data, unsigned long length, unsigned long* digest) {
    MD5Checksum context;
    context.Update(data, length);
    return context.Final(digest);
}

std::string MD5Checksum::GetMD5OfFile(const std::string& file) {
    // The whole file is read into memory before it is hashed.
    std::string bytes = bp::ReadFileBytes(file);
    return GetMD5(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), nullptr);
}
