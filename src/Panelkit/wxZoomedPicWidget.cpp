/*
 * Implements the zoomable picture window. A drawn rectangle in widget pixels and a zoom rectangle
 * in relative picture coordinates, where (0,0)-(1,1) is the whole picture, form one linear mapping
 * shared by painting, overlay drawing and mouse conversion. ResetZoom and SetZoom recompute both
 * rectangles from the window size. Mouse handlers build Selection in relative coordinates, and
 * releasing the right button either zooms to it or resets. OwnsPicture records whether Free may
 * delete the picture, which is true only for loaded or copied ones.
 */
#include "wxZoomedPicWidget.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include "Image.h"
#include "Sketchwork.h"
#include "wxZoomedPainter.h"

wxBEGIN_EVENT_TABLE(wxZoomedPicWidget, wxWindow)
    EVT_PAINT(wxZoomedPicWidget::OnPaint)
    EVT_LEFT_DOWN(wxZoomedPicWidget::OnLDown)
    EVT_LEFT_UP(wxZoomedPicWidget::OnLUp)
    EVT_RIGHT_DOWN(wxZoomedPicWidget::OnRDown)
    EVT_RIGHT_UP(wxZoomedPicWidget::OnRUp)
    EVT_MOTION(wxZoomedPicWidget::OnMove)
    EVT_SIZE(wxZoomedPicWidget::OnResize)
wxEND_EVENT_TABLE()

namespace {

sPoint WindowSize(const wxWindow& w)
{
    const wxSize s = w.GetSize();
    return sPoint(float(s.GetWidth()), float(s.GetHeight()));
}

// The picture (or its visible part) scaled by one factor to fit into box; an
// extent of zero in either direction fits as nothing.
sPoint FitInto(const sPoint& v, const sPoint& box)
{
    // The negated tests also reject NaN extents. A zoom of width 0, or a window that is not yet
    // laid out, gives (0,0).
    if (!(v.x > 0 && v.y > 0) || !(box.x > 0 && box.y > 0))
        return sPoint(0, 0);
    return FitVectorIntoRect(v, box);
}

}  // namespace

