/*
 * Paints either the borrowed pattern through wxPatternDrawer or the borrowed picture through a
 * StomImagePainter, into a target rectangle derived from the plugin's pattern size and the
 * window's own size. SetData converts a picture that is not a cImage once and keeps the copy, so
 * paints reuse it; DrawPattern and DrawImage only pick the mode. Mouse events are shifted into the
 * parent's coordinates and passed up.
 */
#include "PatWidget.h"

#include <exception>

#include <wx/dcclient.h>

#include "CompViewLogic.h"
#include "Globals.h"
#include "Image.h"
#include "PatPlugin.h"
#include "StomImagePainter.h"
#include "wxPatternDrawer.h"

cPatWidget::cPatWidget(wxWindow* parent, int id, const wxSize& size, std::shared_ptr<StomImagePainter> painter)
    : wxWindow(parent, id, wxDefaultPosition, size, wxTAB_TRAVERSAL, wxPanelNameStr), Painter(std::move(painter))
{
    Bind(wxEVT_PAINT, &cPatWidget::OnPaint, this);
    // Every mouse event type is bound, so none stops at this window.
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
          wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION,
          wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &cPatWidget::OnMouse, this);
}

cPatWidget::~cPatWidget() = default;

void cPatWidget::SetData(const cStomachPattern* pattern, const cPixelCore* image)
{
    Pattern = pattern;
    Image = image;
    // An image that cannot draw itself is made drawable once, not at every
    // paint.
    Drawable = dynamic_cast<const cImage*>(image);
    // Drops any copy made for the previous picture before deciding on the new one.
    Converted.reset();
    if (image && !Drawable) {
        Converted = std::make_unique<cImage>(*image);
        Drawable = Converted.get();
    }
}

void cPatWidget::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Paint(dc);
}

void cPatWidget::Paint(wxDC& dc)
{
    // Without the plugin there is no pattern size, so nothing is drawn.
    if (!g_PatPlugin)
        return;
    const sPoint size = g_PatPlugin->GetPatSize();
    const wxSize window = GetSize();
    const sRect target = PatternTarget(int(size.x), int(size.y), window.x, window.y);
    try {
        if (!ImageMode) {
            if (Pattern) {
                wxPatternDrawer drawer;
                drawer.drawFullPattern(*Pattern, dc, target);
            }
        } else if (Drawable) {
            // Made once and kept for later paints.
            if (!Painter)
                Painter = std::make_shared<DefaultStomImagePainter>();
            Painter->paint(dc, *Drawable, target);
        }
    } catch (const std::exception& e) {
        // An error must not leave a paint handler; the next paint tries again.
        LogMessage(e.what(), "Debug");
    }
}

void cPatWidget::OnMouse(wxMouseEvent& event)
{
    const wxPoint at = GetPosition();
    event.m_x += at.x;
    event.m_y += at.y;
    // Mouse events do not propagate by default; this lets the event go one level up, to the
    // parent.
    event.ResumePropagation(1);
    event.Skip();
}
