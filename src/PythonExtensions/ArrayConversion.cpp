#include "NumpyApi.h"

#include "ArrayConversion.h"
#include "InterpreterLock.h"

#include <algorithm>
#include <vector>

namespace pbcvt {
namespace {

using bellyprint::InterpreterLock;
using bellyprint::WithoutInterpreterLock;

int typenumOfDepth(int depth)
{
    switch (depth) {
    case CV_8U: return NPY_UBYTE;
    case CV_8S: return NPY_BYTE;
    case CV_16U: return NPY_USHORT;
    case CV_16S: return NPY_SHORT;
    case CV_32S: return NPY_INT32;
    case CV_32F: return NPY_FLOAT32;
    case CV_64F: return NPY_FLOAT64;
    case CV_16F: return NPY_FLOAT16;
    default: return NPY_UINT32;
    }
}

// -1 for element types a matrix cannot hold; 64-bit integers become CV_32S.
int depthOfTypenum(int typenum)
{
    switch (typenum) {
    case NPY_UBYTE: return CV_8U;
    case NPY_BYTE: return CV_8S;
    case NPY_USHORT: return CV_16U;
    case NPY_SHORT: return CV_16S;
    case NPY_INT32: return CV_32S;
    case NPY_FLOAT32: return CV_32F;
    case NPY_FLOAT64: return CV_64F;
    case NPY_INT64:
    case NPY_UINT64:
    case NPY_LONGLONG:
    case NPY_ULONGLONG: return CV_32S;
    default: return -1;
    }
}

bool isWideInteger(int typenum)
{
    return typenum == NPY_INT64 || typenum == NPY_UINT64 || typenum == NPY_LONGLONG || typenum == NPY_ULONGLONG;
}

// The allocator of every matrix whose data lies in a numpy array: the
// array is the data's user pointer and owns one reference.
class NumpyAllocator : public cv::MatAllocator {
public:
    const cv::MatAllocator* standard() const { return cv::Mat::getStdAllocator(); }

    // Data over the array's memory; takes over one reference to the array.
    cv::UMatData* wrap(PyObject* array) const
    {
        PyArrayObject* a = reinterpret_cast<PyArrayObject*>(array);
        cv::UMatData* u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(PyArray_DATA(a));
        u->size = size_t(PyArray_NBYTES(a));
        u->userdata = array;
        return u;
    }

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* steps,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        if (data)  // memory someone else owns: nothing for numpy to hold
            return standard()->allocate(dims, sizes, type, data, steps, flags, usage);
        InterpreterLock lock;
        const int channels = CV_MAT_CN(type);
        std::vector<npy_intp> shape(sizes, sizes + dims);
        if (channels > 1)
            shape.push_back(channels);
        const int typenum = typenumOfDepth(CV_MAT_DEPTH(type));
        PyObject* array = PyArray_SimpleNew(int(shape.size()), shape.data(), typenum);
        if (!array) {
            PyErr_Clear();
            CV_Error_(cv::Error::StsError, ("The numpy array of typenum=%d, ndims=%d can not be created", typenum,
                                            int(shape.size())));
        }
        const npy_intp* strides = PyArray_STRIDES(reinterpret_cast<PyArrayObject*>(array));
        for (int i = 0; i < dims; ++i)
            steps[i] = size_t(strides[i]);
        return wrap(array);
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return standard()->allocate(u, flags, usage);
    }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        InterpreterLock lock;
        CV_Assert(u->urefcount >= 0 && u->refcount >= 0);
        if (u->refcount == 0) {
            Py_XDECREF(static_cast<PyObject*>(u->userdata));
            delete u;
        }
    }
};

NumpyAllocator g_numpyAllocator;

PyArrayObject* asArray(PyObject* o) { return reinterpret_cast<PyArrayObject*>(o); }

// Whether OpenCV can address the array's memory as it lies: strides that
// are whole elements, descending, not overlapping, the last one packed, and
// packed pixels when the last dimension becomes channels.
bool usableInPlace(PyArrayObject* a, bool channels)
{
    if (!PyArray_ISALIGNED(a) || !PyArray_ISNOTSWAPPED(a))
        return false;
    const int n = PyArray_NDIM(a);
    const npy_intp* sizes = PyArray_DIMS(a);
    const npy_intp* strides = PyArray_STRIDES(a);
    const npy_intp elem = PyArray_ITEMSIZE(a);
    npy_intp inner = elem;  // bytes one step of the next dimension spans
    for (int i = n - 1; i >= 0; --i) {
        if (sizes[i] > 1) {
            if (i == n - 1 ? strides[i] != elem : (strides[i] < inner || strides[i] % elem != 0))
                return false;
            inner = strides[i] * sizes[i];
        }
    }
    if (channels && sizes[1] > 1 && strides[1] != elem * sizes[2])
        return false;
    return true;
}

}  // namespace

