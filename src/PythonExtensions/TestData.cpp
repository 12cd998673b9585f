// MakeTestDataAlgorithm for scripts: the marking tool for test data, driven
// through the methods of its base ZoomedWidgetAlgorithm (registered with the
// windows) or clicked in an ExtractorWidget.
#include <boost/python.hpp>

#include "MakeTestDataAlgorithm.h"
#include "Registrations.h"

namespace py = boost::python;

void bellyprint::RegisterTestData()
{
    py::class_<MakeTestDataAlgorithm, py::bases<ZoomedWidgetAlgorithm>, boost::noncopyable>(
        "MakeTestDataAlgorithm", py::init<std::string>());
}
