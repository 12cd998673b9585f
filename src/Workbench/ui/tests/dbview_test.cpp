// The database view and the single view under Xvfb, over a pattern database
// in a scratch folder and a fake connector; message boxes are answered
// through the modal-dialog hook.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DBView.h"
#include "Globals.h"
#include "IApp.h"
#include "PatDisplay.h"
#include "PatWidget.h"
#include "SingleView.h"
#include "WndScrolledPattern.h"
#include "dbview_fakes.h"
#include "gui_test_support.h"
#include "host_app_fakes.h"
#include "wxZoomedPicFrame.h"
#include "wxZoomedPicWidget.h"

namespace fs = std::filesystem;

namespace {

using TestApp = SettinglessApp;

// Casts the global application object back to the test's app type; this holds because main hands
// RunWxTests a TestApp, and the tests read its Log to see what the views reported.
TestApp& app() { return *static_cast<TestApp*>(wxTheApp); }

// Answers the boxes in order (then No) and records caption and message.
class Boxes : public wxModalDialogHook {
public:
    // Registering in the constructor and unregistering in the destructor tie the hook to a scope,
    // so each block answers only the boxes shown while its Boxes object lives.
    explicit Boxes(std::deque<int> answers = {}) : Answers(std::move(answers)) { Register(); }
    ~Boxes() override { Unregister(); }
    // Every modal dialog passes through here, but only message boxes are recorded. Any value other
    // than wxID_NONE makes the toolkit skip showing the dialog and return that value from
    // ShowModal, so no box ever blocks the test.
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            Shown.push_back(box->GetTitle().utf8_string() + ": " + box->GetMessage().utf8_string());
        // For example, Boxes({wxID_YES}) answers the first box Yes and each later one No. This is
        // why a single Yes in the one-pattern case still ends after one box.
        if (Answers.empty())
            return wxID_NO;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::deque<int> Answers;
    std::vector<std::string> Shown;
};

// Searches the whole window subtree depth-first for the first window that has this id and is also
// a T. A window with the right id but the wrong type does not stop the search. Returns null when
// nothing matches.
template <class T>
T* Child(wxWindow* root, int id)
{
    for (wxWindow* child : root->GetChildren()) {
        if (child->GetId() == id)
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        if (T* found = Child<T>(child, id))
            return found;
    }
    return nullptr;
}

// Uses the same depth-first order but matches on type alone, so when several widgets share the
// type, the first one in child order is returned.
template <class T>
T* ChildOfType(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = ChildOfType<T>(child))
            return found;
    }
    return nullptr;
}

// Looks only at the direct children of parent. Frames already scheduled for destruction are
// skipped, so a closed frame drops out of the tests' count checks.
std::vector<wxZoomedPicFrame*> PicFrames(wxWindow* parent)
{
    std::vector<wxZoomedPicFrame*> frames;
    for (wxWindow* child : parent->GetChildren())
        if (auto* frame = dynamic_cast<wxZoomedPicFrame*>(child))
            if (!frame->IsBeingDeleted())
                frames.push_back(frame);
    return frames;
}

// White pixels the frame's picture widget draws; the photographs have none.
int WhitePixels(wxZoomedPicFrame& frame)
{
    wxZoomedPicWidget& widget = *frame.GetWidget();
    const wxSize size = widget.GetClientSize();
    // Renders off screen. The widget draws into a 24-bit bitmap cleared to black, so only pixels
    // the widget itself paints pure white are counted.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        widget.DoDraw(dc);
    }
    // The image is taken only after the memory DC's scope has ended, once the bitmap is no longer
    // selected into the DC.
    const wxImage image = bitmap.ConvertToImage();
    int white = 0;
    // Only exact (255, 255, 255) pixels count, so tests compare with 0 or with a lower bound such
    // as 50 rather than with an exact figure.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            white += image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
    return white;
}

// A stored outline with a crop rectangle and a two-row contour array in relative coordinates. The
// outline test expects it to produce white pixels, unlike the variant whose contour is an object.
const char* Outline = R"({"cropRect": {"tl": {"x": 0.1, "y": 0.1}, "br": {"x": 0.9, "y": 0.9}},
    "contour": [{"left": {"x": 0.2, "y": 0}, "right": {"x": 0.8, "y": 0}},
                {"left": {"x": 0.2, "y": 1}, "right": {"x": 0.8, "y": 1}}]})";

