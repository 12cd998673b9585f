// The compare view under Xvfb: pattern widgets and cells, the scrolled strip,
// the view's tools, modes and submenu, and both panes with their floating
// frames over a fake pattern database.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "CompView.h"
#include "CompareParameters.h"
#include "Globals.h"
#include "IApp.h"
#include "ILog.h"
#include "Image.h"
#include "PatDisplay.h"
#include "PatPlugin.h"
#include "PatWidget.h"
#include "StomachPattern.h"
#include "WndLeft.h"
#include "WndMain.h"
#include "WndRight.h"
#include "WndScrolledPattern.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"
#include "TempFolder.h"
#include "wxZoomedPicFrame.h"

namespace {

using TestApp = SettinglessApp;

// Valid only because main installs a TestApp as the application object.
TestApp& app() { return *static_cast<TestApp*>(wxTheApp); }

const int PatW = 20, PatH = 40;

StubPatPlugin& plugin()
{
    // One plugin serves every test. Name and size are reassigned on each call, while Freed is
    // reset by the fixtures' SetUp.
    static StubPatPlugin p;
    p.Name = "TestModule";
    p.PatSize = sPoint(PatW + 0.7f, PatH + 0.2f);  // truncated by every display
    return p;
}

class Plain : public cContinousPattern {
public:
    // Pattern bytes 1 in the left column, 0 elsewhere.
    Plain()
    {
        // The size must be set before ReserveMemory, and DataAt is used only after the memory
        // exists.
        SetSize(sPoint(PatW, PatH));
        ReserveMemory();
        for (int y = 0; y < PatH; ++y)
            for (int x = 0; x < PatW; ++x)
                DataAt(x, y) = x == 0 ? 1 : 0;
    }
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    // Converts the whole bitmap on every call, which is fine for the few pixels a test reads.
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// What a window's drawing code puts into a fresh bitmap of the given size.
template <class Draw>
wxBitmap Drawn(int w, int h, Draw draw)
{
    // The bitmap is cleared to blue first, so any pixel still blue after draw was left untouched
    // by the drawing code.
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    draw(dc);
    // Deselecting releases the bitmap from the DC before it is read or returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A photograph of 60 x 40 pixels.
std::string WritePhoto(const std::string& dir, const std::string& name)
{
    cPixelCore photo(sPoint(60, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            photo.SetPixel(sPoint(x, y), sColor(x * 4, y * 6, 90));
    const std::string path = dir + "/" + name;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The path is returned even when the save failed.
    EXPECT_TRUE(photo.Save(path)) << path;
    return path;
}

// Lets the toolkit realise, size and lay out what was shown.
void Settle()
{
    // Twenty rounds of yielding with 10 ms sleeps give the toolkit about 200 ms to handle pending
    // size and layout events.
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield();
        wxMilliSleep(10);
    }
}

int LivePicFrames(wxWindow* parent)
{
    int count = 0;
    // Only direct children are searched, and only zoomed picture frames that IsLive accepts are
    // counted.
    for (wxWindow* child : parent->GetChildren())
        if (dynamic_cast<wxZoomedPicFrame*>(child) && IsLive(child))
            ++count;
    return count;
}

wxMouseEvent Press(wxEventType type, const wxPoint& at)
{
    wxMouseEvent event(type);
    event.m_x = at.x;
    event.m_y = at.y;
    // Only the button flag matching the event type is set. A motion event gets none.
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.m_middleDown = type == wxEVT_MIDDLE_DOWN;
    event.m_rightDown = type == wxEVT_RIGHT_DOWN;
    return event;
}

// A press on a cell's pattern widget at a point of the widget, as the toolkit
// delivers it.
void PressOn(wxWindow* widget, wxEventType type, const wxPoint& at)
{
    wxMouseEvent event = Press(type, at);
    // The event goes to the widget's own handler with the widget as its object, so the widget's
    // forwarding to the strip is exercised. The point is relative to the widget.
    event.SetEventObject(widget);
    widget->GetEventHandler()->ProcessEvent(event);
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test installs the shared plugin globally and starts with zero frees, an empty log
        // and a shown 900x700 host frame.
        g_PatPlugin = &plugin();
        plugin().Freed = 0;
        app().Log.Lines.clear();
        Frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(900, 700));
        Frame->Show();
    }
    void TearDown() override
    {
        // WndMain is cleared before the frame goes away. ProcessIdle completes the frame's
        // deferred destruction before the next test starts.
        app().WndMain = nullptr;
        if (Frame)
            Frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* Frame = nullptr;
};

using PatWidgetTest = GuiTest;

TEST_F(PatWidgetTest, PaintsThePatternRedAndBlackAtThePatternSize)
{
    Plain pattern;
    auto* widget = new cPatWidget(Frame, wxID_ANY, wxSize(PatW, PatH), nullptr);
    const auto paint = [&](wxDC& dc) { widget->Paint(dc); };

    // Nothing set: nothing drawn, no background either.
    EXPECT_EQ(PixelAt(Drawn(PatW, PatH, paint), 0, 0), *wxBLUE);

    widget->SetData(&pattern, nullptr);
    const wxBitmap drawn = Drawn(PatW, PatH, paint);
    EXPECT_EQ(PixelAt(drawn, 0, 0), wxColour(255, 0, 0));  // a widget of the pattern's size paints at (0, 0)
    EXPECT_EQ(PixelAt(drawn, 0, PatH / 2), wxColour(255, 0, 0));
    EXPECT_EQ(PixelAt(drawn, 1, 0), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(drawn, PatW / 2, PatH / 2), wxColour(0, 0, 0));

    // A wider widget centres the pattern; the margins stay untouched.
    widget->SetSize(PatW + 10, PatH);
    // The widget is 10 pixels wider than the pattern, so the pattern starts (30 - 20) / 2 = 5
    // pixels in. Pixel 4 stays blue and pixel 5 is the red left column.
    const wxBitmap wide = Drawn(PatW + 10, PatH, paint);
    EXPECT_EQ(PixelAt(wide, 4, 0), *wxBLUE);
    EXPECT_EQ(PixelAt(wide, 5, 0), wxColour(255, 0, 0));
}

TEST_F(PatWidgetTest, ImageModePaintsTheBellyImageAndModesWaitForTheCaller)
{
    // The belly is a plain cPixelCore filled green, so a green pixel can only come from the image.
    cPixelCore belly(sPoint(PatW, PatH));  // as the database keeps it: no cImage
    for (int y = 0; y < PatH; ++y)
        for (int x = 0; x < PatW; ++x)
            belly.SetPixel(sPoint(x, y), sColor(0, 200, 0));
    Plain pattern;
    auto* widget = new cPatWidget(Frame, wxID_ANY, wxSize(PatW, PatH), nullptr);
    widget->SetData(&pattern, &belly);
    widget->DrawImage();
    EXPECT_TRUE(widget->IsImageMode());
    const auto paint = [&](wxDC& dc) { widget->Paint(dc); };
    EXPECT_EQ(PixelAt(Drawn(PatW, PatH, paint), 5, 5), wxColour(0, 200, 0));
    widget->DrawPattern();
    EXPECT_EQ(PixelAt(Drawn(PatW, PatH, paint), 5, 5), wxColour(0, 0, 0));
    widget->DrawImage();
    widget->SetData(&pattern, nullptr);
    // The widget stays in image mode after SetData drops the image, so it draws nothing rather
    // than falling back to the pattern.
    EXPECT_EQ(PixelAt(Drawn(PatW, PatH, paint), 5, 5), *wxBLUE);
}

// A strip that records what its presses reach.
class RecordingStrip : public cWndScrolledPattern {
public:
    explicit RecordingStrip(wxWindow* parent) : cWndScrolledPattern(parent, 0, nullptr) {}
    void OnClickOnPattern(int index, wxMouseEvent& event) override
    {
        // The call is recorded before the base handler runs, so the base's selection still
        // happens.
        Clicks.push_back({index, event.GetPosition()});
        cWndScrolledPattern::OnClickOnPattern(index, event);
    }
    std::vector<std::pair<int, wxPoint>> Clicks;
};

class StripTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Strip = new RecordingStrip(Frame);
        // 800 pixels wide, so the scroll range tests can count how many cells fit beside the last
        // one.
        Strip->SetSize(0, 0, 800, 600);
    }
    void AddCells(int n)
    {
        for (int i = 0; i < n; ++i)
            Strip->AddPattern("C:\\pics\\" + std::to_string(i) + ".jpg", &Pattern, nullptr);
    }
    wxWindow* WidgetOf(int index) { return Strip->GetCell(index)->GetWidget(); }
    Plain Pattern;
    RecordingStrip* Strip = nullptr;
};

TEST_F(StripTest, CellsAreNumberedFromOneAgainAfterClearAndScrollOneCellPerUnit)
{
    // Seeded with -1 so the test sees that the strip actually wrote the values.
    int ppuX = -1, ppuY = -1;
    Strip->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    EXPECT_EQ(ppuX, 0);  // empty: no scroll range
    EXPECT_EQ(Strip->GetPatternAt(wxPoint(50, 50)), -1);

    // Indices start at 0 while titles start at 1, so cell 2 is titled "3".
    EXPECT_EQ(Strip->AddPattern("C:\\pics\\a.jpg", &Pattern, nullptr), 0);
    AddCells(2);
    EXPECT_EQ(Strip->GetCell(2)->GetTitle(), "3");
    EXPECT_EQ(Strip->GetCell(0)->GetFileName(), "C:\\pics\\a.jpg");
    EXPECT_EQ(Strip->GetCell(0)->GetAnimalName(), "Animal name");
    const wxSize cell = Strip->GetCell(0)->GetSize();
    EXPECT_EQ(WidgetOf(0)->GetSize(), wxSize(PatW, PatH));
    Strip->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    EXPECT_EQ(ppuX, cell.x);
    // Whole cells: two more units than the cells that fit beside the last one.
    EXPECT_EQ(Strip->GetVirtualSize().x % cell.x, 0);
    EXPECT_GE(Strip->GetVirtualSize().x / cell.x, 2 + 700 / cell.x);

    // Names are assigned from cell 1 on. Only cells 1 and 2 exist from there, so the third name
    // has no cell.
    Strip->SetAnimalNames(1, {"KM1", "KM2", "ignored"});
    EXPECT_EQ(Strip->GetCell(2)->GetAnimalName(), "KM2");
    Strip->SetSelection(2);
    Strip->Clear();
    EXPECT_EQ(Strip->GetCount(), 0);
    Strip->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    EXPECT_EQ(ppuX, 0);
    // Clear removes the cells but not the selection index. The index can therefore point past the
    // new cells.
    EXPECT_EQ(Strip->GetCurrSelection(), 2);  // kept across a clear
    AddCells(1);
    EXPECT_EQ(Strip->GetCell(0)->GetTitle(), "1");
}

TEST_F(StripTest, ALongFileNameWidensItsCellAndNoLabelIsCut)
{
    // The strip narrower than the row: its cells must still get their width.
    Strip->SetSize(0, 0, 300, 600);
    const std::string longName = "A_long_name_of_a_photograph_from_the_pond_north_2024.jpg";
    AddCells(1);
    Strip->AddPattern("/field/" + longName, &Pattern, nullptr);
    AddCells(2);
    Strip->SetAnimalNames(0, {"KM00001", "KM00002", "KM00003", "KM00004"});
    Strip->RecalcScrollbars();

    const wxSize plain = Strip->GetCell(0)->GetSize(), wide = Strip->GetCell(1)->GetSize();
    // A plain cell is 20 + 80 = 100 pixels wide.
    EXPECT_EQ(plain.x, PatW + 80);  // the widget and its side borders
    EXPECT_GT(wide.x, PatW + 80);
    EXPECT_EQ(Strip->GetCell(2)->GetSize(), plain);
    // Every label as wide as its text and within its own cell.
    int labels = 0;
    for (wxWindow* child : Strip->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (!label)
            continue;
        ++labels;
        // The text's own extent: the toolkit may answer for the label's
        // earlier text.
        const wxSize text = label->GetTextExtent(label->GetLabelText());
        EXPECT_GE(label->GetSize().x, text.x) << label->GetLabelText();
        EXPECT_GE(label->GetSize().y, text.y) << label->GetLabelText();
    }
    // Four cells give 12 labels, three per cell (three cells give 9 further below).
    EXPECT_EQ(labels, 12);
    // Consecutive widget starts must lie at least the mean of the two cell widths apart. Example:
    // two plain cells of 100 need a gap of at least 100; the +1 allows for rounding when centring.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(WidgetOf(i)->GetPosition().x - WidgetOf(i - 1)->GetPosition().x + 1,  // centring rounds
                  (Strip->GetCell(i - 1)->GetSize().x + Strip->GetCell(i)->GetSize().x) / 2);
    // The range still reaches the last cell: the wide cell adds its units.
    int ppuX = 0, ppuY = 0;
    Strip->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    EXPECT_EQ(ppuX, plain.x);
    // The range must cover three plain cells plus the wide one, so the wide cell adds units beyond
    // the count of cells.
    EXPECT_GE(Strip->GetVirtualSize().x, plain.x * 3 + wide.x);
}

