#pragma once
// Helpers shared by the sources of cStomachDB; not part of its interface.

#include <cstdint>
#include <filesystem>
#include <string>

namespace stomachdb_detail {

inline const char* const kComponent = "StomachDB";
inline const std::uint32_t kEmptyVersion = 0xFFFF;

// Replaces the first %s, %d or %u of a translated text. The argument goes in
// as it is: a "$" in a path or name is no replacement code.
inline std::string formatText(const std::string& format, const std::string& arg) {
    for (std::size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at + 1)) {
        if (at + 1 < format.size() && std::string("sdu").find(format[at + 1]) != std::string::npos)
            return format.substr(0, at) + arg + format.substr(at + 2);
    }
    return format;
}

// The folder that holds file; "." for a bare file name.
inline std::string parentFolder(const std::string& file) {
    const std::string parent = std::filesystem::path(file).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

inline std::uint32_t readLE32(const std::string& bytes, std::size_t pos) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[pos + k]);
    return v;
}

}  // namespace stomachdb_detail
