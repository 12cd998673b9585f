/*
 * Tests MouseControlledImageWidget with a scripted algorithm that records each call it receives
 * and can throw once from a chosen handler. The fixture puts a 200 x 200 widget in a frame and
 * gives it a 100 x 400 picture. It sends mouse events straight through ProcessWindowEvent, so each
 * one lands at a known relative point and can be checked at once. Dialog and log hooks capture
 * what an algorithm failure shows the user. Further tests drive real pointer input, destroy the
 * widget before its algorithm, run the curved-region algorithm through a cut, and check that the
 * default belly painter stretches an image.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "DrawInterfaces.h"
#include "Image.h"
#include "MouseControlledImageAlgorithm.h"
#include "MouseControlledImageWidget.h"
#include "StomImagePainter.h"
#include "interaction_fakes.h"

namespace {

// One recorded call: the handler name, the relative point, and two flags whose meaning depends on
// op; a draw records a default point and both flags false.
struct Call {
    std::string op;
    sPoint p;
    bool a = false;  // shift, or down for a move
    bool b = false;  // ctrl
};

// Each handler records its call before it may throw, so a failing call still shows up in calls and
// the tests can compare whole gestures.
class ScriptedAlgorithm : public MouseControlledImageAlgorithm {
public:
    std::vector<Call> calls;
    std::string failing;  // the handler that throws once
    int throwsLeft = 0;

    void OnLDown(const sPoint& p, bool shift, bool ctrl) override
    {
        calls.push_back({"down", p, shift, ctrl});
        maybeThrow();
    }
    void OnMove(const sPoint& p, bool down) override
    {
        calls.push_back({"move", p, down, false});
        maybeThrow();
    }
    void OnLUp(const sPoint& p, bool shift, bool ctrl) override
    {
        calls.push_back({"up", p, shift, ctrl});
        maybeThrow();
    }
    void Draw(IZoomedPainter& painter) override
    {
        calls.push_back({"draw", sPoint(), false, false});
        maybeThrow();
        // The white rectangle (0,0)-(1,1) spans the whole picture; AlgorithmDrawsOverThePicture
        // reads its left edge back from the bitmap.
        painter.DrawRect(sRect(sPoint(0, 0), sPoint(1, 1)), IZoomedPainter::White);
    }

private:
    // Compares with the last recorded op, so it must run after push_back. With throwsLeft at 1
    // only the first matching call throws, and the next gesture passes untouched.
    void maybeThrow()
    {
        if (throwsLeft > 0 && calls.back().op == failing) {
            --throwsLeft;
            throw std::runtime_error("Schnitt verfehlt den Rücken");
        }
    }
};

// Answers every modal dialog at once and keeps what a message box said.
class AnswerDialogs : public wxModalDialogHook {
public:
    std::vector<std::string> messages;
    AnswerDialogs() { Register(); }
    ~AnswerDialogs() override { Unregister(); }

protected:
    // Returning wxID_OK ends the dialog without showing it; dialogs that are not message boxes are
    // answered too but not recorded.
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            messages.push_back(box->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Keeps what is logged while it is the active target: all of it, and apart
// what would reach the user (every level but debug and trace).
class CaptureLog : public wxLog {
public:
    std::string text;
    std::vector<std::string> shown;
    // Becomes the active log target at construction and hands the old one back at destruction, so
    // a braced scope limits what is captured.
    CaptureLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~CaptureLog() override { wxLog::SetActiveTarget(previous); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        text += msg.utf8_string() + "\n";
        // Debug and trace output counts as internal; every other level is taken to reach the user.
        if (level != wxLOG_Debug && level != wxLOG_Trace)
            shown.push_back(msg.utf8_string());
    }

private:
    wxLog* previous;
};

struct WidgetFixture : ::testing::Test {
    ScriptedAlgorithm alg;
    wxFrame* frame = nullptr;
    MouseControlledImageWidget* widget = nullptr;

    // Scaling 100 x 400 to the height of 200 gives a width of 50, centred at (200 - 50) / 2 = 75,
    // so a widget point (px, py) maps to ((px - 75) / 50, py / 200).
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(400, 400));
        widget = new MouseControlledImageWidget(frame, alg);
        widget->SetSize(0, 0, 200, 200);
        // 100 x 400 in 200 x 200: drawn at (75,0)-(125,200).
        alg.imageChanged(cImage(sPoint(100, 400)));
    }
    void TearDown() override
    {
        // Destroy is used rather than delete, matching how wx windows are released; the widget
        // goes before its frame.
        widget->Destroy();
        frame->Destroy();
    }

    // The button flags give the state after the event, so a LEFT_UP passes left as false. Delivery
    // is synchronous, so the algorithm has its call by the time this returns.
    void mouse(wxEventType type, int x, int y, bool left, bool right = false, bool shift = false, bool ctrl = false)
    {
        wxMouseEvent ev(type);
        ev.m_x = x;
        ev.m_y = y;
        ev.m_leftDown = left;
        ev.m_rightDown = right;
        ev.m_shiftDown = shift;
        ev.m_controlDown = ctrl;
        ev.SetEventObject(widget);
        widget->ProcessWindowEvent(ev);
    }
    std::vector<std::string> ops() const
    {
        std::vector<std::string> out;
        for (const auto& c : alg.calls)
            out.push_back(c.op);
        return out;
    }
};

// Relative points are floats; 1e-5 allows for rounding in the mapping.
void expectPoint(const sPoint& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

}  // namespace

// Ctrl on the press and shift on the release check that each event forwards its own modifier
// flags; (100,100) maps to (0.5,0.5).
TEST_F(WidgetFixture, ClickReachesTheAlgorithmInPictureCoordinates)
{
    mouse(wxEVT_LEFT_DOWN, 100, 100, true, false, false, true);
    mouse(wxEVT_LEFT_UP, 100, 100, false, false, true, false);
    ASSERT_EQ(ops(), (std::vector<std::string>{"down", "up"}));
    expectPoint(alg.calls[0].p, 0.5f, 0.5f);
    EXPECT_FALSE(alg.calls[0].a);
    EXPECT_TRUE(alg.calls[0].b);
    expectPoint(alg.calls[1].p, 0.5f, 0.5f);
    EXPECT_TRUE(alg.calls[1].a);
    EXPECT_FALSE(alg.calls[1].b);

    // Beside the drawn picture: not clamped.
    mouse(wxEVT_LEFT_DOWN, 10, 50, true);
    // (10 - 75) / 50 = -1.3 and 50 / 200 = 0.25: a press left of the picture reaches the algorithm
    // with x below 0.
    expectPoint(alg.calls.back().p, -1.3f, 0.25f);
}

// A left release with no left press before it reaches the algorithm as nothing.
TEST_F(WidgetFixture, ReleaseWithoutPressIsNotForwarded)
{
    mouse(wxEVT_LEFT_UP, 100, 100, false);
    EXPECT_TRUE(alg.calls.empty());

    // A right press while the left button is held takes the release away too.
    mouse(wxEVT_LEFT_DOWN, 100, 100, true);
    // The right press arrives while the left button is still down; after it, the later left
    // release is no longer forwarded.
    mouse(wxEVT_RIGHT_DOWN, 100, 100, true, true);
    mouse(wxEVT_RIGHT_UP, 100, 100, true, false);
    mouse(wxEVT_LEFT_UP, 100, 100, false);
    EXPECT_EQ(ops(), (std::vector<std::string>{"down"}));
}

// A right press at x 100 (relative 0.5) dragged to x 125 (relative 1.0) over the full height
// selects the zoom (0.5,0)-(1,1). The motions in between reach the algorithm only as moves with
// the left flag false.
TEST_F(WidgetFixture, RightDragZoomsAndTheAlgorithmOnlySeesMoves)
{
    mouse(wxEVT_RIGHT_DOWN, 100, 0, false, true);
    mouse(wxEVT_MOTION, 110, 100, false, true);
    mouse(wxEVT_MOTION, 125, 200, false, true);
    mouse(wxEVT_RIGHT_UP, 125, 200, false, false);
    ASSERT_EQ(ops(), (std::vector<std::string>{"move", "move"}));
    EXPECT_FALSE(alg.calls[0].a);
    EXPECT_FALSE(alg.calls[1].a);

    // Now the right half is shown: the middle of the drawn area is x 0.75.
    const sRect zoom = widget->GetZoomRect();
    expectPoint(zoom.tl, 0.5f, 0.0f);
    expectPoint(zoom.br, 1.0f, 1.0f);
    const sRect drawn = widget->GetDrawnRect();
    // The centre of the drawn area lies halfway into the zoomed half: 0.5 + 0.5 * 0.5 = 0.75. The
    // 0.01 tolerance absorbs the int truncation of the pixel.
    mouse(wxEVT_LEFT_DOWN, int((drawn.tl.x + drawn.br.x) / 2), int((drawn.tl.y + drawn.br.y) / 2), true);
    EXPECT_NEAR(alg.calls.back().p.x, 0.75f, 0.01f);

    // A new image from the algorithm is copied and shown whole.
    cImage other(sPoint(50, 50));
    // The image lives on the stack here, yet the widget keeps a picture of its own and shows it
    // whole, with the zoom back to (0,0)-(1,1).
    alg.imageChanged(other);
    EXPECT_NE(widget->GetPicture(), &other);
    EXPECT_EQ(widget->GetPicture()->GetSize(), sPoint(50, 50));
    expectPoint(widget->GetZoomRect().tl, 0.0f, 0.0f);
    expectPoint(widget->GetZoomRect().br, 1.0f, 1.0f);
}

TEST_F(WidgetFixture, MovesCarryTheLeftButtonState)
{
    // (75,0) is the picture's top left corner and (125,200) its bottom right, so the first move
    // reaches the algorithm as (1,1) with down true.
    mouse(wxEVT_LEFT_DOWN, 75, 0, true);
    mouse(wxEVT_MOTION, 125, 200, true);
    mouse(wxEVT_MOTION, 100, 100, false);
    ASSERT_EQ(ops(), (std::vector<std::string>{"down", "move", "move"}));
    expectPoint(alg.calls[1].p, 1.0f, 1.0f);
    EXPECT_TRUE(alg.calls[1].a);
    EXPECT_FALSE(alg.calls[2].a);
}

// For each handler in turn, one throw is scripted, and the test checks what the user sees, what is
// logged, and that the widget goes on forwarding calls.
TEST_F(WidgetFixture, AlgorithmErrorIsShownAndLoggedAndTheWidgetCarriesOn)
{
    const struct {
        const char* handler;
        bool shown;  // a box from inside a paint would paint again: logged only
    } cases[] = {{"down", true}, {"move", true}, {"up", true}, {"draw", false}};
    const std::vector<std::string> gesture = {"down", "move", "up", "draw"};
    // One full gesture plus a direct paint, so each of the four handlers is called exactly once.
    const auto run = [this] {
        mouse(wxEVT_LEFT_DOWN, 100, 100, true);
        mouse(wxEVT_MOTION, 110, 100, true);
        mouse(wxEVT_LEFT_UP, 110, 100, false);
        wxBitmap bitmap(200, 200);
        wxMemoryDC dc(bitmap);
        widget->DoDraw(dc);
    };
    for (const auto& c : cases) {
        // A fresh hook per case, so message counts do not carry over from one handler to the next.
        AnswerDialogs dialogs;
        alg.calls.clear();
        alg.failing = c.handler;
        alg.throwsLeft = 1;
        {
            CaptureLog log;
            run();
            EXPECT_NE(log.text.find("Schnitt verfehlt den Rücken"), std::string::npos) << c.handler;
            // A shown error goes to the box alone, not also to the status
            // bar; the handler's name reaches the user nowhere.
            if (c.shown)
                EXPECT_TRUE(log.shown.empty()) << c.handler;
            else
                EXPECT_EQ(log.shown, std::vector<std::string>{"Schnitt verfehlt den Rücken"}) << c.handler;
        }
        EXPECT_EQ(dialogs.messages.size(), c.shown ? 1u : 0u) << c.handler;
        if (c.shown) {
            EXPECT_EQ(dialogs.messages.front(), "Schnitt verfehlt den Rücken");
        }
        // The failing call is still recorded and the later handlers still run: one exception does
        // not cut the gesture short.
        EXPECT_EQ(ops(), gesture) << c.handler;

        // The next gesture reaches the algorithm as usual.
        alg.calls.clear();
        run();
        EXPECT_EQ(ops(), gesture) << c.handler;
        // throwsLeft is used up, so the second run raises no new dialog.
        EXPECT_EQ(dialogs.messages.size(), c.shown ? 1u : 0u) << c.handler;
    }
}

// The bitmap starts black; after the paint, the white pixels at x 75 can only come from the
// algorithm's rectangle drawn over the picture edge.
TEST_F(WidgetFixture, AlgorithmDrawsOverThePicture)
{
    wxBitmap bitmap(200, 200);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    widget->DoDraw(dc);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(ops(), std::vector<std::string>{"draw"});
    const wxImage image = bitmap.ConvertToImage();
    // The white outline of the whole picture along the drawn area's left edge.
    EXPECT_EQ(image.GetRed(75, 100), 255);
    EXPECT_EQ(image.GetGreen(75, 100), 255);
    EXPECT_EQ(image.GetRed(100, 100), 0);
}

// Uses real pointer input through the event loop. The widget sits in a shown frame, and settle
// yields 20 times with 10 ms pauses so the platform can deliver each step.
TEST(MouseControlledImageWidget, RealDragEndingBesideTheWidgetReachesTheAlgorithm)
{
    ScriptedAlgorithm alg;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "real", wxPoint(50, 50), wxSize(320, 320));
    auto* panel = new wxPanel(frame);
    auto* widget = new MouseControlledImageWidget(panel, alg);
    widget->SetSize(0, 0, 200, 200);
    alg.imageChanged(cImage(sPoint(200, 200)));
    frame->Show();
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield();
            wxMilliSleep(10);
        }
    };
    // The 200 x 200 picture fills the 200 x 200 widget, so a point maps as x / 200: the press at
    // 50 gives 0.25, and the release at 260 gives 1.3.
    settle();

    // The release beside the widget still ends at the algorithm, with the
    // point beyond the picture as it is.
    const wxPoint origin = widget->ClientToScreen(wxPoint(0, 0));
    wxUIActionSimulator sim;
    sim.MouseMove(origin + wxPoint(100, 100));  // no window manager: the pointer gives focus
    settle();
    sim.MouseMove(origin + wxPoint(50, 100));
    settle();
    sim.MouseDown(wxMOUSE_BTN_LEFT);
    settle();
    sim.MouseMove(origin + wxPoint(260, 100));
    settle();
    sim.MouseUp(wxMOUSE_BTN_LEFT);
    settle();
    // Real motion produces an unpredictable number of moves and paints, so only the press and
    // release are compared.
    std::vector<Call> presses;
    for (const auto& c : alg.calls)
        if (c.op != "move" && c.op != "draw")
            presses.push_back(c);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].op, "down");
    expectPoint(presses[0].p, 0.25f, 0.5f);
    EXPECT_EQ(presses[1].op, "up");
    expectPoint(presses[1].p, 1.3f, 0.5f);

    frame->Destroy();
    settle();
}

// Deleting the frame deletes the child widget, whose scoped connections end with it. The signals
// fired afterwards reach no slot, and each reports zero slots.
TEST(MouseControlledImageWidget, AlgorithmOutlivingTheWidgetReachesNoWindow)
{
    ScriptedAlgorithm alg;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "test");
    new MouseControlledImageWidget(frame, alg);
    delete frame;  // children go with it, the algorithm stays
    alg.changed();
    alg.redrawRequested();
    alg.imageChanged(cImage(sPoint(4, 4)));
    EXPECT_EQ(alg.changed.num_slots(), 0u);
    EXPECT_EQ(alg.redrawRequested.num_slots(), 0u);
    EXPECT_EQ(alg.imageChanged.num_slots(), 0u);
}

// Runs the real curved-region algorithm with a scripted species that can refuse scaling, and
// checks how a refused cut and a successful cut reach the widget.
TEST(MouseControlledImageWidget, DragCutsTheAnimalOutAndShowsTheCut)
{
    AnswerDialogs dialogs;
    auto species = std::make_shared<FixedOutlineSpecies>();
    species->outline = straightBody();
    species->failScaling = true;
    CurvedRegionZoomedWidgetAlgorithm alg(species);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(400, 400));
    auto* widget = new MouseControlledImageWidget(frame, alg);
    widget->SetSize(0, 0, 200, 200);
    alg.setInitialImage(cImage(sPoint(100, 400)));  // drawn at (75,0)-(125,200)
    ASSERT_NE(widget->GetPicture(), nullptr);
    EXPECT_EQ(widget->GetPicture()->GetSize(), sPoint(100, 400));

    // Sends press, move and release with the left flag as in a plain drag without modifiers.
    const auto drag = [widget](int x0, int y0, int x1, int y1) {
        for (const auto& step :
             {std::make_tuple(wxEVT_LEFT_DOWN, x0, y0, true), std::make_tuple(wxEVT_MOTION, x1, y1, true),
              std::make_tuple(wxEVT_LEFT_UP, x1, y1, false)}) {
            wxMouseEvent ev(std::get<0>(step));
            ev.m_x = std::get<1>(step);
            ev.m_y = std::get<2>(step);
            ev.m_leftDown = std::get<3>(step);
            ev.SetEventObject(widget);
            widget->ProcessWindowEvent(ev);
        }
    };
    // The region model refuses the first cut: shown, nothing changes.
    drag(75, 0, 100, 100);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"cannot scale"});
    EXPECT_EQ(widget->GetPicture()->GetSize(), sPoint(100, 400));

    species->failScaling = false;
    drag(75, 0, 100, 100);
    // The count stays at one: the successful cut shows no dialog.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    ASSERT_NE(alg.getImage(), nullptr);
    // After the cut, the widget shows the cut image the algorithm reports, and the crop rectangle
    // ends at (0.5,0.5) of the original picture.
    EXPECT_EQ(widget->GetPicture()->GetSize(), alg.getImage()->GetSize());
    EXPECT_NEAR(alg.getCurrentCropRect().br.x, 0.5f, 1e-5);
    EXPECT_NEAR(alg.getCurrentCropRect().br.y, 0.5f, 1e-5);

    widget->Destroy();
    frame->Destroy();
}

// A 2 x 4 image with red top rows and blue bottom rows is stretched into the 40 x 20 rectangle
// (10,10)-(50,30), so red fills roughly y 10 to 20 and blue y 20 to 30.
TEST(DefaultStomImagePainter, StretchesTheWholeImageIntoTheRectangle)
{
    cImage belly(sPoint(2, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            belly.SetPixel(sPoint(float(x), float(y)), y < 2 ? sColor(255, 0, 0) : sColor(0, 0, 255));
    wxBitmap bitmap(60, 60);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DefaultStomImagePainter().paint(dc, belly, sRect(sPoint(10, 10), sPoint(50, 30)));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(12, 12), 255);   // upper half red
    EXPECT_EQ(image.GetBlue(48, 28), 255);  // lower half blue
    EXPECT_EQ(image.GetRed(48, 28), 0);
    EXPECT_EQ(image.GetGreen(5, 5), 255);  // outside untouched
    EXPECT_EQ(image.GetGreen(55, 35), 255);
}
