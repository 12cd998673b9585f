// The embedded interpreter in this test process: its standard streams
// (UTF-8 text to and from the process's own), its module path beside the
// program, and the import of the scripting module, once and again.

#include <gtest/gtest.h>

#include <Python.h>

#include <boost/python.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "ProgramFolder.h"
#include "PythonEmbed.h"
#include "TempFolder.h"

namespace bpy = boost::python;

namespace {

// Runs Python statements in the interpreter's "__main__"; a Python error
// becomes a test failure with its text.
void Exec(const std::string& code)
{
    try {
        bpy::object main = bpy::import("__main__");
        bpy::exec(code.c_str(), main.attr("__dict__"));
    } catch (const bpy::error_already_set&) {
        PyObject *type, *value, *trace;
        PyErr_Fetch(&type, &value, &trace);
        PyErr_NormalizeException(&type, &value, &trace);
        bpy::object text(bpy::handle<>(PyObject_Str(value)));
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(trace);
        ADD_FAILURE() << code << "\nraised: " << bpy::extract<std::string>(text)();
    }
}

// The value of a Python expression as text (its ascii() form).
std::string Eval(const std::string& expression)
{
    Exec("result_ = ascii(" + expression + ")");
    bpy::object main = bpy::import("__main__");
    return bpy::extract<std::string>(main.attr("result_"))();
}

// What reaches the process's standard output (file descriptor 1) while the
// body runs. Read before the C side flushes: only what Python itself flushed
// counts.
std::string Captured(const std::function<void()>& body)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE* file = std::tmpfile();
    dup2(fileno(file), STDOUT_FILENO);
    body();
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    // Anything left in the C buffer goes to the file, not to the test's output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(file);
    return text;
}

class PythonEmbedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The interpreter stays up for every test of the process, whether the
        // scripting module imports or not (that is the import test's check).
        try {
            InitPythonAPI(nullptr);
        } catch (const std::runtime_error&) {
        }
        ASSERT_TRUE(Py_IsInitialized());
        Exec("import sys");
    }
};

TEST_F(PythonEmbedTest, TheScriptingModuleImportsAgainOnASecondStart)
{
    EXPECT_NO_THROW(InitPythonAPI(nullptr));
    EXPECT_NO_THROW(InitPythonAPI(nullptr));
    EXPECT_EQ(Eval("'bellyprint' in sys.modules"), "True");
}

TEST_F(PythonEmbedTest, StreamsAreTheForwardersAndThePathEndsBesideTheProgram)
{
    EXPECT_EQ(Eval("[type(s).__name__ for s in (sys.stdout, sys.stderr, sys.stdin)]"),
              "['forwardstdout', 'forwardstdout', 'forwardstdin']");
    EXPECT_EQ(Eval("type(sys.stdout).__module__"), "'PythonEmbed'");
    // Only the program makes them.
    Exec("try:\n    type(sys.stdout)()\n    made = True\nexcept RuntimeError:\n    made = False");
    EXPECT_EQ(Eval("made"), "False");

    // The module's build folder lies beside the program's.
    const std::string folder = std::filesystem::path(ProgramFolder()).parent_path().string() + "/python";
    EXPECT_EQ(pythonembed::ModuleFolder(), folder);
    EXPECT_EQ(pythonembed::SitePackagesFolder(), folder + "/site-packages");
    EXPECT_EQ(Eval("sys.path[-2:]"), "['" + folder + "', '" + folder + "/site-packages']");
    // Python's site set-up runs only when "python3" is on PATH; this test
    // also runs with a PATH that has none.
    const bool pythonOnPath = system("command -v python3 >/dev/null") == 0;
    EXPECT_EQ(Eval("sys.flags.no_site"), pythonOnPath ? "0" : "1");
}

TEST_F(PythonEmbedTest, WriteSendsUtf8ToStandardOutputAndFlushFlushes)
{
    struct Case {
        const char* code;
        std::string out;
    } cases[] = {
        {"sys.stdout.write('abc')", "abc"},  // no line end added
        {"sys.stdout.write('')", ""},
        {"sys.stdout.write('Molch \\u00fc\\n')", "Molch \xc3\xbc\n"},
        {"print('a', 2)", "a 2\n"},
        {"print('x', file=sys.stderr)", "x\n"},  // error output goes to standard output
        {"sys.stdout.write('\\udcff')", "\xff"},  // an undecodable byte read from input goes out unchanged
    };
    for (const Case& c : cases) {
        const std::string out = Captured([&] { Exec(std::string(c.code) + "; sys.stdout.flush()"); });
        EXPECT_EQ(out, c.out) << c.code;
    }

    for (const char* argument : {"b'abc'", "5", "None"}) {
        Exec(std::string("try:\n    sys.stdout.write(") + argument +
            ")\n    error = None\nexcept TypeError as e:\n    error = 'TypeError'");
        EXPECT_EQ(Eval("error"), "'TypeError'") << argument;
    }
    Exec("import traceback");
    // A traceback of a script's error arrives on standard output.
    const std::string trace = Captured([] {
        Exec("try:\n    1 / 0\nexcept ZeroDivisionError:\n    traceback.print_exc()\nsys.stderr.flush()");
    });
    EXPECT_NE(trace.find("Traceback (most recent call last):"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ZeroDivisionError: division by zero"), std::string::npos) << trace;
}

TEST_F(PythonEmbedTest, ReadlineReturnsLinesWithoutLineEndAndEmptyAtTheEnd)
{
    testsupport::TempFolder folder("python-embed");
    struct Case {
        std::string input;
        int reads;
        std::string lines;
    } cases[] = {
        {"first\n\nlast", 5, "['first', '', 'last', '', '']"},
        {"", 2, "['', '']"},
        {"Molch \xc3\xbc\n", 2, "['Molch \\xfc', '']"},
        {"\xff\n", 1, "['\\udcff']"},
        {std::string(100000, 'x') + "\nend\n", 2, "[100000, 3]"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / "input.txt").string();
        std::ofstream(path, std::ios::binary) << c.input;
        ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
        const std::string read = "[sys.stdin.readline() for _ in range(" + std::to_string(c.reads) + ")]";
        const bool lengths = c.input.size() > 1000;
        EXPECT_EQ(Eval(lengths ? "[len(l) for l in " + read + "]" : read), c.lines) << c.input.substr(0, 20);
    }
}

}  // namespace
