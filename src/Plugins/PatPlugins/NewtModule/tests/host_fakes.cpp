/*
 * Implements the test host: a compare view and main frame that record what the plugin asks of
 * them, a loader that opens the plugin's shared library by path with dlopen and makes plugin
 * objects through its exported factory, and a modal-dialog hook that feeds scripted steps to
 * dialogs. The mouse and button helpers build wx events by hand and hand them straight to a
 * window's event handler, so they need no real input or event loop. Dialog steps only run for
 * dialogs shown while a DialogDriver exists, because its constructor registers the hook and its
 * destructor removes it.
 */
#include "host_fakes.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>

#include "exceptions.h"
#include "wxZoomedPicWidget.h"

FakeCompView::FakeCompView(wxWindow* parent, std::string name) : ICompView(parent, wxID_ANY), Name(std::move(name)) {}

// Only whether the bitmap is valid is kept, not the bitmap itself. Success is reported every time,
// so the plugin's command setup always continues.
bool FakeCompView::AddCommand(int id, const std::string& label, const std::string& help, const wxBitmap& bitmap)
{
    Commands.push_back({id, label, help, bitmap.IsOk()});
    return true;
}

// The id is recorded even if it was never added, and deletion always succeeds.
bool FakeCompView::DeleteCommand(int id)
{
    Deleted.push_back(id);
    return true;
}

FakeMainFrame::FakeMainFrame() : wxFrame(nullptr, wxID_ANY, "Test host") {}

// Lookup order: a Forced view is returned for any name. Otherwise the first view in Views with
// that name is returned. An unknown name throws only when ThrowForUnknown is set, and gives
// nullptr otherwise.
cView* FakeMainFrame::GetView(const std::string& name) const
{
    if (Forced)
        return Forced;
    for (cView* view : Views)
        if (view->GetName() == name)
            return view;
    if (ThrowForUnknown)
        throw std::runtime_error("View " + name + " does not exist!");
    return nullptr;
}

// static_cast does no check, so the running wx application object must really be a FakeApp.
FakeApp& TheFakeApp()
{
    return *static_cast<FakeApp*>(wxTheApp);
}

// RTLD_NOW resolves every symbol while loading, so an unresolved one fails here with dlerror's
// text rather than at its first call. RTLD_LOCAL keeps the library's symbols out of the global
// namespace.
PluginLibrary::PluginLibrary(const std::string& fileName)
{
    const std::string path = std::string(BP_BIN_DIR) + "/" + fileName;
    Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
}

PluginLibrary::~PluginLibrary()
{
    if (Handle)
        dlclose(Handle);
}

void* PluginLibrary::Symbol(const char* name) const
{
    return dlsym(Handle, name);
}

// The deleter calls Shutdown rather than delete, and skips a null pointer if the factory returned
// one.
std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> PluginLibrary::NewPlugin() const
{
    auto factory = reinterpret_cast<cPatPlugin* (*)()>(Symbol("GetPatPlugin"));
    if (!factory)
        throw std::runtime_error("GetPatPlugin not exported");
    return std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)>(factory(), [](cPatPlugin* p) {
        if (p)
            p->Shutdown();
    });
}

const PluginLibrary& Library()
{
    // The heap object is never deleted, so dlclose never runs during the program.
    static PluginLibrary* library = new PluginLibrary();  // never unloaded during the run
    return *library;
}

DialogDriver::DialogDriver()
{
    Register();
}

DialogDriver::~DialogDriver()
{
    Unregister();
}

// For a message box, its text is recorded and the next BoxAnswers entry is returned, which wx uses
// as the box's result without showing it. Any other dialog gets wxID_NONE so it shows normally,
// and its step is queued with CallAfter so it runs once the dialog's modal loop handles events.
int DialogDriver::Enter(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        MessageBoxes.push_back(std::string(box->GetMessage().utf8_str()));
        return NextAnswer < BoxAnswers.size() ? BoxAnswers[NextAnswer++] : wxID_OK;
    }
    DialogTitles.push_back(std::string(dialog->GetTitle().utf8_str()));
    if (NextStep < Steps.size()) {
        Step step = Steps[NextStep++];
        // Runs inside the dialog's own modal loop. A step that stops early (a
        // failed ASSERT) would leave the dialog waiting for ever: end it.
        dialog->CallAfter([step, dialog]() {
            step(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << "dialog " << dialog->GetTitle() << " still open after its step";
                dialog->EndModal(wxID_CANCEL);
            }
        });
    } else {
        // With no step left, the test fails and the dialog is cancelled, so ShowModal still
        // returns.
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        dialog->CallAfter([dialog]() { dialog->EndModal(wxID_CANCEL); });
    }
    return wxID_NONE;
}

// m_leftDown and m_rightDown are set directly so that handlers reading button state during motion
// see a drag. ProcessEvent dispatches synchronously.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& pos, bool leftDown, bool rightDown, bool shift,
               bool ctrl)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(pos);
    event.m_leftDown = leftDown;
    event.m_rightDown = rightDown;
    event.SetShiftDown(shift);
    event.SetControlDown(ctrl);
    window->GetEventHandler()->ProcessEvent(event);
}

// The sequence is hover, press, two moves with the button held, then release. For example, from
// (10,20) to (30,60) the middle move goes to (20,40).
void LeftDrag(wxWindow* window, const wxPoint& from, const wxPoint& to)
{
    SendMouse(window, wxEVT_MOTION, from, false);
    SendMouse(window, wxEVT_LEFT_DOWN, from, true);
    SendMouse(window, wxEVT_MOTION, (from + to) / 2, true);
    SendMouse(window, wxEVT_MOTION, to, true);
    SendMouse(window, wxEVT_LEFT_UP, to, false);
}

void RightClick(wxWindow* window, const wxPoint& at)
{
    SendMouse(window, wxEVT_MOTION, at, false);
    SendMouse(window, wxEVT_RIGHT_DOWN, at, false, true);
    SendMouse(window, wxEVT_RIGHT_UP, at, false, false);
}

// ASSERT_NE returns only from this helper, and the caller carries on. The button event is
// processed on the button's own handler, so it propagates to the dialog as a real click would.
void ClickButton(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Only direct children are searched.
std::vector<wxWindow*> PictureWidgets(wxWindow* dialog)
{
    std::vector<wxWindow*> widgets;
    for (wxWindow* child : dialog->GetChildren())
        if (dynamic_cast<wxZoomedPicWidget*>(child))
            widgets.push_back(child);
    return widgets;
}

// The first picture widget is taken as the extractor. RelToClicked turns the box corners, given
// relative to the photograph, into widget coordinates for the drag.
DialogDriver::Step CutAnimalAndAccept(sRect box)
{
    return [box](wxDialog* dialog) {
        std::vector<wxWindow*> widgets = PictureWidgets(dialog);
        ASSERT_EQ(widgets.size(), 2u);
        auto* extractor = dynamic_cast<wxZoomedPicWidget*>(widgets[0]);
        const sPoint a = extractor->RelToClicked(box.tl), b = extractor->RelToClicked(box.br);
        LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
        ClickButton(dialog, wxID_OK);
    };
}

DialogDriver::Step CompareWholePattern()
{
    return [](wxDialog* dialog) { ClickButton(dialog, 6000); };
}
