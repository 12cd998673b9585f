// Comparison parameters, the pattern base classes, the list of patterns,
// the comparison and the drawing of patterns into image files.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/python.hpp>
#include <boost/python/suite/indexing/vector_indexing_suite.hpp>

#include "CompareParameters.h"
#include "FilePatternDrawer.h"
#include "Interrupts.h"
#include "PatternComparer.h"
#include "Registrations.h"
#include "StomachPattern.h"

namespace py = boost::python;

namespace {

// Returned by value, so the Python copy is a separate object: setting a field on it leaves the
// original as it was.
CompareParameters copyParameters(const CompareParameters& p) { return p; }

// A reference into the pattern itself; because it is registered with return_internal_reference,
// the Properties object a script gets keeps its pattern alive, and every Set through it changes
// that pattern.
Properties& propertiesOf(cStomachPattern& pattern) { return pattern.GetProperties_nonconst(); }

// Checks the position against the pattern's size before reading: on an 80 x 320 pattern, (79, 319)
// is the last readable point and (80, 0) raises out_of_range, which boost.python turns into a
// Python IndexError.
unsigned char dataAt(const cContinousPattern& pattern, int x, int y)
{
    const sPoint size = pattern.GetSize();
    if (x < 0 || y < 0 || x >= int(size.x) || y >= int(size.y))
        throw std::out_of_range("DataAt: the position lies outside the pattern");
    return pattern.DataAt(x, y);
}

float equalityWithOwnParameters(const cContinousPattern& a, const cContinousPattern& b)
{
    return bellyprint::interruptibly([&] { return patternEquality(a, b); });
}

float equalityWithParameters(const cContinousPattern& a, const cContinousPattern& b, const CompareParameters& p)
{
    return bellyprint::interruptibly([&] { return patternEquality(a, b, p); });
}

// The drawer is local to the call, so it is destroyed, after Draw has fed it, before the function
// returns.
void savePatternData(const cContinousPattern& pattern, const std::string& file)
{
    FilePatternDrawer drawer(file);
    pattern.Draw(drawer);
}

// As savePatternData, but through DrawCmpData.
void savePatternCmpData(const cContinousPattern& pattern, const std::string& file)
{
    FilePatternDrawer drawer(file);
    pattern.DrawCmpData(drawer);
}

}  // namespace

namespace bellyprint {

void RegisterPatterns()
{
    // The values stay attributes of ScaleOrigin only.
    py::enum_<CompareParameters::ScaleOrigin>("ScaleOrigin")
        .value("FROM_ZEROZERO", CompareParameters::FROM_ZEROZERO)
        .value("FROM_PARTCENTER", CompareParameters::FROM_PARTCENTER);

    // dropWorst has no property; copies keep it.
    py::class_<CompareParameters>("CompareParameters", py::init<>())
        .def("__copy__", &copyParameters)
        .def_readwrite("NumPartsX", &CompareParameters::NumPartsX)
        .def_readwrite("NumPartsY", &CompareParameters::NumPartsY)
        .def_readwrite("PartStepX", &CompareParameters::PartStepX)
        .def_readwrite("PartStepY", &CompareParameters::PartStepY)
        .def_readwrite("TransX", &CompareParameters::TransX)
        .def_readwrite("TransY", &CompareParameters::TransY)
        .def_readwrite("TransStep", &CompareParameters::TransStep)
        .def_readwrite("ScaleX", &CompareParameters::ScaleX)
        .def_readwrite("ScaleY", &CompareParameters::ScaleY)
        .def_readwrite("ScaleStep", &CompareParameters::ScaleStep)
        .def_readwrite("Rotation", &CompareParameters::Rotation)
        .def_readwrite("MarginLeftRight", &CompareParameters::MarginLeftRight)
        .def_readwrite("MarginTopBottom", &CompareParameters::MarginTopBottom)
        .def_readwrite("scaleOrigin", &CompareParameters::scaleOrigin);

    // Registered before cContinousPattern, which names it in py::bases; no_init means a script
    // never constructs a base itself, it gets one from a species class or a list.
    py::class_<cStomachPattern, boost::noncopyable>("cStomachPattern", py::no_init)
        .def("GetProperties", &propertiesOf, py::return_internal_reference<>());

    // Save and GetCompareParameters are virtual: the object's own class runs.
    py::class_<cContinousPattern, py::bases<cStomachPattern>, boost::noncopyable>("cContinousPattern", py::no_init)
        .def("Save", &cContinousPattern::Save)
        .def("AddStrikingArea", &cContinousPattern::AddStrikingArea)
        .def("DeleteStrikingArea", &cContinousPattern::DeleteStrikingArea)
        .def("DataAt", &dataAt)
        .def("GetCompareParameters", &cContinousPattern::GetCompareParameters)
        .def("GetSize", &cContinousPattern::GetSize)
        .def("GetMetaString", &cContinousPattern::GetMetaString)
        .def("SetMetaString", &cContinousPattern::SetMetaString);
    // Lets C++ hand a shared_ptr<cContinousPattern> to a script, as PatternList elements are
    // handed.
    py::register_ptr_to_python<std::shared_ptr<cContinousPattern>>();

    // Shared pointers: an element that came from a script is that very object.
    typedef std::vector<std::shared_ptr<cContinousPattern>> PatternVector;
    // The true argument turns proxies off, so indexing returns the stored shared_ptr itself.
    py::class_<PatternVector>("PatternList").def(py::vector_indexing_suite<PatternVector, true>());

    // Both overloads share one Python name; boost.python tries the last registered first, so a
    // call with a third argument gets equalityWithParameters and a call with two falls through to
    // equalityWithOwnParameters.
    py::def("patternEquality", &equalityWithOwnParameters);
    py::def("patternEquality", &equalityWithParameters);
}

void RegisterDrawer()
{
    py::def("savePatternData", &savePatternData);
    py::def("savePatternCmpData", &savePatternCmpData);
}

}  // namespace bellyprint
