#include "PythonEmbed.h"

// Boost.Python wants Python's header first.
#include <Python.h>

#include <boost/python.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "ProgramFolder.h"

namespace bpy = boost::python;

namespace pythonembed {

namespace {

// Python text crosses into the process as UTF-8; bytes that are not UTF-8
// travel as lone surrogates and come out as they went in, as with Python's
// own standard streams.
const char* const kErrors = "surrogateescape";

// The interpreter's "sys.stdout" and "sys.stderr": the process's standard output.
struct forwardstdout {
    void write(const bpy::object& text)
    {
        if (!PyUnicode_Check(text.ptr())) {
            PyErr_Format(PyExc_TypeError, "write() argument must be str, not %.100s",
                         Py_TYPE(text.ptr())->tp_name);
            bpy::throw_error_already_set();
        }
        bpy::handle<> bytes(PyUnicode_AsEncodedString(text.ptr(), "utf-8", kErrors));
        std::fwrite(PyBytes_AS_STRING(bytes.get()), 1, PyBytes_GET_SIZE(bytes.get()), stdout);
    }
    void flush() { std::fflush(stdout); }
};

// The interpreter's "sys.stdin": the next line of the process's standard
// input without its line end; an empty text at the end of the input.
struct forwardstdin {
    bpy::object readline()
    {
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t length = ::getline(&line, &capacity, stdin);
        std::unique_ptr<char, decltype(&std::free)> owner(line, &std::free);
        if (length < 0)
            length = 0;
        else if (length > 0 && line[length - 1] == '\n')
            --length;
        return bpy::object(bpy::handle<>(PyUnicode_DecodeUTF8(line ? line : "", length, kErrors)));
    }
};

BOOST_PYTHON_MODULE(PythonEmbed)
{
    bpy::class_<forwardstdout>("forwardstdout", bpy::no_init)
        .def("write", &forwardstdout::write)
        .def("flush", &forwardstdout::flush);
    bpy::class_<forwardstdin>("forwardstdin", bpy::no_init).def("readline", &forwardstdin::readline);
}

// Whether an executable "python3" lies in one of the folders of PATH.
bool PythonOnSearchPath()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/python3";
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A failed start of the interpreter ends the start-up like any other error.
void Check(const PyStatus& status)
{
    if (PyStatus_Exception(status))
        throw std::runtime_error(std::string("Error in Python initialization: ") +
                                 (status.err_msg ? status.err_msg : "unknown error"));
}

// Starts the interpreter; without "python3" on PATH it skips Python's site
// set-up, as an installation without Python of its own would.
void StartInterpreter()
{
    PyPreConfig pre;
    PyPreConfig_InitPythonConfig(&pre);
    pre.utf8_mode = 1;        // narrow text in the program is UTF-8, whatever the locale
    pre.coerce_c_locale = 0;  // the program's environment stays as it is
    Check(Py_PreInitialize(&pre));

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.site_import = PythonOnSearchPath() ? 1 : 0;
    // The program keeps its own signal handling and stdio buffering: no
    // Python code runs later that could act on Python's handlers, and the
    // forwarders flush when Python asks them to.
    config.install_signal_handlers = 0;
    config.configure_c_stdio = 0;
    // Python finds its installation from this program, not from whatever
    // "python3" comes first on PATH (a virtual environment, another version).
    const std::string program = ProgramFolder() + "/Workbench";
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, program.c_str());
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    Check(status);
}

void initialize()
{
    if (Py_IsInitialized())
        return;
    // Built-in modules are registered before the interpreter starts, once.
    static const bool registered = PyImport_AppendInittab("PythonEmbed", &PyInit_PythonEmbed) == 0;
    if (!registered)
        throw std::runtime_error("Error in Python initialization: PythonEmbed could not be registered");
    StartInterpreter();
    try {
        bpy::import("PythonEmbed");
        bpy::object sys = bpy::import("sys");
        sys.attr("stdout") = forwardstdout();
        // Error output of scripts goes to standard output too.
        sys.attr("stderr") = forwardstdout();
        sys.attr("stdin") = forwardstdin();
        // Appended as values, never as statement text: the folder may hold quotes.
        bpy::object path = sys.attr("path");
        for (const std::string& folder : {ModuleFolder(), SitePackagesFolder()})
            path.attr("append")(bpy::object(bpy::handle<>(PyUnicode_DecodeFSDefault(folder.c_str()))));
    } catch (const bpy::error_already_set&) {
        std::fputs("ERROR during import of Python:\n", stdout);
        std::fflush(stdout);
        PyErr_Print();
    }
}

}  // namespace

std::string ModuleFolder()
{
    // Where the build puts the scripting module, relative to the program.
    return (std::filesystem::path(ProgramFolder()) / BP_SCRIPTING_FOLDER).lexically_normal().string();
}

std::string SitePackagesFolder() { return ModuleFolder() + "/site-packages"; }

}  // namespace pythonembed

void InitPythonAPI(cApp*)
{
    pythonembed::initialize();
    try {
        bpy::import("bellyprint");
    } catch (const bpy::error_already_set&) {
        PyErr_Print();
        throw std::runtime_error("Error in Python initialization");
    }
}