TEST_F(StripTest, PressesOnAWidgetReachTheStripInItsCoordinates)
{
    AddCells(3);
    bool motionSeen = false;
    wxPoint motionAt;
    Strip->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) {
        motionSeen = true;
        motionAt = e.GetPosition();
    });
    const wxPoint at = WidgetOf(1)->GetPosition();
    PressOn(WidgetOf(1), wxEVT_LEFT_DOWN, wxPoint(3, 4));
    ASSERT_EQ(Strip->Clicks.size(), 1u);
    EXPECT_EQ(Strip->Clicks[0].first, 1);
    // The widget-relative (3, 4) arrives at the strip shifted by the widget's position in the
    // strip.
    EXPECT_EQ(Strip->Clicks[0].second, at + wxPoint(3, 4));
    EXPECT_EQ(Strip->GetCurrSelection(), 1);

    PressOn(WidgetOf(2), wxEVT_RIGHT_DOWN, wxPoint(1, 1));
    PressOn(WidgetOf(0), wxEVT_MIDDLE_DOWN, wxPoint(1, 1));
    ASSERT_EQ(Strip->Clicks.size(), 3u);
    EXPECT_EQ(Strip->Clicks[1].first, 2);
    EXPECT_EQ(Strip->Clicks[2].first, 0);
    EXPECT_EQ(Strip->GetCurrSelection(), 1);  // only a left press selects

    PressOn(WidgetOf(0), wxEVT_MOTION, wxPoint(2, 2));
    EXPECT_TRUE(motionSeen);
    EXPECT_EQ(motionAt, WidgetOf(0)->GetPosition() + wxPoint(2, 2));

    // Labels and the room between the widgets belong to no cell.
    wxMouseEvent onLabel = Press(wxEVT_LEFT_DOWN, at - wxPoint(0, 5));
    Strip->GetEventHandler()->ProcessEvent(onLabel);
    EXPECT_EQ(Strip->Clicks.size(), 3u);
}