class ViewTest : public ::testing::Test {
protected:
    // Points the pattern plugin and the database source at the scratch database and the fake
    // connector before any view is built. The lambda reads Scratch.Db each time it is called, so
    // records added later in a test are seen.
    void SetUp() override
    {
        g_PatPlugin = &Scratch.Plugin;
        // Clears the lines left by earlier tests, so Errors() checks see only this test's output.
        app().Log.Lines.clear();
        SetModuleDatabaseSource([this] { return sModuleDatabase{Scratch.Db.get(), &Connector}; });
        Frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(1000, 700));
        Frame->Show();
    }
    void TearDown() override
    {
        // Destroy only schedules deletion of a top-level window. ProcessIdle carries the deletion
        // out, so the frame and its views are gone before the database source is reset to null.
        Frame->Destroy();
        wxTheApp->ProcessIdle();
        SetModuleDatabaseSource(nullptr);
    }
    cDBView* MakeDBView()
    {
        auto* view = new cDBView(Frame);
        view->Show();
        // Layout after Show gives the new view its real size inside the frame.
        Frame->Layout();
        return view;
    }
    // Delivers the button event straight to the button's handler instead of simulating a mouse
    // click, so disabled buttons still receive it. The empty-database test relies on this to press
    // every disabled button.
    void Press(wxWindow* view, int id)
    {
        auto* button = Child<wxButton>(view, id);
        // A failing ASSERT here returns only from Press; the calling test goes on.
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Returns the counter label as shown, for example "2 / 3" for the second of three patterns, or
    // empty when nothing is shown.
    std::string Counter(wxWindow* view) { return Child<wxStaticText>(view, 1006)->GetLabel().utf8_string(); }
    std::string Field(wxWindow* view, int id) { return Child<wxTextCtrl>(view, id)->GetValue().utf8_string(); }

    ScratchDatabase Scratch;
    FakeConnector Connector;
    wxFrame* Frame = nullptr;
};

}  // namespace

TEST_F(ViewTest, EmptyDatabaseShowsNothingAndEveryButtonIsHarmless)
{
    cDBView* view = MakeDBView();
    EXPECT_EQ(Child<wxListBox>(view, 1007)->GetCount(), 0u);
    EXPECT_EQ(Counter(view), "");
    EXPECT_EQ(Field(view, 1011) + Field(view, 1012), "");
    EXPECT_EQ(ChildOfType<cPatWidget>(view)->GetPattern(), nullptr);
    for (int id : {1000, 1001, 1002, 1003, 1004})
        EXPECT_FALSE(Child<wxButton>(view, id)->IsEnabled()) << id;
    // Two Yes answers are queued, so no box being shown proves that none of the presses reached a
    // confirmation question.
    Boxes boxes({wxID_YES, wxID_YES});
    for (int id : {1000, 1001, 1002, 1003, 1004})
        Press(view, id);
    view->BecomeCurrent();
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_TRUE(app().Log.Errors().empty());
    EXPECT_TRUE(PicFrames(view).empty());

    // The single view is never shown. On an empty table, its list and strip stay empty and
    // ReleaseCurrent still succeeds.
    auto* single = new cSingleView(Frame);
    single->BecomeCurrent();
    EXPECT_EQ(single->GetAnimalList()->GetCount(), 0u);
    EXPECT_EQ(single->GetStrip()->GetCount(), 0);
    EXPECT_TRUE(single->ReleaseCurrent());
    EXPECT_FALSE(single->AddCommand(1, "", "", wxNullBitmap));
    EXPECT_FALSE(view->DeleteCommand(1));
}

TEST_F(ViewTest, BrowsesPatternsAndShowsTheirFacts)
{
    const std::uint32_t id = Scratch.AddAnimal({"{}", Outline, "{}"});
    Scratch.AddAnimal({"{}"});
    cDBView* view = MakeDBView();
    auto* list = Child<wxListBox>(view, 1007);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "TST00001");
    EXPECT_EQ(list->GetSelection(), 0);
    // The first animal has three patterns and the list starts on it. Pressing 1003 jumps to 3 / 3,
    // and 1002 then steps forward, wrapping from 3 / 3 to 1 / 3.
    EXPECT_EQ(Counter(view), "1 / 3");
    Press(view, 1003);
    EXPECT_EQ(Counter(view), "3 / 3");
    Press(view, 1002);
    EXPECT_EQ(Counter(view), "1 / 3");
    Press(view, 1002);
    EXPECT_EQ(Counter(view), "2 / 3");
    EXPECT_EQ(Field(view, 1011), std::to_string(id));
    EXPECT_EQ(Field(view, 1012), "2");
    EXPECT_EQ(view->GetBrowser().ShownPattern()->Filename, Scratch.Dir() + "/photo2.png");
    EXPECT_TRUE(Child<wxCheckBox>(view, 1010)->IsEnabled());

    // Choosing the other animal starts at its first pattern.
    list->SetSelection(1);
    // SetSelection fires no event, so the handler is called with a hand-made event.
    wxCommandEvent select(wxEVT_LISTBOX, 1007);
    view->OnListChange(select);
    EXPECT_EQ(Counter(view), "1 / 1");
    // With a single pattern, stepping forward wraps onto itself and stays at 1 / 1.
    Press(view, 1002);
    EXPECT_EQ(Counter(view), "1 / 1");
    EXPECT_TRUE(app().Log.Errors().empty());
}

