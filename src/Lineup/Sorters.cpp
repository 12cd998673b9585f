#include "Sorters.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <fstream>
#include <map>
#include <set>

#include "AtomicFile.h"
#include "ILog.h"

namespace lineup {

namespace {

std::map<std::string, luSortByDate::Time>& Cache()
{
    static std::map<std::string, luSortByDate::Time> cache;
    return cache;
}

// The pictures whose files were asked in this run.
std::set<std::string>& Asked()
{
    static std::set<std::string> asked;
    return asked;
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
    std::ifstream in(CacheFile);
    std::string path, time;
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
        for (const auto& [path, time] : Cache())
            if (time != kInvalid)  // would not read back
                text += path + "\n" + FormatTime(time) + "\n";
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
    if (Asked().insert(path).second) {
        const Time now = FileTime(path);
        if (now != kInvalid || !cache.count(path))
            cache[path] = now;
    }
    return cache[path];
}

luSortByDate::Time luSortByDate::FileTime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return kInvalid;
    return static_cast<Time>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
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
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return kInvalid;
    return static_cast<Time>(seconds) * 1000;
}

void luSortByDate::ResetCache()
{
    Cache().clear();
    Asked().clear();
}

}  // namespace lineup
