// The array conversion seen from C++, with an interpreter of its own: which
// arrays are used in place and which are copied, the matrices they become,
// the arrays that matrices become, and the references the conversion holds.
#define BELLYPRINT_IMPORTS_NUMPY
#include "NumpyApi.h"

#include <gtest/gtest.h>

#include <string>

#include "ArrayConversion.h"

namespace {

// Starts one interpreter for the whole test program: it fills numpy's entry table (this file
// defines BELLYPRINT_IMPORTS_NUMPY, so it does the import) and keeps a globals dictionary holding
// the builtins and np for eval.
class Interpreter : public ::testing::Environment {
public:
    void SetUp() override
    {
        Py_Initialize();
        ASSERT_EQ(_import_array(), 0);
        Globals = PyDict_New();
        PyDict_SetItemString(Globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* np = PyImport_ImportModule("numpy");
        ASSERT_NE(np, nullptr);
        PyDict_SetItemString(Globals, "np", np);
        // PyDict_SetItemString holds its own reference, so the module's reference is dropped here.
        Py_DECREF(np);
    }
    void TearDown() override
    {
        Py_CLEAR(Globals);
        Py_FinalizeEx();
    }
    static PyObject* Globals;
};
PyObject* Interpreter::Globals = nullptr;
// Set up at namespace scope, so gtest owns the environment and runs it before the first test.
const auto* const g_interpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// A new reference to the value of a numpy expression.
PyObject* eval(const std::string& expression)
{
    // The same dictionary serves as globals and locals; on a syntax or runtime error the traceback
    // is printed and null is returned for the caller's ASSERT_NE.
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, Interpreter::Globals, Interpreter::Globals);
    if (!value)
        PyErr_Print();
    return value;
}

PyArrayObject* array(PyObject* o) { return reinterpret_cast<PyArrayObject*>(o); }

double sumOf(PyObject* a)
{
    PyObject* total = PyObject_CallMethod(a, "sum", nullptr);
    const double value = PyFloat_AsDouble(total);
    Py_XDECREF(total);
    return value;
}

double sumOf(const cv::Mat& m)
{
    cv::Mat values;
    m.convertTo(values, CV_64F);  // continuous, whatever the dimensions
    const double* p = values.ptr<double>();
    double total = 0;
    // total() times channels() counts every scalar: a 4 x 5 CV_8UC3 matrix gives 20 x 3 = 60.
    for (size_t i = 0; i < values.total() * values.channels(); ++i)
        total += p[i];
    return total;
}

// inPlace says whether the matrix should share the array's memory; type and dims give the expected
// matrix.
struct ArrayCase {
    const char* expression;
    bool inPlace;
    int type;
    int dims;
};

class ArrayToMatrix : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(ArrayToMatrix, UsesPackedMemoryInPlaceAndCopiesEveryOtherLayout)
{
    const ArrayCase& c = GetParam();
    PyObject* a = eval(c.expression);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(pbcvt::isConvertibleArray(a));
    // Taken before converting: a matrix made in place holds one more reference, released when the
    // matrix goes out of scope.
    const Py_ssize_t references = Py_REFCNT(a);
    {
        cv::Mat m = pbcvt::matFromArray(a);
        EXPECT_EQ(m.type(), c.type);
        EXPECT_EQ(m.dims, c.dims);
        EXPECT_EQ(m.data == PyArray_DATA(array(a)), c.inPlace);
        EXPECT_EQ(sumOf(m), sumOf(a));
        EXPECT_EQ(Py_REFCNT(a), references + (c.inPlace ? 1 : 0));  // the matrix keeps it alive
    }
    EXPECT_EQ(Py_REFCNT(a), references);
    Py_DECREF(a);
}

// A row step of 2 stays in place, since only the row stride grows. A transpose, every second pixel
// or reversed channels are copied. 600 exceeds OpenCV's 512-channel limit, so that axis stays a
// third dimension. int64 and uint64 become CV_32S copies, and big-endian int16 is copied. A 0-d
// scalar becomes a 2-dimensional matrix.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArrayToMatrix,
    ::testing::Values(
        ArrayCase{"np.arange(60, dtype=np.uint8).reshape(4, 5, 3)", true, CV_8UC3, 2},
        ArrayCase{"np.arange(60, dtype=np.uint8).reshape(4, 5, 3)[::2]", true, CV_8UC3, 2},
        ArrayCase{"np.arange(60, dtype=np.uint8).reshape(5, 4, 3).transpose(1, 0, 2)", false, CV_8UC3, 2},
        ArrayCase{"np.arange(120, dtype=np.uint8).reshape(4, 10, 3)[:, ::2]", false, CV_8UC3, 2},
        ArrayCase{"np.arange(120, dtype=np.uint8).reshape(4, 10, 3)[:, :, ::-1]", false, CV_8UC3, 2},
        ArrayCase{"np.arange(60, dtype=np.uint8).reshape(4, 15, 1)[:, ::3]", false, CV_8UC1, 2},
        ArrayCase{"np.ones((2, 3, 600), np.uint8)", true, CV_8UC1, 3},
        ArrayCase{"np.arange(20, dtype=np.int64).reshape(4, 5) - 7", false, CV_32SC1, 2},
        ArrayCase{"np.arange(20, dtype=np.uint64).reshape(4, 5)", false, CV_32SC1, 2},
        ArrayCase{"np.arange(60, dtype='>i2').reshape(4, 5, 3)", false, CV_16SC3, 2},
        ArrayCase{"np.arange(120, dtype=np.float32).reshape(2, 3, 4, 5)", true, CV_32FC1, 4},
        ArrayCase{"np.array(7.5)", true, CV_64FC1, 2}));  // one element; OpenCV keeps 2 dimensions

