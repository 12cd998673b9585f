#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/image.h>

#include "Image.h"
#include "gui_test_support.h"
#include "test_support.h"
#include "wxContourDrawer.h"
#include "wxZoomedPainter.h"
#include "wxZoomedPicFrame.h"
#include "wxZoomedPicWidget.h"

using testsupport::ScratchDir;

namespace {

#define EXPECT_RECT(r, x0, y0, x1, y1)         \
    do {                                       \
        const sRect rr_ = (r);                 \
        EXPECT_FLOAT_EQ(rr_.tl.x, float(x0)); \
        EXPECT_FLOAT_EQ(rr_.tl.y, float(y0)); \
        EXPECT_FLOAT_EQ(rr_.br.x, float(x1)); \
        EXPECT_FLOAT_EQ(rr_.br.y, float(y1)); \
    } while (0)

// A frame holding one widget of a fixed size, destroyed with the test.
struct Host {
    explicit Host(wxSize size = wxSize(200, 200))
    {
        Frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(400, 400));
        Widget = new wxZoomedPicWidget(Frame, wxPoint(0, 0), size);
    }
    ~Host() { Frame->Destroy(); }
    wxFrame* Frame;
    wxZoomedPicWidget* Widget;
};

void Mouse(wxWindow* w, wxEventType type, int x, int y, bool rightHeld = false)
{
    wxMouseEvent ev(type);
    ev.m_x = x;
    ev.m_y = y;
    ev.m_rightDown = rightHeld;
    ev.m_leftDown = type == wxEVT_LEFT_DOWN;
    ev.SetEventObject(w);
    w->ProcessWindowEvent(ev);
}

void RightDrag(wxWindow* w, int x0, int y0, int x1, int y1)
{
    Mouse(w, wxEVT_RIGHT_DOWN, x0, y0, true);
    Mouse(w, wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2, true);
    Mouse(w, wxEVT_MOTION, x1, y1, true);
    Mouse(w, wxEVT_RIGHT_UP, x1, y1, false);
}

// Counts its calls and draws one red point mark at the picture's centre.
struct CentreMark : IwxExtraDrawer {
    int Calls = 0;
    void Draw(IZoomedPainter& painter) override
    {
        ++Calls;
        painter.DrawPointVector({{0.5f, 0.5f}}, sPoint(4, 4), IZoomedPainter::Red);
    }
};

wxImage Render(wxZoomedPicWidget& w, int width, int height)
{
    wxBitmap bmp(width, height, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        w.DoDraw(dc);
    }
    return bmp.ConvertToImage();
}

}  // namespace

TEST(ZoomedPicWidget, FitsAndCentresThePicture)
{
    Host h;
    cImage pic(sPoint(100, 400));
    h.Widget->SetPicture(pic, true);
    EXPECT_RECT(h.Widget->GetDrawnRect(), 75, 0, 125, 200);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 1, 1);

    // A fixed draw size keeps the offset of the fitted size.
    EXPECT_THROW(h.Widget->SetFixedDrawSize(sPoint(80, 320)), std::runtime_error);
    h.Widget->CanZoom(false);
    h.Widget->SetFixedDrawSize(sPoint(80, 320));
    EXPECT_RECT(h.Widget->GetDrawnRect(), 75, 0, 125, 200);  // not before the next reset
    h.Widget->ResetZoom();
    EXPECT_RECT(h.Widget->GetDrawnRect(), 75, 0, 155, 320);

    // A resize refits without the fixed size.
    h.Widget->SetSize(400, 200);
    wxSizeEvent size(wxSize(400, 200));
    h.Widget->ProcessWindowEvent(size);
    EXPECT_RECT(h.Widget->GetDrawnRect(), 175, 0, 225, 200);
}