TEST_F(ViewTest, ShowOriginalDrawsTheOutlineOnlyWhenThereIsOne)
{
    Scratch.AddAnimal({"{}", Outline, R"({"cropRect": {"tl": {"x": 0, "y": 0}, "br": {"x": 1, "y": 1}},
                                          "contour": {"left": 1}})"});
    const std::uint32_t moved = Scratch.AddAnimal({"{}"});
    cDBView* view = MakeDBView();
    auto* contour = Child<wxCheckBox>(view, 1010);

    // No "cropRect": disabled, the tick kept, the picture alone.
    contour->SetValue(true);
    // Shows animal 1 at its first pattern, whose data is an empty object with no crop rectangle.
    view->UpdateUI(1, 0);
    EXPECT_FALSE(contour->IsEnabled());
    EXPECT_TRUE(contour->GetValue());
    Press(view, 1004);
    // Each press of 1004 adds another picture frame as a child of the view. Frames accumulate, so
    // index [n] is always the newest one.
    ASSERT_EQ(PicFrames(view).size(), 1u);
    EXPECT_EQ(WhitePixels(*PicFrames(view)[0]), 0);

    // With the outline: the white rectangle and edges over the picture.
    Press(view, 1002);
    EXPECT_TRUE(contour->IsEnabled());
    Press(view, 1004);
    ASSERT_EQ(PicFrames(view).size(), 2u);
    EXPECT_GT(WhitePixels(*PicFrames(view)[1]), 50);

    // "contour" stored as an object: the picture alone and the error.
    Press(view, 1002);
    Press(view, 1004);
    ASSERT_EQ(PicFrames(view).size(), 3u);
    EXPECT_EQ(WhitePixels(*PicFrames(view)[2]), 0);
    // Errors() returns the whole log so far, so this single entry means no other error was logged
    // across the three frames.
    EXPECT_EQ(app().Log.Errors(), (std::vector<std::string>{"E [] Not an array"}));

    // A photograph moved away: no frame, "Cannot load image" and the path.
    view->UpdateUI(moved, 0);
    const std::string photo = view->GetBrowser().ShownPattern()->Filename;
    // Renaming the photograph away makes loading fail. No frame is added, and the error names the
    // original path.
    fs::rename(photo, photo + ".moved");
    Press(view, 1004);
    EXPECT_EQ(PicFrames(view).size(), 3u);
    EXPECT_EQ(app().Log.Errors().back(), "E [] Cannot load image " + photo + ": not found");
}

TEST_F(ViewTest, DeleteAnimalAsksTwiceAndShowsTheNextAnimal)
{
    Scratch.AddAnimal({"{}", "{}", "{}"});
    Scratch.AddAnimal({"{}", "{}"});
    cDBView* view = MakeDBView();
    const sAnimalData first = view->GetBrowser().GetAnimal();
    // Only the second pattern's photograph is known to the fake connector. The external removal
    // therefore reports not-found for patterns 0 and 2, giving four boxes in all.
    Connector.Known[first.patterns[1].Filename] = "TST00001";
    {
        Boxes no({wxID_NO});
        Press(view, 1000);
        EXPECT_EQ(no.Shown, (std::vector<std::string>{
                                "Really?: Do you really want to delete the selected animal from the database?"}));
    }
    EXPECT_EQ(Child<wxListBox>(view, 1007)->GetCount(), 2u);
    {
        // Yes to both questions deletes the animal internally and then asks for the external
        // entries to be removed.
        Boxes yes({wxID_YES, wxID_YES});
        Press(view, 1000);
        ASSERT_EQ(yes.Shown.size(), 4u);
        EXPECT_EQ(yes.Shown[1], "Remove from external database?: The animal has been deleted from the internal "
                                "database. Do you also want to remove its entries from the external database?");
        // The two error boxes follow the confirmations: k = 0 lands in Shown[2] and k = 2 in
        // Shown[3].
        for (int k : {0, 2})
            EXPECT_EQ(yes.Shown[2 + k / 2], "An error occured while deletion.: Entry for individual " +
                                                first.patterns[k].Filename +
                                                " with name TST00001 not found in external database!");
    }
    auto* list = Child<wxListBox>(view, 1007);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetString(0), "TST00002");
    EXPECT_EQ(Counter(view), "1 / 2");
    EXPECT_FALSE(fs::exists(Scratch.Data("1_0.pat")));

    // The last animal: nothing is shown or usable afterwards.
    {
        // Yes then No deletes the internal entry, skips the external removal, and leaves the list
        // empty.
        Boxes yesNo({wxID_YES, wxID_NO});
        Press(view, 1000);
    }
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(Counter(view), "");
    EXPECT_EQ(ChildOfType<cPatWidget>(view)->GetPattern(), nullptr);
    for (int id : {1000, 1001, 1002, 1003, 1004})
        EXPECT_FALSE(Child<wxButton>(view, id)->IsEnabled()) << id;
}