TEST_F(StripTest, TheSelectionBandIsRedAroundTheSelectedWidgetOnlyWithItsFlag)
{
    AddCells(3);
    Strip->SetSelection(1);
    const wxSize virt = Strip->GetVirtualSize();
    const auto draw = [&](wxDC& dc) { Strip->OnDraw(dc); };
    const wxPoint at = WidgetOf(1)->GetPosition();
    const wxPoint other = WidgetOf(2)->GetPosition();
    wxBitmap drawn = Drawn(virt.x, virt.y, draw);
    // The band covers 3 pixels outside the selected widget but not 7, and the unselected widget
    // gets none.
    EXPECT_EQ(PixelAt(drawn, at.x - 3, at.y + 10), *wxRED);
    EXPECT_EQ(PixelAt(drawn, at.x + 10, at.y - 3), *wxRED);
    EXPECT_EQ(PixelAt(drawn, at.x - 7, at.y + 10), *wxBLUE);
    EXPECT_EQ(PixelAt(drawn, other.x - 3, other.y + 10), *wxBLUE);

    Strip->RemoveDisplay(cWndScrolledPattern::SHOW_SELECTION);
    drawn = Drawn(virt.x, virt.y, draw);
    EXPECT_EQ(PixelAt(drawn, at.x - 3, at.y + 10), *wxBLUE);

    // The flags reach the cells at the next drawing, not before.
    const auto labelsShown = [&]() {
        int shown = 0;
        for (wxWindow* child : Strip->GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child) && child->IsShown())
                ++shown;
        }
        return shown;
    };
    // SetDisplay only stores the flags. The nine labels stay visible until OnDraw passes the flags
    // to the cells.
    Strip->SetDisplay(0);
    EXPECT_EQ(labelsShown(), 9);
    Drawn(virt.x, virt.y, draw);
    EXPECT_EQ(labelsShown(), 0);
}

