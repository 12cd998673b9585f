// The species pattern classes. Each is made from a pattern file or from a
// straightened belly image, and is held by a shared pointer so that a
// PatternList can share it with the script.
#include <memory>
#include <string>

#include <boost/python.hpp>

#include "GUPattern.h"
#include "Image.h"
#include "KMPattern.h"
#include "LZPattern.h"
#include "RUPattern.h"
#include "Registrations.h"
#include "SAPattern.h"
#include "ScriptPatterns.h"

namespace py = boost::python;

namespace {

template <class Pattern>
std::shared_ptr<Pattern> patternFromFile(const std::string& file)
{
    return std::make_shared<Pattern>(file.c_str());
}

template <class Pattern>
std::shared_ptr<Pattern> patternFromImage(const cImage& image)
{
    return std::shared_ptr<Pattern>(Pattern::createFromImage(image));
}

// The image constructor is registered last, so it is tried first.
template <class Pattern>
py::class_<Pattern, std::shared_ptr<Pattern>, py::bases<cContinousPattern>, boost::noncopyable>
registerSpecies(const char* name)
{
    return py::class_<Pattern, std::shared_ptr<Pattern>, py::bases<cContinousPattern>, boost::noncopyable>(
               name, py::no_init)
        .def("__init__", py::make_constructor(&patternFromFile<Pattern>))
        .def("__init__", py::make_constructor(&patternFromImage<Pattern>));
}

}  // namespace

namespace bellyprint {

void RegisterSpecies()
{
    registerSpecies<cKMPattern>("cKMPattern");
    registerSpecies<cRUPattern>("cRUPattern");
    registerSpecies<cGUPattern>("cGUPattern");
    registerSpecies<SAPattern>("SAPattern");
    registerSpecies<LZPattern>("LZPattern").def("pointIsIgnored", &LZPattern::pointIsIgnored);
    registerSpecies<MSaPattern>("MSaPattern");
    registerSpecies<SSaPattern>("SSaPattern");
}

}  // namespace bellyprint
