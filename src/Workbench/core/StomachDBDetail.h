#pragma once
// Helpers shared by the sources of cStomachDB; not part of its interface.

#include <cstdint>
#include <filesystem>
#include <string>

namespace stomachdb_detail {

inline const char* const kComponent = "StomachDB";
inline const std::uint32_t kEmptyVersion = 0xFFFF;
// The root key of the database file that holds the highest animal ID ever
// handed out, while no animal has it.
inline const char* const kLastIDKey = "lastAnimalID";
// Arrays and objects a database file may nest: its own 6 levels around the
// metadata and room for metadata that others wrote.
inline const int kMaxFileDepth = 64;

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

// Runs the hook set by cStomachDB::SetFileStepHook, if any.
void fileStep();

// What the name of a file in the data folder says, when it is one of a
// stored pattern: "<id>_<index>.pat" or "<id>_<index>_st.<ext>", followed by
// ".deleted" while a deletion has set it aside.
struct sPatternFileName {
    std::uint32_t id = 0;
    int index = 0;
    bool image = false;
    bool deleted = false;
};
bool parsePatternFileName(const std::string& name, sPatternFileName& out);
// The "<id>" of a name that begins with "<id>_" (files in the recovery
// folder keep their names, with a number added when one was taken).
bool leadingID(const std::string& name, std::uint32_t& id);

inline std::string sideName(const std::string& file) {
    return file + ".deleted";
}

}  // namespace stomachdb_detail