// Counts the loads per animal; photographs "<dir>/<id>.png", or a missing
// file for the animals named in Moved.
class FakeDatabase : public IAnimalLoads {
public:
    sShownAnimal LoadAnimal(std::uint32_t id) override
    {
        // Each load adds one for its id and each free subtracts one. Held() of 0 means every
        // loaded animal was freed.
        ++Loads[id];
        sShownAnimal animal;
        animal.ID = id;
        animal.Name = "KM" + std::to_string(id);
        const std::string photo = Dir + "/" + std::to_string(id) + ".png";
        // Every animal shares the same Plain pattern and the same Belly, which lives as long as
        // this object.
        animal.patterns.push_back({photo, Pattern, &Belly});
        return animal;
    }
    void FreeAnimal(std::uint32_t id) override { --Loads[id]; }
    int Held() const
    {
        int held = 0;
        for (const auto& l : Loads)
            held += l.second;
        return held;
    }
    // Folder is declared before Dir, so Dir is initialised from an existing folder.
    testsupport::TempFolder Folder{"compview"};
    std::string Dir = Folder.path().string();
    std::map<std::uint32_t, int> Loads;
    std::shared_ptr<cStomachPattern> Pattern = std::make_shared<Plain>();
    cPixelCore Belly{sPoint(PatW, PatH)};
};

class CompViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_PatPlugin = &plugin();
        plugin().Freed = 0;
        app().Log.Lines.clear();
        // A real main frame is started, so the compare view exists with its panes, menus and
        // toolbar. The fake loads are attached before any test fills the candidates.
        Main = new cWndMain("Bellyprint - KM");
        Main->SetSize(1200, 900);
        app().WndMain = Main;
        Main->StartUp();
        View = dynamic_cast<cCompView*>(Main->GetView("CompView"));
        ASSERT_NE(View, nullptr);
        View->SetAnimalLoads(&Db);
    }
    void TearDown() override
    {
        // The view is released first so its loads are freed; only then can Held() be expected to
        // be 0.
        if (View)
            View->Release();
        EXPECT_EQ(Db.Held(), 0);
        Main->Destroy();
        app().WndMain = nullptr;
        wxTheApp->ProcessIdle();
    }
    void ShowResults(int n)
    {
        View->GetState().Results.clear();
        for (int i = 1; i <= n; ++i) {
            // Each candidate id i gets its photograph i.png, so the candidate frame has a file to
            // open.
            WritePhoto(Db.Dir, std::to_string(i) + ".png");
            View->GetState().Results.push_back(PatternID{std::uint32_t(i), 0});
        }
        View->GetWndRight()->UpdateContent();
    }
    void LoadPicture()
    {
        Photo = WritePhoto(Db.Dir, "new.png");
        auto stom = std::make_unique<cImage>(sPoint(PatW, PatH));
        // The second image is null. Photo is kept so later checks can compare file names.
        View->GetState().SetPicture(std::make_shared<Plain>(), std::move(stom), nullptr, Photo);
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // Commands go through the frame's current handler, which the view pushes while it is
        // current, so the view gets the first chance at them.
        Main->GetEventHandler()->ProcessEvent(event);
    }
    std::string ViewMenuShape()
    {
        std::string shape;
        for (wxMenuItem* item : Main->GetMenuBar()->GetMenu(1)->GetMenuItems())
            shape += item->GetItemLabelText().utf8_string() + (item->GetSubMenu() ? ">" : "") + "|";
        return shape;
    }

    cWndMain* Main = nullptr;
    cCompView* View = nullptr;
    FakeDatabase Db;
    std::string Photo;
};

TEST_F(CompViewTest, ToolsModesAndThePatternSubmenu)
{
    wxToolBar* tools = View->GetToolbar();
    ASSERT_EQ(tools->GetToolsCount(), 2u);
    EXPECT_EQ(tools->GetToolByPos(0)->GetLabel(), "New picture");
    EXPECT_EQ(tools->GetToolByPos(0)->GetId(), ID_NEW_PICTURE);
    EXPECT_EQ(tools->GetToolByPos(1)->GetLabel(), "Save as new animal");
    EXPECT_TRUE(tools->GetToolByPos(1)->GetNormalBitmap().IsOk());
    EXPECT_EQ(tools->GetName(), "CompView Toolbar");

    // The added tool is appended after the two built-in ones. Deleting an unknown id reports false
    // and changes nothing.
    EXPECT_TRUE(View->AddCommand(6499, "Other areas", "tip", wxBitmap(16, 16)));
    ASSERT_EQ(tools->GetToolsCount(), 3u);
    EXPECT_EQ(tools->GetToolByPos(2)->GetLabel(), "Other areas");
    EXPECT_EQ(tools->GetToolByPos(2)->GetShortHelp(), "tip");
    EXPECT_FALSE(View->DeleteCommand(6498));
    EXPECT_TRUE(View->DeleteCommand(6499));
    EXPECT_EQ(tools->GetToolsCount(), 2u);

    EXPECT_TRUE(View->ShowsOriginal());
    EXPECT_EQ(ViewMenuShape(), "Database|Compare|Single||Pattern>|");
    wxMenu* pattern = Main->GetMenuBar()->GetMenu(1)->FindItemByPosition(4)->GetSubMenu();
    EXPECT_EQ(pattern->FindItemByPosition(0)->GetItemLabelText(), "Two-color");
    EXPECT_EQ(pattern->FindItemByPosition(0)->GetHelp(), "Shows patterns in internal representation.");
    EXPECT_EQ(pattern->FindItemByPosition(1)->GetItemLabelText(), "Original");

    Command(ID_PATTERN_TWOCOLOR);
    EXPECT_FALSE(View->ShowsOriginal());
    Command(ID_PATTERN_ORIGINAL);
    EXPECT_TRUE(View->ShowsOriginal());

    // Commands outside the two modes go on to the frame.
    Command(ID_VIEW_DATABASE);
    EXPECT_EQ(Main->GetCurrentView()->GetName(), "DBView");
    EXPECT_EQ(ViewMenuShape(), "Database|Compare|Single||");
    EXPECT_EQ(Main->GetEventHandler(), Main);
    Command(ID_PATTERN_TWOCOLOR);  // the view is not current: nothing changes
    EXPECT_TRUE(View->ShowsOriginal());
    Command(ID_VIEW_COMPARE);
    EXPECT_EQ(ViewMenuShape(), "Database|Compare|Single||Pattern>|");
}

