#pragma once
// numpy's C interface for every file of the module: one table of entry
// points, filled once by the module start (import_array in Module.cpp).

#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL bellyprint_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#ifndef BELLYPRINT_IMPORTS_NUMPY
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>
