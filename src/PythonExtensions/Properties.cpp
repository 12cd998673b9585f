// Property values and the property map of a pattern. A variant holds an
// int, a float or an owned string in one storage; the accessors keep it
// sound whichever it holds.
#include <string>

#include <boost/python.hpp>

#include "Properties.h"
#include "Registrations.h"

namespace py = boost::python;

namespace {

// The int and the float share the storage, as in the suite; the pointer of a
// string is never handed out.
int intData(const sVariant& v) { return v.type == 2 ? 0 : v.iData; }
float floatData(const sVariant& v) { return v.type == 2 ? 0.0f : v.fData; }
// Only a string variant owns a string; any other value reads as its text.
std::string stringData(const sVariant& v) { return v.type == 2 ? std::string(v.strData) : v.ToString(); }

void setInt(sVariant& v, int value) { v = value; }
void setFloat(sVariant& v, float value) { v = value; }
void setString(sVariant& v, const std::string& value) { v = value; }

}  // namespace

namespace bellyprint {

void RegisterProperties()
{
    // Overloads are tried from the last registered: sVariant(5) is a float.
    py::class_<sVariant>("sVariant", py::init<>())
        .def(py::init<int>())
        .def(py::init<float>())
        .def(py::init<std::string>())
        .add_property("iData", &intData, &setInt)
        .add_property("fData", &floatData, &setFloat)
        .add_property("strData", &stringData, &setString);

    py::class_<Properties>("Properties", py::init<>())
        .def("Has", &Properties::Has)
        .def("Get", &Properties::Get)
        .def("Set", &Properties::Set);
}

}  // namespace bellyprint