TEST_F(CompViewTest, TwoColorSwitchesBothPanesToPatterns)
{
    LoadPicture();
    ShowResults(2);
    View->UpdateContent();
    const auto draw = [&](wxDC& dc) { View->GetWndRight()->OnDraw(dc); };
    // Drawing the right pane hands the current mode to its cells. The first draw shows candidates
    // in image mode, the second in pattern mode.
    Drawn(10, 10, draw);
    cPatWidget* candidate = View->GetWndRight()->GetCell(0)->GetWidget();
    EXPECT_TRUE(candidate->IsImageMode());
    Command(ID_PATTERN_TWOCOLOR);
    Drawn(10, 10, draw);
    EXPECT_FALSE(candidate->IsImageMode());
    // The left pane is not switched by the command itself; ApplyDisplayMode does it.
    View->GetWndLeft()->ApplyDisplayMode();
    EXPECT_FALSE(View->GetWndLeft()->GetPatWidget()->IsImageMode());
}

// Answers every message box with a fixed button and records its text; the
// picture chooser is cancelled (GTK's chooser takes a path only once shown).
class BoxAnswer : public wxModalDialogHook {
public:
    // Registered for the hook's lifetime, so each test limits the automatic answers to its own
    // block.
    explicit BoxAnswer(int answer) : Answer(answer) { Register(); }
    ~BoxAnswer() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        // A file dialog counts as a chooser and is cancelled. Its text is not recorded.
        if (dynamic_cast<wxFileDialog*>(dialog)) {
            ++Choosers;
            return wxID_CANCEL;
        }
        // Only message boxes have their text recorded; other dialogs just get Answer.
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            Texts.push_back(box->GetMessage().utf8_string());
        return Answer;
    }
    void Exit(wxDialog*) override {}
    int Answer;
    int Choosers = 0;
    std::vector<std::string> Texts;
};