wxZoomedPicWidget::wxZoomedPicWidget(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, wxID_ANY, pos, size, 0, wxPanelNameStr)
{
    // With the paint background style the toolkit does not erase the window; OnPaint clears it
    // itself through the buffered DC.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxZoomedPicWidget::~wxZoomedPicWidget()
{
    Free();
}

void wxZoomedPicWidget::SetPicture(const cImage& picture, bool copy)
{
    // The picture passed may be the one shown: copy it before letting it go,
    // and never delete what the widget is asked to keep showing.
    if (copy) {
        auto own = std::make_unique<cImage>(picture);
        Free();
        Picture = own.release();
        OwnsPicture = true;
    } else if (&picture != Picture) {
        Free();
        Picture = const_cast<cImage*>(&picture);
        OwnsPicture = false;
    }
    // The zoom is reset in every case, including when the same non-copied picture is passed again
    // and nothing else changes.
    ResetZoom();
}

void wxZoomedPicWidget::SetPicture(const std::string& file)
{
    Free();
    // The name is cleared before loading. If the cImage constructor throws, the widget then holds
    // neither a picture nor the previous name.
    FileName.clear();
    Picture = new cImage(file);
    OwnsPicture = true;
    FileName = file;
    ResetZoom();
}

void wxZoomedPicWidget::Free()
{
    if (OwnsPicture)
        delete Picture;
    Picture = nullptr;
    OwnsPicture = false;
}

void wxZoomedPicWidget::ResetZoom()
{
    if (!Picture)
        return;
    // Shows the whole picture fitted and centred. For example, a 400x200 picture in a 300x300
    // window fits by one factor to 300x150, at offset (0,75).
    ZoomRect = sRect(sPoint(0, 0), sPoint(1, 1));
    const sPoint s = WindowSize(*this);
    const sPoint f = FitInto(Picture->GetSize(), s);
    const sPoint drawn = HasFixedDrawSize ? FixedDrawSize : f;
    // The offset always centres the fitted size, even when a fixed draw size is used, so a fixed
    // extent starts where the fitted picture would.
    const sPoint offset((s.x - f.x) * 0.5f, (s.y - f.y) * 0.5f);
    DrawnRect = sRect(offset, offset + drawn);
}

void wxZoomedPicWidget::SetZoom(const sRect& zoom)
{
    if (!Picture)
        return;
    sRect z = zoom;
    ReorderRect(z);
    // A zoom without width or height (a purely horizontal or vertical drag)
    // has nothing to show and would make the mapping divide by zero: keep
    // the current view.
    if (!(z.br.x > z.tl.x) || !(z.br.y > z.tl.y))
        return;
    ZoomRect = z;
    const sPoint pic = Picture->GetSize();
    // The visible part's extent in picture pixels sets the aspect ratio. For example, a 1000x500
    // picture zoomed to (0,0)-(0.5,0.5) fits a 500x250 region into the window.
    const sPoint v(pic.x * (z.br.x - z.tl.x), pic.y * (z.br.y - z.tl.y));
    const sPoint s = WindowSize(*this);
    const sPoint f = FitInto(v, s);
    const sPoint offset((s.x - f.x) * 0.5f, (s.y - f.y) * 0.5f);
    DrawnRect = sRect(offset, offset + f);
}

void wxZoomedPicWidget::SetFixedDrawSize(const sPoint& size)
{
    // A fixed draw size and zooming exclude each other: CanZoom(false) must come first.
    if (ZoomAllowed)
        throw std::runtime_error("Cannot set fixed draw size when zooming is allowed!");
    FixedDrawSize = size;
    HasFixedDrawSize = true;
}

sPoint wxZoomedPicWidget::ClickedToRel(const sPoint& p) const
{
    // Inverse of RelToClicked. For example, with drawn (0,75)-(300,225) and the whole zoom, pixel
    // (150,150) gives ((150-0)/300, (150-75)/150) = (0.5,0.5).
    const sPoint d = DrawnRect.br - DrawnRect.tl, z = ZoomRect.br - ZoomRect.tl;
    // Before anything is drawn there is no extent to divide by.
    return sPoint(d.x != 0 ? ZoomRect.tl.x + (p.x - DrawnRect.tl.x) / d.x * z.x : ZoomRect.tl.x,
                  d.y != 0 ? ZoomRect.tl.y + (p.y - DrawnRect.tl.y) / d.y * z.y : ZoomRect.tl.y);
}

sPoint wxZoomedPicWidget::RelToClicked(const sPoint& p) const
{
    const sPoint d = DrawnRect.br - DrawnRect.tl, z = ZoomRect.br - ZoomRect.tl;
    return sPoint(z.x != 0 ? DrawnRect.tl.x + (p.x - ZoomRect.tl.x) * d.x / z.x : DrawnRect.tl.x,
                  z.y != 0 ? DrawnRect.tl.y + (p.y - ZoomRect.tl.y) * d.y / z.y : DrawnRect.tl.y);
}

void wxZoomedPicWidget::addExtraDrawer(std::shared_ptr<IwxExtraDrawer> drawer)
{
    ExtraDrawers.push_back(std::move(drawer));
}

void wxZoomedPicWidget::DrawLine(wxDC& dc, const sRect& r, const wxPen& pen)
{
    Sketchwork::DrawZoomedLineVector({r.tl, r.br}, dc, DrawnRect, ZoomRect, pen, 1);
}

void wxZoomedPicWidget::DrawRect(wxDC& dc, const sRect& r, const wxPen& pen)
{
    Sketchwork::DrawZoomedRectangle(r, dc, DrawnRect, ZoomRect, pen);
}

void wxZoomedPicWidget::OnLDown(wxMouseEvent& event)
{
    event.Skip();
    // This takes the event's own state, so when OnRDown calls this with a right-button event,
    // LeftDown is stored as false.
    LeftDown = event.LeftDown();
    ClickPos = CurrentPos = sPoint(float(event.GetX()), float(event.GetY()));
    const sPoint r = ClickedToRel(ClickPos);
    // Selection starts as a single point at the press; OnMove and OnLUp then move only its br
    // corner.
    Selection = sRect(r, r);
}

void wxZoomedPicWidget::OnLUp(wxMouseEvent& event)
{
    CurrentPos = sPoint(float(event.GetX()), float(event.GetY()));
    Selection.br = ClickedToRel(CurrentPos);
    LeftDown = false;
}

void wxZoomedPicWidget::OnMove(wxMouseEvent& event)
{
    CurrentPos = sPoint(float(event.GetX()), float(event.GetY()));
    Selection.br = ClickedToRel(CurrentPos);
    // Only right drags repaint, so the rubber-band rectangle follows the mouse; left drags just
    // update Selection.
    if (event.RightIsDown())
        Refresh(false);
}

void wxZoomedPicWidget::OnRDown(wxMouseEvent& event)
{
    // The base handler is called by qualified name, so a derived override of OnLDown does not run
    // for right presses. OnRUp does the same with OnLUp.
    wxZoomedPicWidget::OnLDown(event);
    RightDragging = true;
    RightDown = event.RightIsDown();
}

void wxZoomedPicWidget::OnRUp(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnLUp(event);
    RightDragging = false;
    RightDown = event.RightIsDown();
    if (ZoomAllowed) {
        // Less than 5 pixels between press and release counts as a click and shows the whole
        // picture again; a longer drag zooms to Selection.
        if (PointPointDistance(ClickPos, CurrentPos) < 5.0f)
            ResetZoom();
        else
            SetZoom(Selection);
    }
    Refresh(true);
}

void wxZoomedPicWidget::OnResize(wxSizeEvent&)
{
    // The current zoom rectangle is kept and refitted to the new window size; SetZoom returns at
    // once while no picture is set.
    SetZoom(ZoomRect);
    Refresh(true);
}

void wxZoomedPicWidget::OnEraseBackground(wxEraseEvent&)
{
}

void wxZoomedPicWidget::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DoDraw(dc);
}

void wxZoomedPicWidget::DoDraw(wxDC& dc)
{
    if (!Picture)
        return;
    // The picture is drawn first, then the selection rectangle during a right drag, then the
    // overlays in the order they were added, so later drawers paint on top.
    Picture->DrawArea(dc, DrawnRect, ZoomRect, false);
    if (RightDragging && ZoomAllowed)
        DrawRect(dc, Selection, *wxBLACK_PEN);
    // The painter is given this widget, so its rectangles and lines follow the widget's mapping.
    wxZoomedPainter painter(this, dc, DrawnRect, ZoomRect);
    for (const auto& drawer : ExtraDrawers)
        drawer->Draw(painter);
}