TEST(ZoomedPicWidget, MapsBetweenWidgetPixelsAndPictureCoordinates)
{
    Host h;
    cImage pic(sPoint(100, 400));
    h.Widget->SetPicture(pic, false);
    const struct {
        sPoint widget, rel;
    } cases[] = {
        {{75, 0}, {0, 0}}, {{125, 200}, {1, 1}}, {{100, 50}, {0.5f, 0.25f}}, {{50, 100}, {-0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        const sPoint r = h.Widget->ClickedToRel(c.widget);
        EXPECT_FLOAT_EQ(r.x, c.rel.x);
        EXPECT_FLOAT_EQ(r.y, c.rel.y);
        const sPoint back = h.Widget->RelToClicked(c.rel);
        EXPECT_FLOAT_EQ(back.x, c.widget.x);
        EXPECT_FLOAT_EQ(back.y, c.widget.y);
    }

    // Through a zoom onto the lower half of the picture.
    h.Widget->SetZoom(sRect(sPoint(1, 1), sPoint(0, 0.5f)));
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0.5f, 1, 1);
    EXPECT_RECT(h.Widget->GetDrawnRect(), 50, 0, 150, 200);
    const sPoint r = h.Widget->ClickedToRel(sPoint(100, 100));
    EXPECT_FLOAT_EQ(r.x, 0.5f);
    EXPECT_FLOAT_EQ(r.y, 0.75f);
}

TEST(ZoomedPicWidget, RightDragZoomsAndAShortOneResets)
{
    Host h;
    cImage pic(sPoint(200, 200));
    h.Widget->SetPicture(pic, true);

    RightDrag(h.Widget, 100, 0, 200, 200);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0.5f, 0, 1, 1);
    RightDrag(h.Widget, 4, 4, 4, 0);  // 4 pixels: back to the whole picture
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 1, 1);
    RightDrag(h.Widget, 200, 200, 100, 0);  // any direction
    EXPECT_RECT(h.Widget->GetZoomRect(), 0.5f, 0, 1, 1);
    // Zooming inside the zoom narrows further: the right half is drawn at
    // (50,0)-(150,200); its left half is the picture's third quarter.
    EXPECT_RECT(h.Widget->GetDrawnRect(), 50, 0, 150, 200);
    RightDrag(h.Widget, 50, 0, 100, 200);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0.5f, 0, 0.75f, 1);

    h.Widget->ResetZoom();
    RightDrag(h.Widget, 0, 0, 3, 4);  // exactly 5 pixels: zooms
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 0.015f, 0.02f);

    // A flat drag has nothing to show: the view stays.
    h.Widget->ResetZoom();
    RightDrag(h.Widget, 10, 50, 150, 50);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 1, 1);
    EXPECT_RECT(h.Widget->GetDrawnRect(), 0, 0, 200, 200);

    // With zooming off a drag changes nothing.
    h.Widget->CanZoom(false);
    RightDrag(h.Widget, 100, 0, 200, 200);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 1, 1);
}

TEST(ZoomedPicWidget, RealMouseDragZooms)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(50, 50), wxSize(300, 300));
    auto* w = new wxZoomedPicWidget(frame, wxPoint(0, 0), wxSize(200, 200));
    cImage pic(sPoint(200, 200));
    w->SetPicture(pic, false);
    frame->Show();
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield();
            wxMilliSleep(10);
        }
    };
    settle();
    // The frame's only child fills its client area, whatever size it asked for.
    const sPoint from = w->ClickedToRel(sPoint(100, 20)), to = w->ClickedToRel(sPoint(199, 180));
    wxUIActionSimulator sim;
    const wxPoint origin = w->ClientToScreen(wxPoint(0, 0));
    sim.MouseMove(origin + wxPoint(150, 150));  // no window manager: the pointer gives focus
    settle();
    sim.MouseMove(origin + wxPoint(100, 20));
    settle();
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    settle();
    sim.MouseMove(origin + wxPoint(150, 100));
    settle();
    sim.MouseMove(origin + wxPoint(199, 180));
    settle();
    sim.MouseUp(wxMOUSE_BTN_RIGHT);
    settle();
    EXPECT_RECT(w->GetZoomRect(), from.x, from.y, to.x, to.y);
    EXPECT_GT(to.x - from.x, 0.1f);
    frame->Destroy();
    settle();
}

TEST(ZoomedPicWidget, SelectionFollowsTheMouse)
{
    Host h;
    cImage pic(sPoint(200, 200));
    h.Widget->SetPicture(pic, true);
    Mouse(h.Widget, wxEVT_LEFT_DOWN, 50, 20);
    Mouse(h.Widget, wxEVT_MOTION, 100, 120);
    EXPECT_RECT(h.Widget->GetSelection(), 0.25f, 0.1f, 0.5f, 0.6f);
    Mouse(h.Widget, wxEVT_LEFT_UP, 150, 180);
    EXPECT_RECT(h.Widget->GetSelection(), 0.25f, 0.1f, 0.75f, 0.9f);
    EXPECT_RECT(h.Widget->GetZoomRect(), 0, 0, 1, 1);  // the left button never zooms
}

