// Colours and images. fromBuffer copies RGB bytes out of any writable
// buffer; Data() hands out the image's own bytes as a writable memoryview
// that keeps the image alive.
#include "NumpyApi.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/python.hpp>

#include "Errors.h"
#include "Image.h"
#include "Registrations.h"
#include "image_algo.h"

namespace py = boost::python;

namespace {

// The view on a script's buffer, released however the copy ends.
class BufferView {
public:
    explicit BufferView(PyObject* object)
    {
        if (PyObject_GetBuffer(object, &View, PyBUF_WRITABLE) != 0) {
            PyErr_Clear();
            throw std::runtime_error("Cannot get the buffer...");
        }
    }
    ~BufferView() { PyBuffer_Release(&View); }
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;

    const unsigned char* data() const { return static_cast<const unsigned char*>(View.buf); }
    Py_ssize_t size() const { return View.len; }

private:
    Py_buffer View;
};

cImage* imageFromBuffer(const sPoint& size, py::object buffer)
{
    BufferView view(buffer.ptr());
    const int width = int(size.x);
    const int height = int(size.y);
    cPixelCore::RgbImage rgb(width, height);  // refuses a negative size
    const long long needed = 3LL * width * height;
    if (view.size() < needed)
        throw std::invalid_argument("fromBuffer: the buffer holds " + std::to_string(view.size()) +
                                    " bytes, the image needs " + std::to_string(needed));
    if (needed > 0)
        std::memcpy(static_cast<void*>(&rgb(0, 0)), view.data(), size_t(needed));
    return new cImage(rgb);
}

// A flat array of bytes over the image's RGB plane whose base is the image's
// script object, seen through a memoryview.
py::object imageData(py::back_reference<cImage&> image)
{
    cPixelCore::RgbImage& plane = image.get().GetvImage();
    const sPoint size = image.get().GetSize();
    npy_intp length = npy_intp(size.y * size.x * 3);
    void* bytes = length > 0 ? static_cast<void*>(&plane(0, 0)) : nullptr;
    py::handle<> array(PyArray_SimpleNewFromData(1, &length, NPY_UBYTE, bytes));
    PyObject* owner = image.source().ptr();
    Py_INCREF(owner);
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(array.get()), owner) != 0)
        py::throw_error_already_set();  // the base reference is consumed either way
    return py::object(py::handle<>(PyMemoryView_FromObject(array.get())));
}

sColor pixelAt(const cPixelCore& image, const sPoint& p)
{
    const sPoint size = image.GetSize();
    // Written so that NaN fails too; truncation keeps (-1, 0) in column 0.
    if (!(p.x > -1.0f && p.x < size.x && p.y > -1.0f && p.y < size.y))
        throw std::out_of_range("PixelAt: the point lies outside the image");
    return image.PixelAt(p);
}

template <class Image>
Image* loadImage(const std::string& file)
{
    return bellyprint::loadingFile(file, [&] { return new Image(file); });
}

}  // namespace

namespace bellyprint {

void RegisterImages()
{
    py::class_<sColor>("sColor", py::init<unsigned char, unsigned char, unsigned char>())
        .def_readwrite("r", &sColor::r)
        .def_readwrite("g", &sColor::g)
        .def_readwrite("b", &sColor::b);

    py::class_<cPixelCore>("cPixelCore", py::no_init)
        .def("__init__", py::make_constructor(&loadImage<cPixelCore>))
        .def("fromBuffer", &imageFromBuffer, py::return_value_policy<py::manage_new_object>())
        .staticmethod("fromBuffer")
        .def("Save", &cPixelCore::Save)
        .def("Data", &imageData)
        .def("GetSize", &cPixelCore::GetSize)
        .def("PixelAt", &pixelAt);

    py::class_<cImage, py::bases<cPixelCore>>("cImage", py::no_init)
        .def("__init__", py::make_constructor(&loadImage<cImage>));

    py::def("ImageEquality", &image_algo::ImageEquality);
}

}  // namespace bellyprint
