#pragma once
// numpy arrays as OpenCV matrices and back, without copies where the memory
// allows: a matrix made from an array shares the array's memory and keeps it
// alive (the array sits in the matrix data's user pointer, released under
// the interpreter lock), and a matrix whose memory is a numpy array goes
// back to the script as that array.

#include <Python.h>

#include <opencv2/core.hpp>

namespace pbcvt {

// Whether the object is a numpy array of an element type and a number of
// dimensions a matrix can take: not bool, uint32, float16, long double,
// complex, object or text, and fewer than 32 dimensions.
bool isConvertibleArray(PyObject* object);

// A matrix over the array (or over a copy of it: transposed, reversed or
// non-packed layouts, int64 turned into int32, swapped or misaligned data).
// Three dimensions with at most 512 in the last become channels; zero
// dimensions one element. Call with the interpreter lock held, on an object
// that isConvertibleArray accepted.
cv::Mat matFromArray(PyObject* array);

// A new reference to the array that holds the matrix, or to None for an
// empty matrix; nullptr with a Python error set when no array can be made.
// Any other matrix is copied into a new array with the lock released.
PyObject* arrayFromMat(const cv::Mat& matrix);

}  // namespace pbcvt
