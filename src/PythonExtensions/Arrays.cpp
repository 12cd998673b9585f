// Boost.Python's side of the array conversion: cv::Mat results become numpy
// arrays, numpy array arguments become cv::Mat.
#include <boost/python.hpp>

#include "ArrayConversion.h"
#include "Registrations.h"
#include "thresholding.h"

namespace py = boost::python;

namespace pbcvt {
namespace {

struct matToNDArrayBoostConverter {
    static PyObject* convert(const cv::Mat& m)
    {
        // arrayFromMat returns a new reference, which passes to the script as is. A nullptr means
        // the Python error is already set, and throw_error_already_set carries that error out.
        PyObject* array = arrayFromMat(m);
        if (!array)
            py::throw_error_already_set();
        return array;
    }
};

struct matFromNDArrayBoostConverter {
    matFromNDArrayBoostConverter()
    {
        // Registers the pair for cv::Mat arguments. convertible decides in the first stage, and
        // construct builds the matrix only once an overload has been chosen.
        py::converter::registry::push_back(&convertible, &construct, py::type_id<cv::Mat>());
    }

    static void* convertible(PyObject* object) { return isConvertibleArray(object) ? object : nullptr; }

    static void construct(PyObject* object, py::converter::rvalue_from_python_stage1_data* data)
    {
        void* storage =
            reinterpret_cast<py::converter::rvalue_from_python_storage<cv::Mat>*>(data)->storage.bytes;
        new (storage) cv::Mat(matFromArray(object));
        // This tells Boost.Python where the matrix now lives; it passes it to the wrapped function
        // and destroys it after the call.
        data->convertible = storage;
    }
};

}  // namespace
}  // namespace pbcvt

namespace bellyprint {

void RegisterArrays()
{
    py::to_python_converter<cv::Mat, pbcvt::matToNDArrayBoostConverter>();
    // The temporary's constructor does the registering; the object itself holds no state.
    pbcvt::matFromNDArrayBoostConverter();
}

void RegisterThresholding()
{
    py::def("thresh_kMeansOnHSV", &thresholding::kMeansOnHSV);
    py::def("thresh_OtsuOnRedChannel", &thresholding::OtsuOnRedChannel);
    py::def("thresh_OtsuOnGrayscale", &thresholding::OtsuOnGrayscale);
    py::def("thresh_BasedOnHalfOfAdjustedCb", &thresholding::BasedOnHalfOfAdjustedCb);
    py::def("thresh_BasedOnMaximumOfAverage", &thresholding::BasedOnMaximumOfAverage);
}

}  // namespace bellyprint