TEST_F(CompViewTest, LeavingWithAPatternAsksAndNoKeepsEverything)
{
    LoadPicture();
    View->UpdateContent();
    {
        // No keeps the view current with its pattern, submenu and pushed handler.
        BoxAnswer no(wxID_NO);
        Command(ID_VIEW_SINGLE);
        ASSERT_EQ(no.Texts.size(), 1u);
        EXPECT_EQ(no.Texts[0],
                  "Do you really want to leave the view?\nAll currently loaded pictures and patterns will get lost!");
    }
    EXPECT_EQ(Main->GetCurrentView(), View);
    EXPECT_NE(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(ViewMenuShape(), "Database|Compare|Single||Pattern>|");
    EXPECT_NE(Main->GetEventHandler(), Main);
    {
        // Yes switches views, frees the pattern once, closes the picture frames and empties the
        // name label. The file name is kept.
        BoxAnswer yes(wxID_YES);
        Command(ID_VIEW_SINGLE);
    }
    EXPECT_EQ(Main->GetCurrentView()->GetName(), "SingleView");
    EXPECT_EQ(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(View->GetCurrentStomImage(), nullptr);
    EXPECT_EQ(View->GetCurrentFileName(), Photo);
    EXPECT_EQ(plugin().Freed, 1);
    EXPECT_EQ(LivePicFrames(View->GetWndLeft()), 0);
    EXPECT_EQ(View->GetWndLeft()->GetPicName()->GetLabel(), "");
}

// A main frame whose menus refuse every path.
class RefusingFrame : public wxFrame, public IWndMain {
public:
    RefusingFrame() : wxFrame(nullptr, wxID_ANY, "refusing") {}
    cView* GetView(const std::string&) const override { return nullptr; }
    wxMenuItem* AddMenu(const std::string& path, wxMenu*) override
    {
        // Throws for every menu path, so BecomeCurrent fails partway. RemoveMenu only counts its
        // calls.
        throw std::runtime_error("WndMain: Menu " + path + " command does not exist!");
    }
    void RemoveMenu(wxMenuItem*) override { ++Removed; }
    int Removed = 0;
};

TEST(CompViewAlone, AFailedBecomeCurrentLeavesNothingHalfDone)
{
    g_PatPlugin = &plugin();
    auto* frame = new RefusingFrame;
    app().WndMain = frame;
    auto* view = new cCompView(frame);
    // After the failure the frame's handler is its own again and no menu was added. ReleaseCurrent
    // then succeeds without removing anything.
    EXPECT_THROW(view->BecomeCurrent(), std::runtime_error);
    EXPECT_EQ(frame->GetEventHandler(), frame);
    EXPECT_FALSE(view->HasPatternMenu());
    EXPECT_TRUE(view->ReleaseCurrent());
    EXPECT_EQ(frame->Removed, 0);
    EXPECT_EQ(frame->GetEventHandler(), frame);
    app().WndMain = nullptr;
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(CompViewTest, TheLeftPaneShowsNameWidgetAndOneFrameAtTheLeftEdge)
{
    LoadPicture();
    cWndLeft* left = View->GetWndLeft();
    View->UpdateContent();
    // Two updates in a row must still leave exactly one picture frame.
    View->UpdateContent();
    EXPECT_EQ(LivePicFrames(left), 1);
    wxZoomedPicFrame* frame = left->GetOrigPicFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPosition().x, 10);
    EXPECT_EQ(frame->GetFileName(), Photo);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(Photo));
    EXPECT_EQ(left->GetPicName()->GetLabel(), "new.png");
    EXPECT_EQ(left->GetPatWidget()->GetPattern(), View->GetCurrentPattern());
    EXPECT_EQ(left->GetPatWidget()->GetImage(), View->GetCurrentStomImage());

    // Closed by the window system: forgotten, and the next update makes a new one.
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(left->GetOrigPicFrame(), nullptr);
    View->UpdateContent();
    EXPECT_EQ(LivePicFrames(left), 1);
    EXPECT_TRUE(app().Log.Errors().empty());
}

TEST_F(CompViewTest, TenResultsGiveTenCellsAndTheWheelMovesTheGreenMark)
{
    ShowResults(10);
    cWndRight* right = View->GetWndRight();
    ASSERT_EQ(right->GetCount(), 10);
    // Ten cells hold ten loads until Release frees them.
    EXPECT_EQ(Db.Held(), 10);
    EXPECT_EQ(right->GetCell(3)->GetAnimalName(), "KM4");
    EXPECT_EQ(right->GetCell(3)->GetTitle(), "4");

    wxZoomedPicFrame* frame = right->GetCurrPicFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "KM1");
    // The candidate frame starts at half the main frame's width and belongs to the view, not to
    // the pane.
    EXPECT_EQ(frame->GetPosition().x, Main->GetSize().x / 2);
    EXPECT_EQ(frame->GetParent(), View);

    const auto green = [&](int cell) {
        const wxSize virt = right->GetVirtualSize();
        const wxBitmap drawn = Drawn(virt.x, virt.y, [&](wxDC& dc) { right->OnDraw(dc); });
        // Cell positions are scrolled, so they are converted before reading the unscrolled bitmap.
        // The green mark is sampled 6 pixels left of the widget.
        const wxPoint at = right->CalcUnscrolledPosition(right->GetCell(cell)->GetWidget()->GetPosition());
        return PixelAt(drawn, at.x - 6, at.y + 10) == wxColour(0, 128, 0);
    };
    EXPECT_TRUE(green(0));
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Any negative rotation moves one cell on: -120 through the view and -1 through the strip give
    // position 2. Zero moves back to 1.
    wheel.m_wheelRotation = -120;
    View->OnMouseWheel(wheel);
    wheel.m_wheelRotation = -1;
    right->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(right->GetScrollPos(wxHORIZONTAL), 2);
    EXPECT_TRUE(green(2));
    EXPECT_FALSE(green(0));
    wheel.m_wheelRotation = 0;  // no rotation counts as up
    View->OnMouseWheel(wheel);
    EXPECT_EQ(right->GetScrollPos(wxHORIZONTAL), 1);

    // Realised and laid out by the toolkit, the strip keeps its range and place.
    Settle();
    EXPECT_EQ(right->GetScrollPos(wxHORIZONTAL), 1);
    wheel.m_wheelRotation = -120;
    View->OnMouseWheel(wheel);
    EXPECT_EQ(right->GetScrollPos(wxHORIZONTAL), 2);
    Settle();
    EXPECT_EQ(right->GetScrollPos(wxHORIZONTAL), 2);

    // Release frees every load, removes all cells and closes the candidate frame.
    View->Release();
    EXPECT_EQ(Db.Held(), 0);
    EXPECT_EQ(right->GetCount(), 0);
    EXPECT_EQ(right->GetCurrPicFrame(), nullptr);
}

TEST_F(CompViewTest, AnotherCellReplacesTheCandidateFrameTheSameCellKeepsIt)
{
    ShowResults(3);
    cWndRight* right = View->GetWndRight();
    wxZoomedPicFrame* first = right->GetCurrPicFrame();
    ASSERT_NE(first, nullptr);
    // Left and middle presses on the same cell keep this moved frame rather than reopening it.
    first->Move(first->GetPosition() + wxPoint(7, 7));  // where the user put it

    PressOn(right->GetCell(0)->GetWidget(), wxEVT_LEFT_DOWN, wxPoint(2, 2));
    EXPECT_EQ(right->GetCurrPicFrame(), first);
    PressOn(right->GetCell(0)->GetWidget(), wxEVT_MIDDLE_DOWN, wxPoint(2, 2));
    EXPECT_EQ(right->GetCurrPicFrame(), first);

    PressOn(right->GetCell(2)->GetWidget(), wxEVT_LEFT_DOWN, wxPoint(2, 2));
    EXPECT_EQ(right->GetCurrSelection(), 2);
    wxZoomedPicFrame* second = right->GetCurrPicFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetTitle(), "KM3");
    EXPECT_EQ(second->GetFileName(), Db.Dir + "/3.png");
    // ProcessIdle finishes the old frame's deferred destruction, so only the new frame is counted.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(LivePicFrames(View), 1);

    // A refill keeps the selection; with fewer cells no frame opens.
    ShowResults(2);
    EXPECT_EQ(right->GetCurrSelection(), 2);
    EXPECT_EQ(right->GetCurrPicFrame(), nullptr);
    std::uint32_t id = 0;
    EXPECT_FALSE(right->AnimalOfCell(right->GetCurrSelection(), id));
}

TEST_F(CompViewTest, AMissingCandidatePhotographIsOneErrorAndTheCellsStay)
{
    // Only 42.png exists. Both cells are made, but the selected first cell's missing photograph
    // gives exactly one error and no frame.
    View->GetState().Results = {PatternID{41, 0}, PatternID{42, 0}};
    WritePhoto(Db.Dir, "42.png");
    View->GetWndRight()->UpdateContent();
    EXPECT_EQ(View->GetWndRight()->GetCount(), 2);
    EXPECT_EQ(View->GetWndRight()->GetCurrPicFrame(), nullptr);
    EXPECT_EQ(app().Log.Errors(), (std::vector<std::string>{"E [] Cannot load image " + Db.Dir + "/41.png: not found"}));
    EXPECT_EQ(LivePicFrames(View), 0);
}

