#include "MouseControlledImageWidget.h"

#include <exception>

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "Image.h"
#include "MouseControlledImageAlgorithm.h"
#include "wxZoomedPainter.h"

void RefreshWindow(wxWindow* window)
{
    if (window)
        window->Refresh(true, nullptr);
}

MouseControlledImageWidget::MouseControlledImageWidget(wxWindow* parent, MouseControlledImageAlgorithm& algorithm)
    : wxZoomedPicWidget(parent, wxDefaultPosition, wxDefaultSize), MouseAlgorithm(algorithm), InitialParent(parent)
{
    createAlgorithm();
}

MouseControlledImageWidget::~MouseControlledImageWidget() = default;

void MouseControlledImageWidget::createAlgorithm()
{
    wxWindow* parent = InitialParent;
    ChangedConnection = MouseAlgorithm.changed.connect([parent] { RefreshWindow(parent); });
    RedrawConnection = MouseAlgorithm.redrawRequested.connect([this] { RefreshWindow(this); });
    ImageConnection = MouseAlgorithm.imageChanged.connect([this](const cImage& image) { SetPicture(image, true); });
}

void MouseControlledImageWidget::reportFailure(const char* handler, const std::exception& e, bool show)
{
    const wxString text = wxString::FromUTF8(e.what());
    // The handler's name is for whoever reads the debug output, not for the
    // user, who sees the text alone: in a box, or where a box cannot be shown
    // (from inside a paint) in the status bar.
    wxLogDebug("%s: %s", handler, text);
    if (show)
        wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
    else
        wxLogStatus("%s", text);
}

void MouseControlledImageWidget::OnLDown(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnLDown(event);
    try {
        MouseAlgorithm.OnLDown(Selection.tl, event.ShiftDown(), event.ControlDown());
    } catch (const std::exception& e) {
        reportFailure("OnLDown", e, true);
    }
}

void MouseControlledImageWidget::OnMove(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnMove(event);
    try {
        MouseAlgorithm.OnMove(Selection.br, event.LeftIsDown());
    } catch (const std::exception& e) {
        reportFailure("OnMove", e, true);
    }
}

void MouseControlledImageWidget::OnLUp(wxMouseEvent& event)
{
    // A release whose press happened elsewhere is none of the algorithm's
    // business.
    const bool pressedHere = LeftDown;
    wxZoomedPicWidget::OnLUp(event);
    if (!pressedHere)
        return;
    try {
        MouseAlgorithm.OnLUp(Selection.br, event.ShiftDown(), event.ControlDown());
    } catch (const std::exception& e) {
        reportFailure("OnLUp", e, true);
    }
}

void MouseControlledImageWidget::DoDraw(wxDC& dc)
{
    wxZoomedPicWidget::DoDraw(dc);
    if (!GetPicture())
        return;  // no drawn area to map the marks into
    wxZoomedPainter painter(this, dc, DrawnRect, ZoomRect);
    try {
        MouseAlgorithm.Draw(painter);
    } catch (const std::exception& e) {
        // A box from inside a paint would paint again: log only.
        reportFailure("Draw", e, false);
    }
}