namespace {

// Records which handlers the event table reached.
struct Derived : wxZoomedPicWidget {
    using wxZoomedPicWidget::wxZoomedPicWidget;
    int LeftDowns = 0, RightDowns = 0;
    void OnLDown(wxMouseEvent& e) override
    {
        ++LeftDowns;
        wxZoomedPicWidget::OnLDown(e);
    }
    void OnRDown(wxMouseEvent& e) override
    {
        ++RightDowns;
        wxZoomedPicWidget::OnRDown(e);
    }
};

}  // namespace

TEST(ZoomedPicWidget, EventsReachTheOverridesOfASubclass)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test");
    auto* w = new Derived(frame, wxPoint(0, 0), wxSize(100, 100));
    Mouse(w, wxEVT_LEFT_DOWN, 1, 1);
    Mouse(w, wxEVT_RIGHT_DOWN, 1, 1, true);
    EXPECT_EQ(w->LeftDowns, 1);  // the right press uses the base's own handler
    EXPECT_EQ(w->RightDowns, 1);
    frame->Destroy();
}

TEST(ZoomedPicWidget, DrawsPictureRubberBandAndOverlays)
{
    Host h(wxSize(100, 100));
    auto mark = std::make_shared<CentreMark>();
    h.Widget->addExtraDrawer(mark);
    wxImage shown = Render(*h.Widget, 100, 100);
    EXPECT_EQ(mark->Calls, 0);  // no picture, nothing drawn

    cImage pic(sPoint(50, 100));  // black
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 100; ++y)
            pic.SetPixel(sPoint(float(x), float(y)), sColor(0, 0, 200));
    h.Widget->SetPicture(pic, true);
    shown = Render(*h.Widget, 100, 100);
    EXPECT_EQ(mark->Calls, 1);
    EXPECT_EQ(shown.GetBlue(30, 10), 200);     // picture at (25,0)-(75,100)
    EXPECT_EQ(shown.GetBlue(20, 10), 0);
    EXPECT_EQ(shown.GetRed(50, 50), 255);      // the mark on the centre
    EXPECT_EQ(shown.GetRed(49, 49), 255);
    EXPECT_EQ(shown.GetRed(44, 50), 0);

    // While dragging with the right button the rubber band is drawn in black.
    Mouse(h.Widget, wxEVT_RIGHT_DOWN, 30, 20, true);
    Mouse(h.Widget, wxEVT_MOTION, 70, 80, true);
    shown = Render(*h.Widget, 100, 100);
    EXPECT_EQ(shown.GetBlue(50, 20), 0);
    EXPECT_EQ(shown.GetBlue(30, 50), 0);
    EXPECT_EQ(shown.GetBlue(50, 40), 200);
    Mouse(h.Widget, wxEVT_RIGHT_UP, 70, 80);
    shown = Render(*h.Widget, 100, 100);
    EXPECT_EQ(shown.GetBlue(50, 80), 200);  // band gone after the release
}

TEST(ZoomedPicWidget, PictureFromFile)
{
    ScratchDir tmp;
    const std::string file = (tmp.Path / "pic.png").string();
    ASSERT_TRUE(cImage(sPoint(40, 20)).Save(file));
    Host h;
    h.Widget->SetPicture(file);
    EXPECT_EQ(h.Widget->GetFileName(), file);
    ASSERT_NE(h.Widget->GetPicture(), nullptr);
    EXPECT_RECT(h.Widget->GetDrawnRect(), 0, 50, 200, 150);

    // Showing the shown picture again, as a copy or by reference, keeps it.
    h.Widget->SetPicture(*h.Widget->GetPicture(), true);
    h.Widget->SetPicture(*h.Widget->GetPicture(), false);
    ASSERT_NE(h.Widget->GetPicture(), nullptr);
    EXPECT_EQ(h.Widget->GetPicture()->GetSize(), sPoint(40, 20));

    EXPECT_ANY_THROW(h.Widget->SetPicture((tmp.Path / "missing.png").string()));
    EXPECT_EQ(h.Widget->GetPicture(), nullptr);
    EXPECT_EQ(h.Widget->GetFileName(), "");
}

