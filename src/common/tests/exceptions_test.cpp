/*
 * Pins the exact what() texts of both exceptions, and that file_not_found can be caught as
 * std::runtime_error.
 */
#include <gtest/gtest.h>

#include "exceptions.h"

TEST(Exceptions, MessagesAreExact)
{
    EXPECT_STREQ(file_not_found("x.png").what(), "Datei x.png nicht gefunden!");
    EXPECT_STREQ(bp::not_implemented_exception("").what(), "Not Implemented: ");
    try {
        throw file_not_found("a");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Datei a nicht gefunden!");
    }
}