TEST_F(CompViewTest, ACandidatePhotographThatIsAFifoIsRefusedNotOpened)
{
    // Opening it would wait for a writer for ever.
    View->GetState().Results = {PatternID{41, 0}};
    // A FIFO at the candidate's photograph path must be refused by file type before any attempt to
    // open it.
    ASSERT_EQ(mkfifo((Db.Dir + "/41.png").c_str(), 0600), 0);
    View->GetWndRight()->UpdateContent();
    EXPECT_EQ(View->GetWndRight()->GetCurrPicFrame(), nullptr);
    EXPECT_EQ(app().Log.Errors(),
              (std::vector<std::string>{"E [] Cannot load image " + Db.Dir + "/41.png: not a regular file"}));
}

TEST_F(CompViewTest, AnEmptyResultListShowsNothing)
{
    ShowResults(0);
    EXPECT_EQ(View->GetWndRight()->GetCount(), 0);
    EXPECT_EQ(View->GetWndRight()->GetCurrPicFrame(), nullptr);
    const auto draw = [&](wxDC& dc) { View->GetWndRight()->OnDraw(dc); };
    // With no cells, drawing leaves the background untouched.
    EXPECT_EQ(PixelAt(Drawn(50, 50, draw), 10, 10), *wxBLUE);
}

// The storing road as far as the candidate pane sees it: it empties the pane.
class AssociatingView : public cCompView {
public:
    using cCompView::cCompView;
    void AssociateCurrent(unsigned int animalID) override
    {
        // Records the id, then empties the view as the storing road does, so the test can check
        // that the cell outlives the event that asked for it.
        Associated.push_back(animalID);
        Release();
    }
    std::vector<unsigned int> Associated;
};

TEST_F(GuiTest, ThePopupCommandAssociatesOnceTheCellsEventIsOver)
{
    app().WndMain = Frame;
    auto* view = new AssociatingView(Frame);
    view->SetSize(Frame->GetClientSize());
    FakeDatabase db;
    view->SetAnimalLoads(&db);
    view->GetState().Results = {PatternID{5, 0}, PatternID{6, 0}};
    cWndRight* right = view->GetWndRight();
    right->UpdateContent();
    // Selects cell 1, whose animal is 6.
    PressOn(right->GetCell(1)->GetWidget(), wxEVT_LEFT_DOWN, wxPoint(1, 1));

    wxCommandEvent associate(wxEVT_MENU, ID_ASSOCIATE);
    // The command only queues the association. It runs at ProcessPendingEvents, after the cell's
    // event handling has finished.
    right->GetEventHandler()->ProcessEvent(associate);
    EXPECT_TRUE(view->Associated.empty());  // the cell still exists meanwhile
    EXPECT_EQ(right->GetCount(), 2);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(view->Associated, (std::vector<unsigned int>{6}));
    EXPECT_EQ(right->GetCount(), 0);
    EXPECT_EQ(db.Held(), 0);

    // No cell at the selection: nothing to associate.
    right->GetEventHandler()->ProcessEvent(associate);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(view->Associated.size(), 1u);
}

// A pattern plugin whose marking makes the plain pattern at once, or fails.
class MarkingPlugin : public StubPatPlugin {
public:
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>& pattern, cImage*& stom,
                                cImage*& second) override
    {
        // Throws before assigning anything, so a failing run leaves pattern and images untouched.
        if (!Error.empty())
            throw std::runtime_error(Error);
        pattern = std::make_unique<Plain>();
        // The stomach image is handed out as a new raw pointer; the second image is null.
        stom = new cImage(sPoint(PatW, PatH));
        second = nullptr;
        return true;
    }
    std::string Error;
};

// The module data: the candidates come from the fake database, a new animal
// is recorded by name.
class FakeModuleData : public ICompViewData {
public:
    sShownAnimal LoadAnimal(std::uint32_t id) override { return Db.LoadAnimal(id); }
    void FreeAnimal(std::uint32_t id) override { Db.FreeAnimal(id); }
    void ExecuteAnalyzePlugins(cStomachPattern&, const cImage&, const std::string&) override {}
    std::vector<PatternID> GetMostSimiliar(const cStomachPattern*, unsigned count) override
    {
        std::vector<PatternID> ids;
        // Up to three candidates, ids 1 to min(count, 3).
        for (std::uint32_t i = 1; i <= std::min(count, 3u); ++i)
            ids.push_back(PatternID{i, 0});
        return ids;
    }
    std::string AddNewAnimal(const sAnimalData::Pattern& record) override
    {
        // Records the picture file and names every new animal "TST00001".
        Stored.push_back(record.Filename);
        return "TST00001";
    }
    void AddPatternToAnimal(std::uint32_t, const sAnimalData::Pattern&) override {}
    std::string GetAnimalName(std::uint32_t id) override { return "TST" + std::to_string(id); }
    int CanBeAnalyzed(const std::string&) override { return 0; }
    FakeDatabase Db;
    std::vector<std::string> Stored;
};

