/*
 * Checks that FormatTimeText and NowText give English month abbreviations in a fixed-width
 * "YYYY-Mon-DD HH:MM:SS" layout, whatever locale the test runs under.
 */
#include "TimeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <regex>

TEST(TimeText, EnglishMonthsAndFixedWidthWhateverTheLocale) {
    // Forcing UTC and re-reading the zone makes the expected texts independent of the host's time
    // zone.
    setenv("TZ", "UTC", 1);
    tzset();
    // Adopting the environment's locale means the English month names are checked under the user's
    // own locale, not only the default "C" locale.
    std::setlocale(LC_ALL, "");
    const struct { std::time_t when; const char* text; } cases[] = {
        {0, "1970-Jan-01 00:00:00"},
        {1709647629, "2024-Mar-05 14:07:09"},
        {1729000000, "2024-Oct-15 13:46:40"},
        {1734220800, "2024-Dec-15 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bp::FormatTimeText(c.when), c.text);
    EXPECT_TRUE(std::regex_match(bp::NowText(),
                                 std::regex(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2})")));
}
