// Points (script name sCoords), rectangles, segments and the distance
// functions. Corners and end points are handed out by internal reference,
// so that r.tl.x = 0 changes the rectangle.
#include <sstream>
#include <string>

#include <boost/python.hpp>

#include "Registrations.h"
#include "geometry.h"

namespace py = boost::python;

namespace {

// Each coordinate as a double in the stream's default format: (1.5, 2).
std::string pointText(const sPoint& p)
{
    std::ostringstream out;
    out << "(" << double(p.x) << ", " << double(p.y) << ")";
    return out.str();
}

template <class Owner>
py::object memberPoint(sPoint Owner::*member)
{
    return py::make_getter(member, py::return_internal_reference<>());
}

}  // namespace

namespace bellyprint {

void RegisterGeometry()
{
    using py::self;
    py::class_<sPoint>("sCoords", py::init<float, float>())
        .def_readwrite("x", &sPoint::x)
        .def_readwrite("y", &sPoint::y)
        .def(self + self)
        .def(self - self)
        .def(self * float())
        .def(float() * self)
        .def(self / float())
        .def(self == self)
        .def(self != self)
        .def("__str__", &pointText);

    py::class_<sRect>("sRect", py::init<sPoint, sPoint>())
        .add_property("tl", memberPoint(&sRect::tl), py::make_setter(&sRect::tl))
        .add_property("br", memberPoint(&sRect::br), py::make_setter(&sRect::br))
        .def("Range", &sRect::Range)
        .def("area", &sRect::area);

    py::class_<sLine>("sLine", py::init<>())
        .add_property("Start", memberPoint(&sLine::Start), py::make_setter(&sLine::Start))
        .add_property("End", memberPoint(&sLine::End), py::make_setter(&sLine::End))
        .def("GetVector", &sLine::GetVector);

    py::def("PointPointDistance", &PointPointDistance);
    py::def("PointLineSegmentDistance", &PointLineSegmentDistance);
    py::def("BuildLine", &BuildLine);
    py::def("dot", &dot);
}

}  // namespace bellyprint