TEST(ArrayToMatrix, WritingIntoTheMatrixChangesTheArray)
{
    PyObject* a = eval("np.zeros((3, 4, 3), np.uint8)");
    ASSERT_NE(a, nullptr);
    {
        cv::Mat m = pbcvt::matFromArray(a);
        // Pixel (row 2, column 1) of a 3 x 4 colour array starts at byte (2 x 4 + 1) x 3 = 27, so
        // its third channel is byte 29.
        m.at<cv::Vec3b>(2, 1) = cv::Vec3b(1, 2, 3);
    }
    const unsigned char* bytes = static_cast<unsigned char*>(PyArray_DATA(array(a)));
    EXPECT_EQ(bytes[(2 * 4 + 1) * 3 + 2], 3);
    Py_DECREF(a);
}

TEST(ArrayToMatrix, RefusesElementTypesAndDimensionsAMatrixCannotHold)
{
    // Each of these element types, the 32 dimensions and a plain list, which is no array, must be
    // refused.
    for (const char* e : {"np.zeros(3, bool)", "np.zeros(3, np.uint32)", "np.zeros(3, np.float16)",
                          "np.zeros(3, np.complex128)", "np.zeros((1,) * 32, np.uint8)", "[1, 2, 3]"}) {
        PyObject* o = eval(e);
        ASSERT_NE(o, nullptr) << e;
        EXPECT_FALSE(pbcvt::isConvertibleArray(o)) << e;
        Py_DECREF(o);
    }
}

TEST(MatrixToArray, CopiesIntoANewArrayOfTheMatrixShape)
{
    // Twelve pixels of 1 + 2 + 3 sum to 72; the array is a new object with one reference, that of
    // the caller.
    cv::Mat colour(3, 4, CV_8UC3, cv::Scalar(1, 2, 3));
    PyObject* a = pbcvt::arrayFromMat(colour);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PyArray_NDIM(array(a)), 3);
    EXPECT_EQ(PyArray_DIM(array(a), 0), 3);
    EXPECT_EQ(PyArray_DIM(array(a), 2), 3);
    EXPECT_EQ(PyArray_TYPE(array(a)), NPY_UBYTE);
    EXPECT_NE(PyArray_DATA(array(a)), static_cast<void*>(colour.data));
    EXPECT_EQ(sumOf(a), 4 * 3 * 6);
    EXPECT_EQ(Py_REFCNT(a), 1);
    Py_DECREF(a);

    // A single channel gives a 2-dimensional array: 12 elements of -2 sum to -24.
    PyObject* grey = pbcvt::arrayFromMat(cv::Mat(3, 4, CV_16SC1, cv::Scalar(-2)));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(PyArray_NDIM(array(grey)), 2);
    EXPECT_EQ(PyArray_TYPE(array(grey)), NPY_INT16);
    EXPECT_EQ(sumOf(grey), -24);
    Py_DECREF(grey);

    // An empty matrix gives None, still as a new reference that must be released.
    PyObject* none = pbcvt::arrayFromMat(cv::Mat());
    EXPECT_EQ(none, Py_None);
    Py_DECREF(none);
}

TEST(MatrixToArray, GivesBackTheArrayThatHoldsTheMatrixAndCopiesPartsOfIt)
{
    PyObject* a = eval("np.arange(60, dtype=np.uint8).reshape(4, 5, 3)");
    ASSERT_NE(a, nullptr);
    const Py_ssize_t references = Py_REFCNT(a);
    {
        // Made in place, so converting it back returns the very same array, with a new reference.
        cv::Mat m = pbcvt::matFromArray(a);
        PyObject* same = pbcvt::arrayFromMat(m);
        EXPECT_EQ(same, a);
        Py_DECREF(same);
        // A 2 x 2 part from (1, 1) comes back as a new 2 x 2 array, not as a.
        PyObject* part = pbcvt::arrayFromMat(m(cv::Rect(1, 1, 2, 2)));
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part, a);
        EXPECT_EQ(PyArray_DIM(array(part), 0), 2);
        EXPECT_EQ(PyArray_DIM(array(part), 1), 2);
        Py_DECREF(part);
        // a matrix the array's memory leaves as it is, seen in another shape
        PyObject* reshaped = pbcvt::arrayFromMat(m.reshape(1, 4));
        ASSERT_NE(reshaped, nullptr);
        EXPECT_NE(reshaped, a);
        EXPECT_EQ(PyArray_NDIM(array(reshaped)), 2);
        Py_DECREF(reshaped);
    }
    // Every matrix is gone here, so the count is back to where it started.
    EXPECT_EQ(Py_REFCNT(a), references);
    Py_DECREF(a);
}

}  // namespace
