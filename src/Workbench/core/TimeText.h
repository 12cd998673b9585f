#pragma once
// The one time format of log lines, journal lines and stored patterns:
// "2024-Mar-05 14:07:09", local time, English month names whatever the locale.

#include <ctime>
#include <string>

namespace bp {

std::string FormatTimeText(std::time_t when);
inline std::string NowText() { return FormatTimeText(std::time(nullptr)); }

}  // namespace bp
