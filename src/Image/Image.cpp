// The drawing of the drawable image (library Image, with the toolkit); its
// data and constructors are in ImageCore.cpp, the scaling in image_algo.
#include "Image.h"

#include "image_algo.h"

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

// Renders the target's visible window from the image's RGB and optional alpha by way of
// image_algo, and hosts a private frame class that shows a copy of an image scaled to fit and
// centred.
void cImage::Draw(wxDC& dc, const sRect& target, bool smooth) const
{
    // The area (0,0)-(1,1) is the whole image in relative coordinates, so DrawArea does all the
    // work.
    DrawArea(dc, target, sRect(sPoint(0, 0), sPoint(1, 1)), smooth);
}

void cImage::DrawArea(wxDC& dc, const sRect& target, const sRect& area, bool smooth) const
{
    sRect t = target;
    ReorderRect(t);
    // Each corner is rounded on its own and the size is taken between the rounded corners, so
    // targets that share an edge meet without gap or overlap: tl.x 10.4 and br.x 30.6 give tx0 10
    // and tw 21.
    const long tx0 = std::lround(t.tl.x), ty0 = std::lround(t.tl.y);
    const long tw = std::lround(t.br.x) - tx0, th = std::lround(t.br.y) - ty0;
    // A target of zero or negative width or height draws nothing.
    if (tw <= 0 || th <= 0)
        return;

    // Only the part of the target the device shows is rendered.
    int dw = 0, dh = 0;
    dc.GetSize(&dw, &dh);
    // The clip window is the target intersected with the device in logical coordinates: a target
    // from -100000 to 100040 on a 40 pixel wide device gives vx0 0 and vx1 40.
    const long vx0 = std::max(tx0, long(dc.DeviceToLogicalX(0)));
    const long vy0 = std::max(ty0, long(dc.DeviceToLogicalY(0)));
    const long vx1 = std::min(tx0 + tw, long(dc.DeviceToLogicalX(dw)));
    const long vy1 = std::min(ty0 + th, long(dc.DeviceToLogicalY(dh)));
    const image_algo::sScaledArea scaled =
        image_algo::ScaleArea(*this, area, tw, th, vx0 - tx0, vy0 - ty0, vx1 - tx0, vy1 - ty0, smooth);
    // A target that lies wholly off the device leaves an empty window, and nothing is drawn.
    if (scaled.Width <= 0 || scaled.Height <= 0)
        return;

    wxImage out(scaled.Width, scaled.Height, false);
    // wxImage holds 3 bytes per pixel, row by row, so Rgb must hold Width * Height * 3 bytes.
    std::copy(scaled.Rgb.begin(), scaled.Rgb.end(), out.GetData());
    if (scaled.Translucent) {
        // The alpha plane is allocated only for translucent results; opaque ones are drawn as
        // plain RGB.
        out.SetAlpha();
        std::copy(scaled.Alpha.begin(), scaled.Alpha.end(), out.GetAlpha());
    }
    // The bitmap goes to the window's corner, not the target's, and with its mask used, so
    // transparent pixels leave the device's pixels in place.
    dc.DrawBitmap(wxBitmap(out), wxCoord(vx0), wxCoord(vy0), true);
}

namespace {

// Shows its own copy of the image, fitted into the client area with the
// aspect kept.
class ImageFrame : public wxFrame {
public:
    // The frame keeps its own copy of the image, so the caller's object may go away while the
    // window stays open.
    ImageFrame(const cImage& image, const wxString& title) : wxFrame(nullptr, wxID_ANY, title), Image(image)
    {
        Panel = new wxPanel(this);
        // wxAutoBufferedPaintDC needs the paint background style, and OnPaint clears the whole
        // panel itself.
        Panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        Panel->Bind(wxEVT_PAINT, &ImageFrame::OnPaint, this);
        // The fitted size and its centring depend on the client size, so every resize repaints
        // everything; Skip keeps the default size handling.
        Panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Panel->Refresh();
            e.Skip();
        });
        const sPoint size = Image.GetSize();
        // Images larger than 1024 x 768 open shrunk into that box with their aspect kept, and the
        // client area is at least 64 x 64.
        const sPoint shown = (size.x > 1024 || size.y > 768) ? FitVectorIntoRect(size, sPoint(1024, 768)) : size;
        SetClientSize(std::max(int(shown.x), 64), std::max(int(shown.y), 64));
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(Panel);
        dc.SetBackground(*wxLIGHT_GREY_BRUSH);
        dc.Clear();
        const wxSize client = Panel->GetClientSize();
        const sPoint size = Image.GetSize();
        if (size.x <= 0 || size.y <= 0 || client.x <= 0 || client.y <= 0)
            return;
        const sPoint fit = FitVectorIntoRect(size, sPoint(float(client.x), float(client.y)));
        // The fitted image is centred, and the grey margins fill the rest.
        const sPoint tl((float(client.x) - fit.x) / 2, (float(client.y) - fit.y) / 2);
        Image.Draw(dc, sRect(tl, tl + fit), true);
    }

    cImage Image;
    wxPanel* Panel;
};

}  // namespace

void cImage::ShowInWindow() const
{
    const wxString title = ImageName.empty() ? wxString("Image") : wxString::FromUTF8(ImageName.c_str());
    ImageFrame* frame = new ImageFrame(*this, title);  // owned by wx, destroyed when closed
    frame->Show();
}