TEST_F(ViewTest, DeletePatternAndAssociationsElsewhereShowInTheCount)
{
    const std::uint32_t one = Scratch.AddAnimal({"{}"});
    const std::uint32_t three = Scratch.AddAnimal({"{}", "{}", "{}"});
    cDBView* view = MakeDBView();
    {
        Boxes boxes({wxID_YES});
        Press(view, 1001);
        EXPECT_EQ(boxes.Shown, (std::vector<std::string>{
                                   "Impossible: For this animal only one pattern is saved. You have to delete the animal!"}));
    }
    // Shows the second of the three patterns, so Yes then No removes it internally and leaves two.
    view->UpdateUI(three, 1);
    {
        Boxes boxes({wxID_YES, wxID_NO});
        Press(view, 1001);
        EXPECT_EQ(boxes.Shown.size(), 2u);
    }
    EXPECT_EQ(Counter(view), "1 / 2");
    // The later pattern's file takes the deleted index: 2_1.pat remains and 2_2.pat is gone.
    EXPECT_TRUE(fs::exists(Scratch.Data("2_1.pat")));
    EXPECT_FALSE(fs::exists(Scratch.Data("2_2.pat")));

    // Associated elsewhere while the view showed the animal: coming back
    // reads it afresh.
    Scratch.Db->AddPatternToAnimal(one, Scratch.Record("{}"));
    view->BecomeCurrent();
    EXPECT_EQ(Counter(view), "1 / 2");
    // patternLoads is 1 for the animal changed elsewhere and 0 for the animal shown, while the
    // counter stays at 1 / 2.
    EXPECT_EQ(Scratch.Db->GetAnimal(one).patternLoads, 1);
    EXPECT_EQ(Scratch.Db->GetAnimal(three).patternLoads, 0);
}

TEST_F(ViewTest, SingleViewListsTheTableAndShowsItsPictures)
{
    Scratch.AddAnimal({"{}"});
    Scratch.AddAnimal({"{}"});
    const std::string a = Scratch.Photo("a_st.png"), b = Scratch.Photo("b_st.png"), c = Scratch.Photo("c_st.png");
    // Each record pairs a field path with a photograph. The record whose photo is missing is
    // skipped with a logged error, which is why four records give three cells while the list still
    // reads [4].
    Connector.Records["TST00001"] = {{"/field/2020/a.jpg", a}, {"/field/2020/gone.jpg", a + ".gone"},
                                     {"/field/2021/b.jpg", b}, {"/field/2021/c.jpg", c}};
    Connector.Records["TST00002"] = {{"/field/x.jpg", a}};
    auto* view = new cSingleView(Frame);
    view->Show();
    Frame->Layout();
    view->BecomeCurrent();
    wxListBox* list = view->GetAnimalList();
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "TST00001    [4]");
    EXPECT_EQ(list->GetString(1), "TST00002    [1]");
    EXPECT_EQ(list->GetSelection(), 0);
    cWndScrolledPattern* strip = view->GetStrip();
    ASSERT_EQ(strip->GetCount(), 3);
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (int i = 0; i < 3; ++i) {
        // Cells are titled by position counting from 1. Each cell keeps the file name from the
        // record's field path, not from the local photograph.
        EXPECT_EQ(strip->GetCell(i)->GetTitle(), std::to_string(i + 1));
        EXPECT_EQ(fs::path(strip->GetCell(i)->GetFileName()).filename(), names[i]);
    }
    EXPECT_EQ(app().Log.Errors(), (std::vector<std::string>{"E [] Cannot load image " + a + ".gone: not found"}));

    list->SetSelection(1);
    wxCommandEvent select(wxEVT_LISTBOX, 1000);
    view->OnSelChange(select);
    EXPECT_EQ(strip->GetCount(), 1);

    // Releasing empties the strip. Becoming current again selects the first animal and rebuilds
    // its three cells.
    EXPECT_TRUE(view->ReleaseCurrent());
    EXPECT_EQ(strip->GetCount(), 0);
    view->BecomeCurrent();
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(strip->GetCount(), 3);
}

int main(int argc, char** argv)
{
    // The app is created here, so app() and wxTheApp refer to a TestApp.
    return RunWxTests(argc, argv, new TestApp);
}
