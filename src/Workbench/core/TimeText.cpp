/*
 * Formats a time as local date and time with fixed English month abbreviations, so the text never
 * depends on the locale.
 */
#include "TimeText.h"

#include <cstdio>

namespace bp {

std::string FormatTimeText(std::time_t when) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[40];
    // tm_year counts from 1900, and "% 12" keeps the month index inside the array.
    std::snprintf(buf, sizeof buf, "%04d-%s-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace bp