class CompViewRoadTest : public CompViewTest {
protected:
    void SetUp() override
    {
        CompViewTest::SetUp();
        // After the base SetUp, g_PatPlugin points at this fixture's Marking, which lives until
        // the fixture ends.
        g_PatPlugin = &Marking;
        View->SetModuleData(&Data);
        // Photographs go into the module data's own database folder, not into the base fixture's.
        for (int i = 1; i <= 3; ++i)
            WritePhoto(Data.Db.Dir, std::to_string(i) + ".png");
        Photo = WritePhoto(Data.Db.Dir, "new.png");
        // Every emission of PictureSaved is recorded as "file -> animal".
        View->PictureSaved.connect([this](const std::string& file, const std::string& animal) {
            Saved.push_back(file + " -> " + animal);
        });
    }
    void TearDown() override
    {
        if (View)
            View->Release();
        // This fixture's loads are checked here. The base TearDown then checks its own database.
        EXPECT_EQ(Data.Db.Held(), 0);
        CompViewTest::TearDown();
    }
    void Tool(int id)
    {
        // The tool event is sent to the toolbar's handler with the toolbar as its object, as a
        // click would send it.
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(View->GetToolbar());
        View->GetToolbar()->GetEventHandler()->ProcessEvent(event);
    }
    MarkingPlugin Marking;
    FakeModuleData Data;
    std::vector<std::string> Saved;
};

TEST_F(CompViewRoadTest, ThePictureFillsBothPanesAndSaveAsNewEmptiesThemAgain)
{
    View->LoadPicture(Photo);
    ASSERT_NE(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(View->GetCurrentFileName(), Photo);
    EXPECT_EQ(View->GetWndLeft()->GetPatWidget()->GetPattern(), View->GetCurrentPattern());
    EXPECT_EQ(View->GetWndRight()->GetCount(), 3);
    EXPECT_EQ(Data.Db.Held(), 3);
    {
        // OK closes the success box, whose text shows the module data's name.
        BoxAnswer ok(wxID_OK);
        Tool(ID_SAVE_AS_NEW);
        EXPECT_EQ(ok.Texts, (std::vector<std::string>{"New image with picture file " + Photo +
                                                      " was succesfully saved with name TST00001!"}));
    }
    EXPECT_EQ(Data.Stored, (std::vector<std::string>{Photo}));
    EXPECT_EQ(Saved, (std::vector<std::string>{Photo + " -> TST00001"}));
    EXPECT_EQ(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(View->GetWndRight()->GetCount(), 0);
    EXPECT_EQ(Data.Db.Held(), 0);
    EXPECT_TRUE(app().Log.Errors().empty());
    {
        // After the save the view holds no pattern, so leaving asks no question.
        BoxAnswer no(wxID_NO);
        Command(ID_VIEW_SINGLE);
        EXPECT_TRUE(no.Texts.empty());  // nothing left to lose
    }
    EXPECT_EQ(Main->GetCurrentView()->GetName(), "SingleView");
}

TEST_F(CompViewRoadTest, NewPictureRunsTheChooserAndACancelLeavesTheViewEmpty)
{
    // The chooser is cancelled here; the chosen file's road is tested headless.
    {
        // There is no pattern, so the only dialog is the chooser, which the hook cancels.
        BoxAnswer cancel(wxID_YES);
        Tool(ID_NEW_PICTURE);
        EXPECT_EQ(cancel.Choosers, 1);
        EXPECT_TRUE(cancel.Texts.empty());  // no pattern: no "Continue?"
    }
    View->LoadPicture(Photo);
    ASSERT_NE(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(View->GetWndRight()->GetCount(), 3);
    {
        // Yes to "Continue?" drops the pattern before the chooser opens. The cancelled chooser
        // then leaves both panes empty, and the last log line is the journal's.
        BoxAnswer cancel(wxID_YES);
        Tool(ID_NEW_PICTURE);
        ASSERT_EQ(cancel.Texts.size(), 1u);
        EXPECT_EQ(cancel.Texts[0], "The current pattern has not been associated. Loading a new picture delete the "
                                   "current one. Do you wish to continue?");
        EXPECT_EQ(cancel.Choosers, 1);
    }
    EXPECT_EQ(View->GetCurrentPattern(), nullptr);
    EXPECT_EQ(View->GetWndRight()->GetCount(), 0);
    EXPECT_EQ(app().Log.Lines.back(), "J Showing 'New Animal' dialog");
}

TEST_F(CompViewRoadTest, ABatchSubscriberClosesTheMainFrameAfterTheStoreWithoutAQuestion)
{
    View->LoadPicture(Photo);
    // What the application object does in batch mode: a close request queued.
    View->PictureSaved.connect([this](const std::string&, const std::string&) {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, Main->GetId());
        close.SetEventObject(Main);
        close.SetCanVeto(true);
        Main->GetEventHandler()->AddPendingEvent(close);
    });
    BoxAnswer ok(wxID_OK);
    Tool(ID_SAVE_AS_NEW);
    EXPECT_EQ(Saved.size(), 1u);
    // Until the pending events run, the frame is not scheduled for destruction, so the view
    // completed its steps without being destroyed.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(Main));  // the view finished its steps first
    wxTheApp->ProcessPendingEvents();
    // The view goes with the frame's children, so it is cleared to keep TearDown from releasing
    // it.
    View = nullptr;  // gone with the frame's children
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(Main));
    // The success box is the only dialog. Closing asked nothing because the save left no pattern.
    EXPECT_EQ(ok.Texts.size(), 1u);  // the success box only: leaving asked nothing
    EXPECT_EQ(Data.Db.Held(), 0);
}

TEST_F(CompViewRoadTest, APluginErrorIsShownAndTheViewGoesOn)
{
    // The plugin's error text is logged as the only error and leaves no pattern. The next load
    // with the error cleared succeeds.
    Marking.Error = "the outline could not be found";
    View->LoadPicture(Photo);
    EXPECT_EQ(app().Log.Errors(), (std::vector<std::string>{"E [] the outline could not be found"}));
    EXPECT_EQ(View->GetCurrentPattern(), nullptr);
    Marking.Error.clear();
    View->LoadPicture(Photo);
    EXPECT_NE(View->GetCurrentPattern(), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Installs a TestApp as the application object, which app() relies on.
    return RunWxTests(argc, argv, new TestApp);
}
