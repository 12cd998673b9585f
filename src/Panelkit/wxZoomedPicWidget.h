#pragma once
// A window that shows one picture fitted and centred, zooms into a part of it
// when the user drags a rectangle with the right button (a right click shows
// it whole again), and lays overlays over it in relative picture coordinates.
// The handlers are virtual: image widgets derive from this class and call the
// base handlers where they want the base behaviour.

#include <memory>
#include <string>
#include <vector>

#include <wx/window.h>

#include "DrawInterfaces.h"
#include "geometry.h"

class cImage;
class wxPen;

class wxZoomedPicWidget : public wxWindow {
public:
    wxZoomedPicWidget(wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~wxZoomedPicWidget() override;

    // With copy the widget keeps its own copy; otherwise the caller keeps the
    // picture alive while it is shown.
    void SetPicture(const cImage& picture, bool copy);
    // Loads an owned picture; the load error passes to the caller, and the
    // widget then shows none.
    void SetPicture(const std::string& file);
    void Free();
    const cImage* GetPicture() const { return Picture; }
    std::string GetFileName() const { return FileName; }

    void ResetZoom();
    void SetZoom(const sRect& zoom);
    void CanZoom(bool allowed) { ZoomAllowed = allowed; }
    bool CanZoom() const { return ZoomAllowed; }
    // Only with zooming off; takes effect at the next ResetZoom.
    void SetFixedDrawSize(const sPoint& size);
    sPoint GetDrawnSize() const { return DrawnRect.br - DrawnRect.tl; }
    sRect GetDrawnRect() const { return DrawnRect; }
    sRect GetZoomRect() const { return ZoomRect; }
    sRect GetSelection() const { return Selection; }

    // Widget pixels <-> relative picture coordinates; nothing is clamped.
    sPoint ClickedToRel(const sPoint& p) const;
    sPoint RelToClicked(const sPoint& p) const;

    void addExtraDrawer(std::shared_ptr<IwxExtraDrawer> drawer);
    // Relative geometry through the current zoom.
    void DrawLine(wxDC& dc, const sRect& r, const wxPen& pen);
    void DrawRect(wxDC& dc, const sRect& r, const wxPen& pen);

    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnLDown(wxMouseEvent& event);
    virtual void OnLUp(wxMouseEvent& event);
    virtual void OnMove(wxMouseEvent& event);
    virtual void OnRDown(wxMouseEvent& event);
    virtual void OnRUp(wxMouseEvent& event);
    virtual void OnResize(wxSizeEvent& event);
    // Erases nothing: the paint covers the whole area.
    virtual void OnEraseBackground(wxEraseEvent& event);
    virtual void DoDraw(wxDC& dc);

protected:
    sPoint ClickPos;
    sPoint CurrentPos;
    sRect Selection;
    bool LeftDown = false;
    bool RightDown = false;
    bool ZoomAllowed = true;
    bool RightDragging = false;
    sRect DrawnRect;
    sRect ZoomRect;
    sPoint FixedDrawSize;
    bool HasFixedDrawSize = false;
    cImage* Picture = nullptr;
    std::string FileName;
    bool OwnsPicture = false;
    std::vector<std::shared_ptr<IwxExtraDrawer>> ExtraDrawers;

private:
    wxDECLARE_EVENT_TABLE();
};
