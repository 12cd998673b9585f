/*
 * Checks the text forms of sVariant and the key-value behaviour of Properties with GoogleTest.
 * Table-driven cases pair a value with the exact text ToString or ToSQLVal must give. Other tests
 * cover an unknown type code, a comma-decimal locale that useGermanLocale may first have to build
 * with localedef, and string ownership across copies and assignment. They also cover formatting
 * from several threads at once, and lookups, replacement and independent copies in Properties. The
 * locale test changes process-wide state and restores it before it ends.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Properties.h"

namespace {

struct TextCase {
    sVariant value;
    const char* text;
};

// Starts from an int value and then overwrites the type code, so the tests can see how the
// formatters treat codes 5 and 7.
sVariant withType(int type) {
    sVariant v(3);
    v.type = type;
    return v;
}

}  // namespace

// Floats print with nine significant digits, enough to tell any two floats apart: 0.1f shows as
// 0.100000001, and 123456789.0f, which a float cannot hold exactly, shows as its nearest value
// 123456792.
TEST(Variant, ToStringForms) {
    const TextCase cases[] = {
        {sVariant(0.1f), "0.100000001"},
        {sVariant(1.5f), "1.5"},
        {sVariant(-7), "-7"},
        {sVariant(std::string("")), ""},
        {sVariant(std::string("Teich 3")), "Teich 3"},
        {sVariant(std::numeric_limits<float>::quiet_NaN()), "nan"},
        {sVariant(-std::numeric_limits<float>::infinity()), "-inf"},
        {sVariant(123456789.0f), "123456792"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text) << "type " << c.value.type;
}

// Floats go to SQL in fixed notation with six decimals, as %f gives, strings are quoted, and type
// code 7 yields an empty text.
TEST(Variant, ToSQLValForms) {
    const TextCase cases[] = {
        {sVariant(2.5f), "2.500000"},
        {sVariant(42), "42"},
        {sVariant(-3), "-3"},
        // Every inner quote doubled: the literal can never end early.
        {sVariant(std::string("O'Neil")), "'O''Neil'"},
        {sVariant(std::string("x'); DROP TABLE t; --")), "'x''); DROP TABLE t; --'"},
        {sVariant(std::string("''")), "''''''"},
        {sVariant(std::string("")), "''"},
        {withType(7), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToSQLVal(), c.text) << "type " << c.value.type;
}

// Type code 5 makes ToString throw runtime_error with this message, and writing the value to a
// stream throws as well.
TEST(Variant, UnknownTypeThrowsOnText) {
    const sVariant v = withType(5);
    try {
        (void)v.ToString();
        // Reached only if ToString returned normally.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected error!");
    }
    std::ostringstream os;
    EXPECT_THROW(os << v, std::runtime_error);
}

// Builds a German locale (decimal comma) into a folder of its own when the
// system has none installed.
bool useGermanLocale(std::string& folder) {
    // An installed locale is used as is and folder stays empty, so the caller has nothing to
    // remove.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    const char* base = getenv("TMPDIR");
    std::string pathTmpl = std::string(base && *base ? base : "/tmp") + "/localeXXXXXX";
    // mkdtemp replaces the six X's in place, so the template is copied into a writable,
    // NUL-terminated buffer.
    std::vector<char> buf(pathTmpl.begin(), pathTmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return false;
    folder = buf.data();
    const std::string out = folder + "/de_DE.UTF-8";
    // localedef compiles the de_DE source with UTF-8 into out; posix_spawnp looks it up on PATH.
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // The wait lets the compiled files exist before setlocale looks for them; the final setlocale
    // call decides the result.
    waitpid(pid, &status, 0);
    // glibc searches LOCPATH for locale data, so setlocale can now find the folder's de_DE.UTF-8.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(Variant, DecimalPointUnderCommaLocale) {
    // The name setlocale returns may be overwritten by later calls, so it is copied into saved
    // before the locale changes.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::string folder;
    const bool german = useGermanLocale(folder);
    if (german) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 2.5);
        EXPECT_STREQ(buf, "2,5");  // the locale is really in effect
        // Both formatters must still write a decimal point under the comma locale.
        EXPECT_EQ(sVariant(2.5f).ToSQLVal(), "2.500000");
        EXPECT_EQ(sVariant(0.1f).ToString(), "0.100000001");
    }
    // Restoring comes before GTEST_SKIP, which returns from the test, so a skipped run leaves no
    // locale or LOCPATH change behind.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    if (!german)
        GTEST_SKIP() << "no German locale available";
}

TEST(Variant, StringsAreOwnedCopies) {
    // The length argument keeps the NUL and the bytes after it inside the std::string.
    sVariant a(std::string("ab\0cd", 5));
    EXPECT_EQ(a.ToString(), "ab");  // a C string: the NUL ends it

    sVariant b(a);
    // Different pointers show that the copy made its own buffer, so changing a cannot reach b.
    EXPECT_NE(a.strData, b.strData);
    a = std::string("other");
    EXPECT_EQ(b.ToString(), "ab");

    b = 5;  // releases the text
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.ToString(), "5");
    // After b takes a's text, a becomes a float; b must keep its own copy, and the self-assignment
    // that follows must leave the text intact.
    b = a;
    a = 1.5f;
    EXPECT_EQ(b.ToString(), "other");
    b = b;
    EXPECT_EQ(b.ToString(), "other");
}

TEST(Variant, SQLValFromManyThreads) {
    // Each thread formats its own numbers; a shared buffer would mix them.
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // Offsets of 100000 per thread keep every thread's numbers distinct: thread 3 at i
                // = 5 formats 300005.
                const int n = t * 100000 + i;
                // t + 0.5 is exact in a float, so thread 3 expects 3.500000.
                if (sVariant(n).ToSQLVal() != std::to_string(n) ||
                    sVariant(static_cast<float>(t) + 0.5f).ToSQLVal() != std::to_string(t) + ".500000")
                    ++failures[t];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(PropertiesMap, MissingKeyReadsAsIntZero) {
    Properties p;
    // Get on an absent key returns an int variant holding 0 and, as the empty map shows, adds no
    // entry.
    const sVariant v = p.Get("Länge");
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(v.iData, 0);
    EXPECT_FALSE(p.Has("Länge"));
    EXPECT_TRUE(p.GetMap().empty());
}

TEST(PropertiesMap, SetReplacesAndCopiesAreIndependent) {
    Properties p;
    p.Set("Name", sVariant(std::string("first")));
    p.Set("Name", sVariant(std::string("second")));
    p.Set("__LookForAreas", sVariant(1));
    ASSERT_EQ(p.GetMap().size(), 2u);
    EXPECT_EQ(p.Get("Name").ToString(), "second");
    EXPECT_EQ(p.GetMap().begin()->first, "Name");  // byte order: 'N' < '_'

    // Changing p after copying must not reach copy, and fromCopy must still read its values after
    // copy is destroyed, so each copy owns its entries.
    auto copy = std::make_unique<Properties>(p);
    p.Set("Name", sVariant(std::string("changed")));
    EXPECT_EQ(copy->Get("Name").ToString(), "second");
    Properties fromCopy(*copy);
    copy.reset();
    EXPECT_EQ(fromCopy.Get("Name").ToString(), "second");
    EXPECT_EQ(fromCopy.Get("__LookForAreas").iData, 1);
}
