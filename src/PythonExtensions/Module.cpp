// The module start: numpy's C interface first (the converters need it),
// then every area in a fixed order.
#define BELLYPRINT_IMPORTS_NUMPY
#include "NumpyApi.h"

#include <boost/python.hpp>

#include "Registrations.h"

namespace {

void registerAll()
{
    bellyprint::RegisterErrors();
    bellyprint::RegisterArrays();
    bellyprint::RegisterThresholding();
    bellyprint::RegisterGeometry();
    bellyprint::RegisterImages();
    bellyprint::RegisterProperties();
    bellyprint::RegisterLists();
    bellyprint::RegisterPatterns();
    bellyprint::RegisterSpecies();
    bellyprint::RegisterDrawer();
    bellyprint::RegisterAllAgainstAll();
    bellyprint::RegisterDatabase();
    bellyprint::RegisterWindows();
    bellyprint::RegisterTestData();
}

}  // namespace

// Written out rather than through BOOST_PYTHON_MODULE: when numpy's import
// routine fails, the import must fail with its ImportError before anything
// is registered.
extern "C" BOOST_SYMBOL_EXPORT PyObject* PyInit_bellyprint()
{
    if (_import_array() < 0) {
        PyErr_Print();
        PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
        return nullptr;
    }
    static PyModuleDef_Base base = PyModuleDef_HEAD_INIT;
    static PyMethodDef noMethods[] = {{nullptr, nullptr, 0, nullptr}};
    static PyModuleDef module = {base, "bellyprint", nullptr, -1, noMethods, nullptr, nullptr, nullptr, nullptr};
    return boost::python::detail::init_module(module, &registerAll);
}
