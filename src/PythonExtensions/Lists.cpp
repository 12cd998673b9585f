// The list types scripts hand to and get from the suite: StringList
// (copies), PointList (elements refer into the list), StringMap, and the
// pair of point lists an outline is made of.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/python.hpp>
#include <boost/python/suite/indexing/map_indexing_suite.hpp>
#include <boost/python/suite/indexing/vector_indexing_suite.hpp>

#include "Registrations.h"
#include "geometry.h"

namespace py = boost::python;

namespace {

typedef std::vector<sPoint> PointVector;
typedef std::pair<PointVector, PointVector> PointVectorPair;

struct PairToTuple {
    static PyObject* convert(const PointVectorPair& pair)
    {
        return py::incref(py::make_tuple(pair.first, pair.second).ptr());
    }
};

}  // namespace

namespace bellyprint {

void RegisterLists()
{
    py::class_<std::vector<std::string>>("StringList")
        .def(py::vector_indexing_suite<std::vector<std::string>, true>());
    py::class_<PointVector>("PointList").def(py::vector_indexing_suite<PointVector>());
    py::to_python_converter<PointVectorPair, PairToTuple>();
    py::class_<std::map<std::string, std::string>>("StringMap")
        .def(py::map_indexing_suite<std::map<std::string, std::string>, true>());
}

}  // namespace bellyprint
