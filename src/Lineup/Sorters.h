#pragma once
// The order of Lineup's picture list: by the paths' bytes, or by the files'
// modification times. The date sorter keeps the times of every picture it
// has seen in one cache shared by the whole process and kept across runs in
// "Filetimes.txt": records of two lines, the path and the local time
// "%Y-%m-%d %H:%M:%S".

#include <cstdint>
#include <string>
#include <vector>

#include "Profiles.h"

class ILog;

namespace lineup {

class luSortFiles {
public:
    virtual ~luSortFiles() = default;
    virtual void Sort(std::vector<std::string>& list, SORTTYPE type) = 0;
};

class luSortByName : public luSortFiles {
public:
    // Byte-wise, ascending for SORT_ASC, descending otherwise.
    void Sort(std::vector<std::string>& list, SORTTYPE type) override;
};

class luSortByDate : public luSortFiles {
public:
    // Milliseconds since the epoch; less than every valid time when the
    // file's time cannot be read.
    using Time = std::int64_t;
    static constexpr Time kInvalid = INT64_MIN;

    // Fills the shared cache from the cache file unless it holds entries; a
    // cache file that cannot be read (or is no regular file) is no cache.
    luSortByDate(std::string cacheFile, ILog* log);
    // Writes the cache file; a failure goes to the log.
    ~luSortByDate() override;

    // Older first for SORT_ASC, newer first otherwise.
    void Sort(std::vector<std::string>& list, SORTTYPE type) override;
    // Whether a is older than b. A picture's file is asked for its time only
    // when the cache has none: a cached time, also one read from the cache
    // file, is used even when the file has changed since.
    bool cmp(const std::string& a, const std::string& b);

    // The modification time of a file, or kInvalid.
    static Time FileTime(const std::string& path);
    // A file time in milliseconds; beyond their range the latest (or the
    // earliest valid) time.
    static Time FromFileTime(std::int64_t seconds, long nanoseconds);
    // The cache file's form of a time, and back (kInvalid when it does not parse).
    static std::string FormatTime(Time time);
    static Time ParseTime(const std::string& text);
    // Empties the shared cache (a new run).
    static void ResetCache();

private:
    Time TimeOf(const std::string& path);

    std::string CacheFile;
    ILog* Log;
};

}  // namespace lineup
