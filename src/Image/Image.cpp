#include "Image.h"

#include "cvconvert.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

cImage::cImage() = default;
cImage::cImage(const cImage& other) = default;
cImage::cImage(const cPixelCore& other) : cPixelCore(other) {}
cImage::cImage(const std::string& file) : cPixelCore(file) {}
cImage::cImage(const cPixelCore& src, const sRect& area) : cPixelCore(src, area) {}
cImage::cImage(const sPoint& size) : cPixelCore(size) {}
cImage::cImage(const RgbImage& rgb) : cPixelCore(rgb) {}
cImage& cImage::operator=(const cImage& other) = default;
cImage::~cImage() = default;

namespace {

struct Tap {
    int index;
    float weight;
};

// For every target position along one axis, the source pixels it is made of
// and their weights. Source span [a0, a1) in image pixels, n target pixels.
std::vector<std::vector<Tap>> axisTaps(double a0, double a1, long n, long first, long last,
                                       int size, bool smooth)
{
    std::vector<std::vector<Tap>> taps;
    taps.reserve(size_t(last - first));
    const double step = (a1 - a0) / double(n);
    auto clampIndex = [size](long i) { return int(std::min<long>(std::max<long>(i, 0), size - 1)); };
    for (long i = first; i < last; ++i) {
        std::vector<Tap> t;
        if (step > 1.0) {
            // Shrinking: the mean of the pixels the target pixel covers.
            const long lo = long(std::floor(a0 + double(i) * step));
            const long hi = std::max(lo + 1, long(std::ceil(a0 + double(i + 1) * step)));
            const float w = 1.0f / float(hi - lo);
            for (long s = lo; s < hi; ++s)
                t.push_back({clampIndex(s), w});
        } else if (smooth) {
            const double s = a0 + (double(i) + 0.5) * step - 0.5;
            const double f = std::floor(s);
            const float frac = float(s - f);
            t.push_back({clampIndex(long(f)), 1.0f - frac});
            t.push_back({clampIndex(long(f) + 1), frac});
        } else {
            t.push_back({clampIndex(long(std::floor(a0 + (double(i) + 0.5) * step))), 1.0f});
        }
        taps.push_back(std::move(t));
    }
    return taps;
}

}  // namespace

void cImage::Draw(wxDC& dc, const sRect& target, bool smooth) const
{
    DrawArea(dc, target, sRect(sPoint(0, 0), sPoint(1, 1)), smooth);
}

