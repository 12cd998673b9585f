/*
 * Every overlay drawer gets this painter for one paint. Each call looks up a pen or brush for its
 * palette colour in one of two maps filled by the constructor, then draws either through the
 * widget or, without one, through Sketchwork using the drawn and zoom rectangles copied at
 * construction. Calls that bypass the widget see only those copies, so a zoom change after the
 * painter is built does not reach them.
 */
#include "wxZoomedPainter.h"

#include <cmath>

#include <wx/dc.h>

#include "Sketchwork.h"
#include "wxZoomedPicWidget.h"

wxZoomedPainter::wxZoomedPainter(wxZoomedPicWidget* widget, wxDC& dc, const sRect& drawnRect,
                                 const sRect& zoomRect)
    : Widget(widget), DC(dc), DrawnRect(drawnRect), ZoomRect(zoomRect)
{
    createPens();
    createBrushs();
}

void wxZoomedPainter::createPens()
{
    Pens[White] = *wxWHITE_PEN;
    Pens[Black] = *wxBLACK_PEN;
    Pens[Red] = *wxRED_PEN;
    Pens[Green] = *wxGREEN_PEN;
    Pens[Blue] = wxPen(wxColour(0, 0, 255), 1, wxPENSTYLE_SOLID);
    Pens[Cyan] = *wxCYAN_PEN;
    // Grey is RGB 100,100,100 and blue is built explicitly; both are solid one-pixel pens, like
    // the stock ones.
    Pens[Grey] = wxPen(wxColour(100, 100, 100), 1, wxPENSTYLE_SOLID);
}

void wxZoomedPainter::createBrushs()
{
    Brushes[White] = *wxWHITE_BRUSH;
    Brushes[Black] = *wxBLACK_BRUSH;
    Brushes[Red] = *wxRED_BRUSH;
    Brushes[Green] = *wxGREEN_BRUSH;
    Brushes[Blue] = wxBrush(wxColour(0, 0, 255), wxBRUSHSTYLE_SOLID);
    Brushes[Cyan] = *wxCYAN_BRUSH;
    Brushes[Grey] = wxBrush(wxColour(100, 100, 100), wxBRUSHSTYLE_SOLID);
}

// Colours outside the palette draw nothing.

void wxZoomedPainter::DrawRect(const sRect& r, Color c)
{
    auto pen = Pens.find(c);
    if (pen == Pens.end())
        return;
    // With a widget, the rectangle is mapped with the widget's current drawn and zoom rectangles,
    // not the copies held by this painter.
    if (Widget)
        Widget->DrawRect(DC, r, pen->second);
    else
        Sketchwork::DrawZoomedRectangle(r, DC, DrawnRect, ZoomRect, pen->second);
}

void wxZoomedPainter::DrawLine(const sRect& r, Color c)
{
    auto pen = Pens.find(c);
    if (pen == Pens.end())
        return;
    if (Widget)
        Widget->DrawLine(DC, r, pen->second);
    else
        Sketchwork::DrawZoomedLineVector({r.tl, r.br}, DC, DrawnRect, ZoomRect, pen->second, 1);
}

// Unlike DrawRect and DrawLine, this never goes through the widget, so it always uses the
// rectangles copied at construction.
void wxZoomedPainter::DrawPointVector(const std::vector<sPoint>& points, const sPoint& size, Color c)
{
    auto brush = Brushes.find(c);
    if (brush != Brushes.end())
        Sketchwork::DrawZoomedPointVector(points, DC, DrawnRect, ZoomRect, size, brush->second);
}

void wxZoomedPainter::DrawLineVector(const std::vector<sPoint>& points, Color c)
{
    auto pen = Pens.find(c);
    if (pen != Pens.end())
        Sketchwork::DrawZoomedLineVector(points, DC, DrawnRect, ZoomRect, pen->second, 1);
}

// Linear map from the zoom rectangle onto the drawn rectangle. For example, with drawn
// (10,20)-(210,120), zoom (0,0)-(0.5,0.5) and p=(0.25,0.25), x = 10+200*0.25/0.5 = 110 and y =
// 20+100*0.25/0.5 = 70; trunc then drops any fraction toward zero.
sPoint wxZoomedPainter::Map(const sPoint& p) const
{
    const sPoint d = DrawnRect.br - DrawnRect.tl, z = ZoomRect.br - ZoomRect.tl;
    return sPoint(std::trunc(DrawnRect.tl.x + d.x * (p.x - ZoomRect.tl.x) / z.x),
                  std::trunc(DrawnRect.tl.y + d.y * (p.y - ZoomRect.tl.y) / z.y));
}
