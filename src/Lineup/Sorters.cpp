/*
 * Orders picture paths either byte-wise or by modification time. luSortByDate reads each file's
 * time at most once per process into a map shared by all instances. It fills that map from the
 * cache file only when the map is empty, and every destructor writes the whole map back, so times
 * survive between runs. The text form keeps whole seconds of local time, converted by FormatTime
 * and ParseTime.
 */
#include "Sorters.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "AtomicFile.h"
#include "ILog.h"
#include "ReadFile.h"

namespace lineup {

namespace {

std::map<std::string, luSortByDate::Time>& Cache()
{
    // A function-local static, so every luSortByDate and the static ResetCache share one map
    // ordered by path.
    static std::map<std::string, luSortByDate::Time> cache;
    return cache;
}

}  // namespace

void luSortByName::Sort(std::vector<std::string>& list, SORTTYPE type)
{
    if (type == SORT_ASC)
        std::sort(list.begin(), list.end());
    else
        std::sort(list.begin(), list.end(), std::greater<std::string>());
}

luSortByDate::luSortByDate(std::string cacheFile, ILog* log) : CacheFile(std::move(cacheFile)), Log(log)
{
    if (!Cache().empty())
        return;
    std::istringstream in;
    try {
        // Refuses a FIFO or a device, which would keep the start waiting.
        in.str(bp::ReadFileBytes(CacheFile));
    } catch (const std::exception&) {
        return;  // no cache: the times come from the files
    }
    std::string path, time;
    // Each pass takes two lines, so a record with an empty or unparsable part drops only its own
    // pair. A trailing newline ends in an empty path, and then the loop stops.
    while (in.good()) {
        std::getline(in, path);
        std::getline(in, time);
        if (path.empty() || time.empty())
            continue;
        const Time parsed = ParseTime(time);
        if (parsed != kInvalid)
            Cache()[path] = parsed;
    }
}

luSortByDate::~luSortByDate()
{
    try {
        std::string text;
        for (const auto& [path, time] : Cache()) {
            // Unreadable files (kInvalid) and times that localtime_r cannot convert are left out,
            // so the file holds only records ParseTime accepts.
            const std::string written = time == kInvalid ? std::string() : FormatTime(time);
            if (!written.empty())  // would not read back
                text += path + "\n" + written + "\n";
        }
        // Written even when the text is empty, so an unwritable path is reported on every
        // destruction.
        bp::WriteFileAtomically(CacheFile, text);
    } catch (const std::exception& e) {
        if (Log)
            Log->Error(e.what(), "");
    }
}

void luSortByDate::Sort(std::vector<std::string>& list, SORTTYPE type)
{
    if (list.empty())
        return;
    if (type == SORT_ASC)
        std::sort(list.begin(), list.end(), [this](const std::string& a, const std::string& b) { return cmp(a, b); });
    else
        std::sort(list.begin(), list.end(), [this](const std::string& a, const std::string& b) { return cmp(b, a); });
}

bool luSortByDate::cmp(const std::string& a, const std::string& b) { return TimeOf(a) < TimeOf(b); }

luSortByDate::Time luSortByDate::TimeOf(const std::string& path)
{
    auto& cache = Cache();
    const auto known = cache.find(path);
    if (known != cache.end())
        return known->second;
    // kInvalid is cached too, so a missing file is asked only once.
    return cache.emplace(path, FileTime(path)).first->second;
}

luSortByDate::Time luSortByDate::FileTime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return kInvalid;
    return FromFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

luSortByDate::Time luSortByDate::FromFileTime(std::int64_t seconds, long nanoseconds)
{
    // Some file systems allow seconds beyond the milliseconds' range: such a
    // time stays the latest (or earliest) one there can be.
    Time ms;
    // 1700000000 s and 123456789 ns give 1700000000123 ms, and -1 s with 500000000 ns gives -500.
    // On overflow a negative time becomes kInvalid + 1, so it still counts as valid.
    if (__builtin_mul_overflow(seconds, Time{1000}, &ms) ||
        __builtin_add_overflow(ms, Time{nanoseconds / 1000000}, &ms))
        return seconds < 0 ? kInvalid + 1 : std::numeric_limits<Time>::max();
    return ms;
}

std::string luSortByDate::FormatTime(Time time)
{
    // Floor to whole seconds, also before 1970.
    std::time_t seconds = static_cast<std::time_t>(time / 1000 - (time % 1000 < 0 ? 1 : 0));
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return std::string();
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n);
}

luSortByDate::Time luSortByDate::ParseTime(const std::string& text)
{
    std::tm local{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    if (!end || *end != '\0')
        return kInvalid;
    // -1 lets mktime decide daylight saving for that date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return kInvalid;
    return static_cast<Time>(seconds) * 1000;
}

void luSortByDate::ResetCache()
{
    Cache().clear();
}

}  // namespace lineup
