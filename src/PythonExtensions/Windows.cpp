// The picture frame and the marking dialog's classes for scripts. A plain
// Python process has no toolkit running: it is started here, once, when the
// first window is made, and a process without a display gets a RuntimeError
// instead of the toolkit's abort. Windows are owned by their script objects;
// wx itself never deletes one (closing a frame only hides it), and a widget
// keeps its dialog and its algorithm alive.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/python.hpp>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "DlgMakePattern.h"
#include "DrawInterfaces.h"
#include "ExtractionWidgets.h"
#include "Image.h"
#include "Registrations.h"
#include "StomImageAlgorithm.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"
#include "wxZoomedPicFrame.h"

namespace py = boost::python;

namespace {

// The display the toolkit would use, as "DISPLAY :0" or "WAYLAND_DISPLAY
// wayland-0"; empty when neither is set.
std::string displayInUse()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::string(name) + " " + value;
    }
    return std::string();
}

void startToolkit()
{
    static bool started = false;
    if (started)
        return;
    const std::string display = displayInUse();
    if (display.empty())
        throw std::runtime_error("The windows of bellyprint need a display: none is set (DISPLAY)");
    static int argc = 1;
    static char name[] = "bellyprint";
    static char* argv[] = {name, nullptr};
    if (!wxApp::GetInstance())
        wxApp::SetInstance(new wxApp);  // a GUI application, not the console one wx makes by itself
    if (!wxEntryStart(argc, argv))
        throw std::runtime_error("The windows of bellyprint need a display: the toolkit could not be started on " +
                                 display);
    // Messages of the toolkit go to standard error, never into a modal box
    // that a script could not answer.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    started = true;
}

// First base of every window wrapper: the toolkit runs before the window is
// made.
struct ToolkitStarted {
    ToolkitStarted() { startToolkit(); }
};

template <class T>
T& required(T* p, const char* what)
{
    if (!p)
        throw std::invalid_argument(what);
    return *p;
}

class ZoomedPicFrameWrap : private ToolkitStarted, public wxZoomedPicFrame {
public:
    ZoomedPicFrameWrap(const std::string& file, wxWindow* parent)
        : wxZoomedPicFrame(file, parent, wxDefaultPosition, wxSize(300, 300), wxDEFAULT_FRAME_STYLE), f(this)
    {
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
        // Let it appear now: a script runs no event loop of its own.
        wxTheApp->Yield(true);
    }
    ~ZoomedPicFrameWrap() override = default;
    wxFrame* f;
};

class DlgMakePatternWrap : private ToolkitStarted, public cDlgMakePattern {
public:
    DlgMakePatternWrap(wxWindow* parent, const std::string& title, const sPoint& size)
        : cDlgMakePattern(parent, title, size), o(this)
    {
    }
    ~DlgMakePatternWrap() override = default;
    wxDialog* o;
};

class ExtractorWidgetWrap : private ToolkitStarted, public ExtractorWidget {
public:
    ExtractorWidgetWrap(DlgMakePatternWrap* dialog, ZoomedWidgetAlgorithm& algorithm)
        : ExtractorWidget(&required(dialog, "ExtractorWidget: the dialog must not be None"), algorithm), o(this)
    {
    }
    ~ExtractorWidgetWrap() override = default;
    wxWindow* o;
};

class StomImageWidgetWrap : private ToolkitStarted, public StomImageWidget {
public:
    StomImageWidgetWrap(wxWindow* parent, StomImageAlgorithm& algorithm, StomImagePainter& painter)
        : StomImageWidget(&required(parent, "StomImageWidget: the parent must not be None"), algorithm, painter)
    {
    }
};

// o and f: the window's address, for a toolkit binding of the script's own
// that can wrap a native window.
template <class W>
std::uintptr_t windowAddress(const W& w)
{
    return reinterpret_cast<std::uintptr_t>(w.o);
}
std::uintptr_t frameAddress(const ZoomedPicFrameWrap& w) { return reinterpret_cast<std::uintptr_t>(w.f); }