void cImage::DrawArea(wxDC& dc, const sRect& target, const sRect& area, bool smooth) const
{
    const int iw = int(RgbPlane.width()), ih = int(RgbPlane.height());
    if (iw <= 0 || ih <= 0)
        return;
    sRect t = target, a = area;
    ReorderRect(t);
    ReorderRect(a);
    const long tx0 = std::lround(t.tl.x), ty0 = std::lround(t.tl.y);
    const long tw = std::lround(t.br.x) - tx0, th = std::lround(t.br.y) - ty0;
    const double ax0 = double(a.tl.x) * iw, ax1 = double(a.br.x) * iw;
    const double ay0 = double(a.tl.y) * ih, ay1 = double(a.br.y) * ih;
    if (tw <= 0 || th <= 0 || ax1 <= ax0 || ay1 <= ay0)
        return;

    // Only the part of the target the device shows is rendered.
    int dw = 0, dh = 0;
    dc.GetSize(&dw, &dh);
    const long vx0 = std::max(tx0, long(dc.DeviceToLogicalX(0)));
    const long vy0 = std::max(ty0, long(dc.DeviceToLogicalY(0)));
    const long vx1 = std::min(tx0 + tw, long(dc.DeviceToLogicalX(dw)));
    const long vy1 = std::min(ty0 + th, long(dc.DeviceToLogicalY(dh)));
    if (vx1 <= vx0 || vy1 <= vy0)
        return;

    const int ow = int(vx1 - vx0), oh = int(vy1 - vy0);
    const bool alphaValid = AlphaPlane.width() == iw && AlphaPlane.height() == ih;
    const double sx = (ax1 - ax0) / double(tw), sy = (ay1 - ay0) / double(th);
    const bool inside = ax0 >= 0 && ay0 >= 0 && ax1 <= iw && ay1 <= ih;

    wxImage out(ow, oh, false);
    unsigned char* rgb = out.GetData();
    std::vector<unsigned char> alpha(size_t(ow) * size_t(oh), 255);
    bool translucent = false;

    if (inside && sx >= 1.0 && sy >= 1.0) {
        // Shrinking: area averaging of the covered block. Its edges are
        // rounded outwards by less than one source pixel, which is less than
        // one target pixel here.
        const int bx0 = int(std::floor(ax0)), by0 = int(std::floor(ay0));
        const int bx1 = std::min(iw, int(std::ceil(ax1))), by1 = std::min(ih, int(std::ceil(ay1)));
        const cv::Rect block(bx0, by0, bx1 - bx0, by1 - by0);
        const cv::Rect visible(int(vx0 - tx0), int(vy0 - ty0), ow, oh);
        cv::Mat src, scaled;
        cImageToCV(*this, src);
        cv::resize(src(block), scaled, cv::Size(int(tw), int(th)), 0, 0, cv::INTER_AREA);
        const cv::Mat part = scaled(visible);
        for (int y = 0; y < oh; ++y)
            std::copy_n(part.ptr<unsigned char>(y), size_t(ow) * 3, rgb + size_t(y) * size_t(ow) * 3);
        if (alphaValid) {
            cv::Mat a, aScaled;
            BImageToCV(AlphaPlane, a);
            double lowest = 255;
            cv::minMaxLoc(a(block), &lowest);
            if (lowest < 255) {
                cv::resize(a(block), aScaled, cv::Size(int(tw), int(th)), 0, 0, cv::INTER_AREA);
                const cv::Mat aPart = aScaled(visible);
                for (int y = 0; y < oh; ++y)
                    std::copy_n(aPart.ptr<unsigned char>(y), size_t(ow), alpha.data() + size_t(y) * size_t(ow));
                translucent = true;
            }
        }
    } else if (!smooth && sx <= 1.0 && sy <= 1.0) {
        // Enlarging, sharp: every target pixel takes the source pixel under
        // its centre.
        std::vector<int> xi(static_cast<size_t>(ow)), yi(static_cast<size_t>(oh));
        for (int x = 0; x < ow; ++x)
            xi[size_t(x)] = std::clamp(int(std::floor(ax0 + (double(vx0 - tx0 + x) + 0.5) * sx)), 0, iw - 1);
        for (int y = 0; y < oh; ++y)
            yi[size_t(y)] = std::clamp(int(std::floor(ay0 + (double(vy0 - ty0 + y) + 0.5) * sy)), 0, ih - 1);
        for (int y = 0; y < oh; ++y) {
            const auto* row = &RgbPlane(0, yi[size_t(y)]);
            const unsigned char* arow = alphaValid ? &AlphaPlane(0, yi[size_t(y)]) : nullptr;
            unsigned char* d = rgb + size_t(y) * size_t(ow) * 3;
            unsigned char* da = alpha.data() + size_t(y) * size_t(ow);
            for (int x = 0; x < ow; ++x, d += 3) {
                const auto& px = row[xi[size_t(x)]];
                d[0] = px.red();
                d[1] = px.green();
                d[2] = px.blue();
                if (arow) {
                    da[x] = arow[xi[size_t(x)]];
                    translucent = translucent || da[x] != 255;
                }
            }
        }
    } else {
        const auto xs = axisTaps(ax0, ax1, tw, vx0 - tx0, vx1 - tx0, iw, smooth);
        const auto ys = axisTaps(ay0, ay1, th, vy0 - ty0, vy1 - ty0, ih, smooth);
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                float r = 0, g = 0, b = 0, al = 0;
                for (const Tap& ty : ys[size_t(y)]) {
                    for (const Tap& tx : xs[size_t(x)]) {
                        const float w = tx.weight * ty.weight;
                        const auto& px = RgbPlane(tx.index, ty.index);
                        r += w * float(px.red());
                        g += w * float(px.green());
                        b += w * float(px.blue());
                        al += w * float(alphaValid ? AlphaPlane(tx.index, ty.index) : 255);
                    }
                }
                const size_t i = size_t(y) * size_t(ow) + size_t(x);
                auto toByte = [](float v) { return (unsigned char)std::min(255.0f, std::max(0.0f, v + 0.5f)); };
                rgb[3 * i] = toByte(r);
                rgb[3 * i + 1] = toByte(g);
                rgb[3 * i + 2] = toByte(b);
                alpha[i] = toByte(al);
                translucent = translucent || alpha[i] != 255;
            }
        }
    }
    if (translucent) {
        out.SetAlpha();
        std::copy(alpha.begin(), alpha.end(), out.GetAlpha());
    }
    dc.DrawBitmap(wxBitmap(out), wxCoord(vx0), wxCoord(vy0), true);
}

namespace {

// Shows its own copy of the image, fitted into the client area with the
// aspect kept.
class ImageFrame : public wxFrame {
public:
    ImageFrame(const cImage& image, const wxString& title)
        : wxFrame(nullptr, wxID_ANY, title), Image(image)
    {
        Panel = new wxPanel(this);
        Panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        Panel->Bind(wxEVT_PAINT, &ImageFrame::OnPaint, this);
        Panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Panel->Refresh();
            e.Skip();
        });
        const sPoint size = Image.GetSize();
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
