/*
 * Renders a pattern to an image with one pixel per pattern cell, kept in Image, and blits that
 * image, scaled, into a rectangle of a wxDC. The three-argument functions ask the pattern to draw
 * itself into this drawer and then blit whatever Image holds. A render that throws therefore
 * leaves the previous image, or none. Striking areas skip the image and go straight to Sketchwork
 * as outlines.
 */
#include "wxPatternDrawer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "Sketchwork.h"
#include "StomachPattern.h"

namespace {

int Trunc(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f));
}

}  // namespace

wxPatternDrawer::wxPatternDrawer() = default;
wxPatternDrawer::~wxPatternDrawer() = default;

void wxPatternDrawer::drawFullPattern(const cStomachPattern&)
{
    throw std::runtime_error("Not implemented");
}

void wxPatternDrawer::drawFullPattern(const cContinousPattern& pattern)
{
    const int w = Trunc(pattern.GetSize().x), h = Trunc(pattern.GetSize().y);
    // At least 1 x 1 so that the image is valid for an empty pattern; true clears it to black.
    wxImage image(std::max(w, 1), std::max(h, 1), true);
    if (pattern.HasData()) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (pattern.DataAt(x, y) == 1)
                    image.SetRGB(x, y, 255, 0, 0);
    }
    setBitmap(image);
}

void wxPatternDrawer::drawCmpData(const cContinousPattern& pattern)
{
    const int w = Trunc(pattern.GetCmpSize().x), h = Trunc(pattern.GetCmpSize().y);
    wxImage image(std::max(w, 1), std::max(h, 1), true);
    if (pattern.GetCmpData()) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                image.SetRGB(x, y, pattern.CmpDataAt(x, y), 0, 0);
    }
    setBitmap(image);
}

void wxPatternDrawer::setBitmap(const wxImage& image)
{
    Image = std::make_unique<wxImage>(image.Copy());
}

void wxPatternDrawer::blitToDC(wxDC& dc, const sRect& r) const
{
    // The scale is reset before any early return, so the coordinates below are device-sized
    // logical units and a leftover zoom scale cannot multiply the blit.
    dc.SetUserScale(1.0, 1.0);
    if (!Image || !Image->IsOk())
        return;
    const int x0 = Trunc(r.tl.x), y0 = Trunc(r.tl.y);
    const int w = Trunc(r.br.x - r.tl.x), h = Trunc(r.br.y - r.tl.y);
    if (w <= 0 || h <= 0)
        return;
    // Only the part of r that the DC shows is rendered: a deep zoom can make r
    // far larger than any bitmap we could allocate.
    const wxSize device = dc.GetSize();
    // Intersects r with the visible logical area, and long long keeps x0 + w from overflowing.
    // Example: x0 = -39950 and w = 80000 on a 100-pixel-wide DC give vx0 = 0 and vx1 = min(40050,
    // 100) = 100.
    const int vx0 = std::max(x0, dc.DeviceToLogicalX(0));
    const int vy0 = std::max(y0, dc.DeviceToLogicalY(0));
    const int vx1 = int(std::min<long long>(static_cast<long long>(x0) + w, dc.DeviceToLogicalX(device.x)));
    const int vy1 = int(std::min<long long>(static_cast<long long>(y0) + h, dc.DeviceToLogicalY(device.y)));
    if (vx0 >= vx1 || vy0 >= vy1)
        return;

    // A stretched blit on a cairo-backed DC smooths the pixels; picking the
    // nearest pattern pixel for each device pixel keeps them hard blocks.
    const long long bw = Image->GetWidth(), bh = Image->GetHeight();
    std::vector<int> column(vx1 - vx0);
    for (int x = vx0; x < vx1; ++x)
        column[x - vx0] = int((static_cast<long long>(x) - x0) * bw / w);
    // Left uncleared because the loops below write every pixel.
    wxImage part(vx1 - vx0, vy1 - vy0, false);
    const unsigned char* src = Image->GetData();
    unsigned char* dst = part.GetData();
    for (int y = vy0; y < vy1; ++y) {
        const long long row = (static_cast<long long>(y) - y0) * bh / h;
        // Rows of bw RGB triples, three bytes per pixel.
        const unsigned char* srcRow = src + row * bw * 3;
        for (int c : column) {
            const unsigned char* px = srcRow + static_cast<long long>(c) * 3;
            *dst++ = px[0];
            *dst++ = px[1];
            *dst++ = px[2];
        }
    }
    dc.DrawBitmap(wxBitmap(part), vx0, vy0, false);
}

void wxPatternDrawer::drawFullPattern(const cStomachPattern& pattern, wxDC& dc, const sRect& r)
{
    pattern.Draw(*this);
    blitToDC(dc, r);
}

void wxPatternDrawer::drawCmpData(const cContinousPattern& pattern, wxDC& dc, const sRect& r)
{
    pattern.DrawCmpData(*this);
    blitToDC(dc, r);
}

void wxPatternDrawer::drawStrikingAreas(const cContinousPattern& pattern, wxDC& dc, const sRect& r)
{
    const sPoint cmp = pattern.GetCmpSize();
    // Guards the divisions below.
    if (cmp.x == 0 || cmp.y == 0)
        return;
    const wxPen pen(wxColour("WHITE"), 1, wxPENSTYLE_SOLID);
    for (const sRect& area : pattern.GetStrikingAreas()) {
        // Dividing by the comparison size turns each area into fractions of r.
        const sRect rel(sPoint(area.tl.x / cmp.x, area.tl.y / cmp.y),
                        sPoint(area.br.x / cmp.x, area.br.y / cmp.y));
        const std::vector<sPoint> outline{rel.tl, sPoint(rel.br.x, rel.tl.y), rel.br,
                                          sPoint(rel.tl.x, rel.br.y), rel.tl};
        Sketchwork::DrawLineVector(outline, dc, r, pen, 1);
    }
}