TEST(ZoomedPainter, MapsThroughTheZoom)
{
    wxBitmap bmp(200, 450, 24);
    wxMemoryDC dc(bmp);
    const sRect drawn(sPoint(10, 20), sPoint(110, 420));
    wxZoomedPainter whole(nullptr, dc, drawn, sRect(sPoint(0, 0), sPoint(1, 1)));
    EXPECT_EQ(whole.Map(sPoint(0.5f, 0.5f)), sPoint(60, 220));
    wxZoomedPainter zoomed(nullptr, dc, drawn, sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));
    EXPECT_EQ(zoomed.Map(sPoint(0.5f, 0.5f)), sPoint(10, 20));
    EXPECT_EQ(zoomed.Map(sPoint(0.75f, 1)), sPoint(60, 420));
}

TEST(ZoomedPainter, DrawsMarksLinesAndRectanglesInPaletteColours)
{
    wxBitmap bmp(100, 100, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const sRect drawn(sPoint(0, 0), sPoint(100, 100));
    wxZoomedPainter p(nullptr, dc, drawn, sRect(sPoint(0, 0), sPoint(1, 1)));
    p.DrawLineVector({{0.5f, 0.5f}}, IZoomedPainter::White);          // one point: nothing
    p.DrawLineVector({{0.1f, 0.9f}, {0.9f, 0.9f}}, IZoomedPainter::Grey);
    p.DrawPointVector({{0.5f, 0.5f}}, sPoint(6, 6), IZoomedPainter::Blue);  // outlined by the grey pen
    p.DrawRect(sRect(sPoint(0.1f, 0.1f), sPoint(0.3f, 0.3f)), IZoomedPainter::Cyan);
    p.DrawLine(sRect(sPoint(0.7f, 0.1f), sPoint(0.7f, 0.3f)), IZoomedPainter::Green);
    dc.SelectObject(wxNullBitmap);
    const wxImage img = bmp.ConvertToImage();
    auto rgb = [&](int x, int y) {
        return std::make_tuple(int(img.GetRed(x, y)), int(img.GetGreen(x, y)), int(img.GetBlue(x, y)));
    };
    EXPECT_EQ(rgb(50, 90), std::make_tuple(100, 100, 100));
    EXPECT_EQ(rgb(49, 49), std::make_tuple(0, 0, 255));   // mark 47..52, inside blue
    EXPECT_EQ(rgb(47, 50), std::make_tuple(100, 100, 100));  // its edge in the current pen
    EXPECT_EQ(rgb(46, 50), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rgb(20, 10), std::make_tuple(0, 255, 255));
    EXPECT_EQ(rgb(10, 20), std::make_tuple(0, 255, 255));
    EXPECT_EQ(rgb(20, 20), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rgb(70, 20), std::make_tuple(0, 255, 0));
    EXPECT_EQ(rgb(50, 50 - 10), std::make_tuple(0, 0, 0));  // the lone point left nothing
}

TEST(ZoomedPainter, DrawsThroughTheZoom)
{
    wxBitmap bmp(200, 450, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetPen(*wxRED_PEN);
    const sRect drawn(sPoint(10, 20), sPoint(110, 420));
    wxZoomedPainter p(nullptr, dc, drawn, sRect(sPoint(0.5f, 0.5f), sPoint(1, 1)));
    // (0.5, 0.5) is the zoom's corner: its mark starts 3 pixels above and left
    // of (10, 20); (1.1, 0.6) lies outside the zoom and is left out, though
    // it would map onto the DC at (130, 100).
    p.DrawPointVector({{0.5f, 0.5f}, {1.1f, 0.6f}}, sPoint(6, 6), IZoomedPainter::Red);
    // Half outside the zoom: drawn from the drawn rectangle's left edge on.
    p.DrawLineVector({{0.25f, 0.75f}, {0.75f, 0.75f}}, IZoomedPainter::White);
    dc.SelectObject(wxNullBitmap);
    const wxImage img = bmp.ConvertToImage();
    auto red = [&](int x, int y) { return img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 0; };
    EXPECT_TRUE(red(7, 17));
    EXPECT_TRUE(red(12, 20));
    EXPECT_FALSE(red(6, 20));
    EXPECT_FALSE(red(13, 20));
    EXPECT_FALSE(red(130, 100));
    EXPECT_EQ(img.GetGreen(11, 220), 255);
    EXPECT_EQ(img.GetGreen(59, 220), 255);
    EXPECT_EQ(img.GetGreen(8, 220), 0);
    EXPECT_EQ(img.GetGreen(62, 220), 0);
}

TEST(ContourDrawer, OverlaysThePictureThroughTheWidget)
{
    Host h(wxSize(100, 100));
    cImage pic(sPoint(100, 100));  // black, drawn at (0,0)-(100,100)
    h.Widget->SetPicture(pic, true);
    // Crop rectangle (20,20)-(80,80); contours at x 35 and 65 from y 35 to 65.
    h.Widget->addExtraDrawer(std::make_shared<wxContourDrawer>(
        sRect(sPoint(0.2f, 0.2f), sPoint(0.8f, 0.8f)), std::vector<sPoint>{{0.25f, 0.25f}, {0.25f, 0.75f}},
        std::vector<sPoint>{{0.75f, 0.25f}, {0.75f, 0.75f}}));
    const wxImage img = Render(*h.Widget, 100, 100);
    auto rgb = [&](int x, int y) {
        return std::make_tuple(int(img.GetRed(x, y)), int(img.GetGreen(x, y)), int(img.GetBlue(x, y)));
    };
    const auto white = std::make_tuple(255, 255, 255), black = std::make_tuple(0, 0, 0);
    EXPECT_EQ(rgb(50, 20), white);  // crop rectangle
    EXPECT_EQ(rgb(80, 50), white);
    EXPECT_EQ(rgb(35, 50), white);  // contours
    EXPECT_EQ(rgb(65, 50), white);
    EXPECT_EQ(rgb(50, 35), white);  // joins of the first and the last points
    EXPECT_EQ(rgb(50, 65), white);
    EXPECT_EQ(rgb(50, 50), black);
    EXPECT_EQ(rgb(34, 34), std::make_tuple(0, 255, 255));  // marks: first contour cyan,
    EXPECT_EQ(rgb(64, 64), std::make_tuple(0, 0, 255));    // second blue,
    EXPECT_EQ(rgb(32, 64), white);                          // outlined by the last pen
}

TEST(ZoomedPicFrame, SizesItselfToThePicture)
{
    ScratchDir tmp;
    const std::string file = (tmp.Path / "wide.png").string();
    ASSERT_TRUE(cImage(sPoint(1000, 500)).Save(file));
    auto* frame = new wxZoomedPicFrame(file, nullptr, wxDefaultPosition, wxSize(400, 400));
    EXPECT_EQ(frame->GetFileName(), file);
    EXPECT_EQ(frame->GetTitle().utf8_string(), file);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->HasFlag(wxFULL_REPAINT_ON_RESIZE));
    // The picture first fits into the widget's area (at most 400 x 200),
    // then the frame takes 1.2 times that.
    const wxSize fs = frame->GetSize();
    EXPECT_LE(fs.x, 480);
    EXPECT_GT(fs.x, 400);
    EXPECT_NEAR(fs.x, 2 * fs.y, 1);

    auto mark = std::make_shared<CentreMark>();
    frame->addExtraDrawer(mark);
    wxZoomedPicWidget* w = frame->GetWidget();
    const sPoint wsize(float(w->GetSize().x), float(w->GetSize().y));
    Render(*w, int(wsize.x), int(wsize.y));
    EXPECT_EQ(mark->Calls, 1);

    // Zooming in the frame is the widget's; a resize of the frame refits the
    // zoomed part into the widget's new area.
    RightDrag(w, int(w->RelToClicked(sPoint(0.5f, 0)).x), 0, int(w->RelToClicked(sPoint(1, 1)).x),
              w->GetSize().y);
    EXPECT_NEAR(w->GetZoomRect().tl.x, 0.5f, 0.01f);
    EXPECT_NEAR(w->GetZoomRect().br.x, 1.0f, 0.01f);
    const sRect zoom = w->GetZoomRect();
    frame->SetSize(600, 300);
    ASSERT_TRUE(WaitFor([w] { return w->GetSize().x >= 550; })) << w->GetSize().x;
    EXPECT_EQ(w->GetZoomRect().tl.x, zoom.tl.x);
    EXPECT_EQ(w->GetZoomRect().br.x, zoom.br.x);
    // The right half of a 2:1 picture is square: it fills the new height.
    EXPECT_NEAR(w->GetDrawnSize().y, float(w->GetSize().y), 0.01f);
    EXPECT_NEAR(w->GetDrawnSize().x, float(w->GetSize().y), 0.01f);
    frame->Destroy();

    const size_t windows = wxTopLevelWindows.size();
    EXPECT_ANY_THROW(new wxZoomedPicFrame((tmp.Path / "none.png").string(), nullptr));
    EXPECT_EQ(wxTopLevelWindows.size(), windows);  // the half-made frame is gone
}