bool isConvertibleArray(PyObject* object)
{
    if (!PyArray_Check(object))
        return false;
    PyArrayObject* a = asArray(object);
    return depthOfTypenum(PyArray_TYPE(a)) >= 0 && PyArray_NDIM(a) < 32;  // OpenCV's limit of dimensions
}

cv::Mat matFromArray(PyObject* object)
{
    PyArrayObject* original = asArray(object);
    const int typenum = PyArray_TYPE(original);
    const int depth = depthOfTypenum(typenum);
    const bool channels =
        PyArray_NDIM(original) == 3 && PyArray_DIM(original, 2) >= 1 && PyArray_DIM(original, 2) <= CV_CN_MAX;

    // One reference that the matrix's data takes over.
    PyObject* held;
    if (isWideInteger(typenum) || !usableInPlace(original, channels)) {
        const int target = isWideInteger(typenum) ? NPY_INT32 : typenum;
        held = PyArray_FromArray(original, PyArray_DescrFromType(target),
                                 NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST |
                                     NPY_ARRAY_ENSURECOPY);
        if (!held)
            CV_Error(cv::Error::StsNoMem, "The numpy array could not be copied");
    } else {
        Py_INCREF(object);
        held = object;
    }
    PyArrayObject* a = asArray(held);

    int dims = PyArray_NDIM(a);
    std::vector<int> sizes(PyArray_DIMS(a), PyArray_DIMS(a) + dims);
    int type = CV_MAKETYPE(depth, 1);
    if (channels) {
        type = CV_MAKETYPE(depth, sizes[2]);
        dims = 2;
    }
    if (dims == 0) {
        sizes.assign(1, 1);
        dims = 1;
    }
    // Dimensions of one element: any stride addresses the same bytes, so
    // the packed one serves and keeps OpenCV's step checks content.
    const npy_intp* strides = PyArray_STRIDES(a);
    std::vector<size_t> steps(dims);
    size_t inner = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
        steps[i] = i == dims - 1 ? inner : sizes[i] <= 1 ? inner * size_t(sizes[i + 1]) : size_t(strides[i]);
        inner = steps[i];
    }
    cv::UMatData* u = g_numpyAllocator.wrap(held);
    if (u->size == 0) {  // nothing to share: an empty matrix holds no array
        g_numpyAllocator.deallocate(u);
        return cv::Mat(dims, sizes.data(), type);
    }
    cv::Mat m(dims, sizes.data(), type, u->data, steps.data());
    m.u = u;
    m.addref();
    m.allocator = &g_numpyAllocator;
    return m;
}

PyObject* arrayFromMat(const cv::Mat& m)
{
    if (!m.data)
        Py_RETURN_NONE;
    if (m.u && m.allocator == &g_numpyAllocator) {
        PyArrayObject* a = asArray(static_cast<PyObject*>(m.u->userdata));
        // The whole array as it is shaped; a part or another shape of it is
        // copied like any matrix.
        std::vector<npy_intp> shape(m.size.p, m.size.p + m.dims);
        if (m.channels() > 1)
            shape.push_back(m.channels());
        const bool whole = m.data == PyArray_DATA(a) && m.isContinuous() && int(shape.size()) == PyArray_NDIM(a) &&
                           std::equal(shape.begin(), shape.end(), PyArray_DIMS(a));
        if (whole) {
            Py_INCREF(reinterpret_cast<PyObject*>(a));
            return reinterpret_cast<PyObject*>(a);
        }
    }
    cv::Mat copy;
    copy.allocator = &g_numpyAllocator;
    try {
        WithoutInterpreterLock unlocked;
        m.copyTo(copy);
    } catch (const cv::Exception& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
        return nullptr;
    }
    PyObject* array = static_cast<PyObject*>(copy.u->userdata);
    Py_INCREF(array);
    return array;
}

}  // namespace pbcvt
