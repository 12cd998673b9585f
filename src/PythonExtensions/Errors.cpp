// The exception class for missing files and the translators that raise it;
// a file that cannot be written is an OSError.
#include "Errors.h"

#include <sys/stat.h>

#include <cstring>

#include <boost/python.hpp>

#include "AtomicFile.h"
#include "Registrations.h"
#include "exceptions.h"

namespace py = boost::python;

namespace {

PyObject* g_fileNotFound = nullptr;

// The texts name files, whose names need not be UTF-8: undecodable bytes
// come through as the interpreter's file system functions give them.
void raise(PyObject* type, const char* text)
{
    PyObject* message = PyUnicode_DecodeUTF8(text, Py_ssize_t(std::strlen(text)), "surrogateescape");
    if (message) {
        PyErr_SetObject(type, message);
        Py_DECREF(message);
    }
}

void raiseFileNotFound(const std::runtime_error& e) { raise(g_fileNotFound, e.what()); }

// A file that could not be written.
void raiseOSError(const bp::io_error& e) { raise(PyExc_OSError, e.what()); }

}  // namespace

bool bellyprint::fileExists(const std::string& file)
{
    struct stat st;
    return ::stat(file.c_str(), &st) == 0;
}

void bellyprint::RegisterErrors()
{
    // Both bases: the suite's loaders report a missing file as a runtime
    // error, and scripts expect an OSError for it.
    py::handle<> bases(Py_BuildValue("(OO)", PyExc_FileNotFoundError, PyExc_RuntimeError));
    g_fileNotFound = PyErr_NewException("bellyprint.FileNotFound", bases.get(), nullptr);
    if (!g_fileNotFound)
        py::throw_error_already_set();
    py::scope().attr("FileNotFound") = py::handle<>(py::borrowed(g_fileNotFound));
    py::register_exception_translator<file_not_found>(&raiseFileNotFound);
    py::register_exception_translator<missing_file>(&raiseFileNotFound);
    py::register_exception_translator<bp::io_error>(&raiseOSError);
}