void setWidget(DlgMakePatternWrap& dialog, ExtractorWidgetWrap* extractor, StomImageWidgetWrap* preview)
{
    if (extractor && !preview)
        throw std::invalid_argument("SetWidget: the preview widget must not be None");
    dialog.SetWidget(extractor, preview);  // refuses a missing extractor with its own text
}

std::shared_ptr<cContinousPattern> dialogPattern(DlgMakePatternWrap& dialog)
{
    return std::shared_ptr<cContinousPattern>(dialog.GetPattern().release());
}

void setInitialImageFromFile(ZoomedWidgetAlgorithm& a, const std::string& file) { a.setInitialImage(file); }

}  // namespace

void bellyprint::RegisterWindows()
{
    using internal = py::return_internal_reference<>;

    py::class_<ZoomedPicFrameWrap, boost::noncopyable>("ZoomedPicFrame",
                                                       py::init<std::string, wxWindow*>())
        .add_property("f", &frameAddress);

    py::class_<DlgMakePatternWrap, boost::noncopyable>("DlgMakePattern", py::init<wxWindow*, std::string, sPoint>())
        .add_property("o", &windowAddress<DlgMakePatternWrap>)
        .def("SetWidget", &setWidget)
        .def("GetStomImage", &DlgMakePatternWrap::GetStomImage, internal())
        .def("GetPattern", &dialogPattern);

    py::class_<ExtractorWidget, boost::noncopyable>("unused_ExtractorWidget", py::no_init);
    // The widget refers to its dialog and its algorithm: both live as long as
    // it does.
    py::class_<ExtractorWidgetWrap, py::bases<ExtractorWidget>, boost::noncopyable>(
        "ExtractorWidget", py::init<DlgMakePatternWrap*, ZoomedWidgetAlgorithm&>()
                               [py::with_custodian_and_ward<1, 2, py::with_custodian_and_ward<1, 3>>()])
        .add_property("o", &windowAddress<ExtractorWidgetWrap>);

    py::class_<StomImageWidgetWrap, boost::noncopyable>(
        "StomImageWidget", py::init<wxWindow*, StomImageAlgorithm&, StomImagePainter&>()
                               [py::with_custodian_and_ward<1, 3, py::with_custodian_and_ward<1, 4>>()]);
    py::class_<StomImageAlgorithm, boost::noncopyable>("StomImageAlgorithm", py::no_init);
    py::class_<DefaultStomImageAlgorithm, py::bases<StomImageAlgorithm>, boost::noncopyable>(
        "DefaultStomImageAlgorithm", py::no_init);
    py::class_<StomImagePainter, boost::noncopyable>("StomImagePainter", py::no_init);
    py::class_<DefaultStomImagePainter, py::bases<StomImagePainter>>("DefaultStomImagePainter");

    py::class_<ZoomedWidgetAlgorithm, boost::noncopyable>("ZoomedWidgetAlgorithm", py::no_init)
        .def("setInitialImage", &setInitialImageFromFile)
        .def("OnLDown", &ZoomedWidgetAlgorithm::OnLDown)
        .def("OnMove", &ZoomedWidgetAlgorithm::OnMove)
        .def("OnLUp", &ZoomedWidgetAlgorithm::OnLUp)
        .def("Reload", &ZoomedWidgetAlgorithm::Reload)
        .def("Undo", &ZoomedWidgetAlgorithm::Undo)
        .def("setCurrentAction", &ZoomedWidgetAlgorithm::setCurrentAction)
        .def("getCurrentAction", &ZoomedWidgetAlgorithm::getCurrentAction)
        .def("getStomImage", &ZoomedWidgetAlgorithm::getStomImage, internal())
        .def("getImage", &ZoomedWidgetAlgorithm::getImage, internal())
        .def("getActions", &ZoomedWidgetAlgorithm::getActions)
        .def("Draw", &ZoomedWidgetAlgorithm::Draw)
        .def("getPatternMeta", &ZoomedWidgetAlgorithm::getPatternMeta);
}
