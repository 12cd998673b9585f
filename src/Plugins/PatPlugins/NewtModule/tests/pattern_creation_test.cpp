// CreatePatternFromImage of the real plugin on generated photographs, driven
// through the marking dialog and the striking-areas dialog by scripted input.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/toplevel.h>

#include "CurvedRegionZoomedWidgetAlgorithm.h"
#include "PixelCore.h"
#include "StomachPattern.h"
#include "Image.h"
#include "host_fakes.h"
#include "newt_photo.h"
#include "wxZoomedPicWidget.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ChooseAction(wxDialog* dialog, int action)
{
    // Id 1001 is the marking dialog's radio box of mouse actions.
    auto* actions = dynamic_cast<wxRadioBox*>(dialog->FindWindow(1001));
    ASSERT_NE(actions, nullptr);
    // SetSelection alone sends no radio box event, so the event is built and processed by hand to
    // make the dialog react as it would to a click.
    actions->SetSelection(action);
    wxCommandEvent choose(wxEVT_RADIOBOX, 1001);
    choose.SetInt(action);
    choose.SetEventObject(actions);
    actions->GetEventHandler()->ProcessEvent(choose);
}

int CurrentAction(wxDialog* dialog)
{
    return dynamic_cast<wxRadioBox*>(dialog->FindWindow(1001))->GetSelection();
}

// A drag in relative coordinates of the picture the extraction widget shows.
void DragOnPicture(wxDialog* dialog, sPoint from, sPoint to)
{
    // The first picture widget is the one the photograph is cut on. RelToClicked turns relative
    // picture points into widget positions for the mouse events.
    auto* extractor = dynamic_cast<wxZoomedPicWidget*>(PictureWidgets(dialog)[0]);
    const sPoint a = extractor->RelToClicked(from), b = extractor->RelToClicked(to);
    LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
}

class PatternCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with an empty log and its own temporary folder named after the test, so
        // records and photographs stay apart.
        app.Log.Lines.clear();
        dataRoot = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The action record is written beside this folder, in dataRoot itself, where the tests
        // read it back.
        app.CmnDataDir = dataRoot + "/CmnData/";
        // The plugin gets no settings object and no main window.
        app.Settings = nullptr;
        app.WndMain = nullptr;
        // A fresh plugin for each test, bound to the fake application.
        plugin = Library().NewPlugin();
        plugin->SetApp(&app);
    }

    std::string Photo(const NewtPhoto& photo, const std::string& name, sRect* box)
    {
        // The photograph goes into the test folder, and box receives the body's padded box in
        // relative coordinates.
        const std::string file = dataRoot + "/" + name;
        *box = WriteNewtPhoto(photo, file);
        return file;
    }

    // A pattern marked by the given step; the message boxes shown meanwhile
    // go to messages.
    std::unique_ptr<cStomachPattern> Create(const std::string& photo, DialogDriver::Step marking,
                                            std::vector<std::string>* messages = nullptr)
    {
        // The marking step runs in the first dialog, and CompareWholePattern answers the
        // striking-areas dialog that follows.
        DialogDriver driver;
        driver.Then(std::move(marking));
        driver.Then(CompareWholePattern());
        std::unique_ptr<cStomachPattern> pattern;
        cImage* belly = nullptr;
        cImage* second = nullptr;
        // The returned belly image is the caller's to delete. second is not checked here.
        EXPECT_TRUE(plugin->CreatePatternFromImage(photo, pattern, belly, second));
        delete belly;
        // The messages are copied out while driver still exists.
        if (messages)
            *messages = driver.MessageBoxes;
        return pattern;
    }
    std::unique_ptr<cStomachPattern> Create(const std::string& photo, sRect box)
    {
        // The usual marking: cut around box and accept.
        return Create(photo, CutAnimalAndAccept(box));
    }

    FakeApp& app = TheFakeApp();
    std::string dataRoot;
    // Starts empty, with no deleter. SetUp fills it from the library's factory.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> plugin{nullptr, nullptr};
};

}  // namespace

TEST_F(PatternCreation, MarkingAndStrikingAreasGiveAPatternWithItsBellyImage)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);

    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
        // The newt's one extra command, and its five mouse actions.
        wxWindow* extra = dialog->FindWindow(10);
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(extra->GetLabel(), "Make Orthogonal");
        EXPECT_EQ(dialog->FindWindow(11), nullptr);
        auto* actions = dynamic_cast<wxRadioBox*>(dialog->FindWindow(1001));
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->GetCount(), 5u);
        EXPECT_EQ(actions->GetSelection(), 0);

        // Pressing OK before any cut shows the message expected below and leaves the dialog open.
        ClickButton(dialog, wxID_OK);  // nothing cut out yet
        EXPECT_TRUE(dialog->IsModal());
        CutAnimalAndAccept(box)(dialog);
        // The cut switched the algorithm to "Move points" by itself.
        EXPECT_EQ(actions->GetSelection(), 1);
    });
    driver.Then(CompareWholePattern());
    std::unique_ptr<cStomachPattern> pattern;
    cImage* belly = nullptr;
    // second starts non-null so the test can see the plugin set it to null.
    cImage notNull;
    cImage* second = &notNull;  // must become null
    ASSERT_TRUE(plugin->CreatePatternFromImage(photo, pattern, belly, second));
    // The plugin hands over the belly image, and the test takes ownership.
    std::unique_ptr<cImage> ownedBelly(belly);

    EXPECT_EQ(driver.DialogTitles, (std::vector<std::string>{"Creating the pattern", "Mark special areas"}));
    EXPECT_EQ(driver.MessageBoxes, (std::vector<std::string>{"You have to create the pattern first!"}));
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(belly, nullptr);
    EXPECT_EQ(second, nullptr);
    // The belly image has the plugin's pattern size.
    EXPECT_EQ(belly->GetSize(), sPoint(80, 320));
    EXPECT_EQ(typeid(*pattern), typeid(*plugin->GetPattern()));
    EXPECT_EQ(pattern->GetProperties().Get("OrigImageFileName").ToString(), photo);
    EXPECT_EQ(pattern->GetProperties().Get("__LookForAreas").ToString(), "0");
    EXPECT_NE(pattern->GetMetaString("contour"), "[]");
    EXPECT_NE(pattern->GetMetaString("cropRect").find("\"tl\""), std::string::npos);

    // The complete log, in order, from opening the marking dialog to success.
    const std::vector<LogLine> expected = {
        {"message", "Creating pattern extraction dialog...", "TemplatePatPlugin"},
        {"message", "Setting widget", "TemplatePatPlugin"},
        {"message", "Showing modal dialog...", "TemplatePatPlugin"},
        {"message", "Creating pattern object...", "TemplatePatPlugin"},
        {"message", "Creating images...", "TemplatePatPlugin"},
        {"message", "Setting properties...", "TemplatePatPlugin"},
        {"message", "Creating Striking Areas dialog...", "TemplatePatPlugin"},
        {"message", "Showing dialog...", "TemplatePatPlugin"},
        {"message", "Setting LookForAll-Property", "PatPlugin"},
        {"message", "Should look for entire pattern", "PatPlugin"},
        {"message", "Pattern succesfully created!", "TemplatePatPlugin"},
    };
    EXPECT_EQ(app.Log.Lines, expected);

    // The action record lies beside the common data folder.
    const std::string record = ReadFile(dataRoot + "/NewtModule_record.txt");
    // rfind from position 0 can only match at the start. This checks that the record begins with
    // the image name, the first action and a left press.
    EXPECT_EQ(record.rfind("Image newt.png\nAction 0\nOnLDown ", 0), 0u) << record;
    EXPECT_NE(record.find("\nOnLUp "), std::string::npos);
}

TEST_F(PatternCreation, CancelReturnsFalseAndKeepsThePreviousPattern)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);
    std::unique_ptr<cStomachPattern> pattern = plugin->GetPattern();
    cStomachPattern* previous = pattern.get();
    cImage* belly = nullptr;
    cImage* second = nullptr;

    DialogDriver driver;
    // Cancel in the marking dialog.
    driver.Then([](wxDialog* dialog) { ClickButton(dialog, wxID_CANCEL); });
    EXPECT_FALSE(plugin->CreatePatternFromImage(photo, pattern, belly, second));
    // The pattern passed in is left as it was, and no belly image is made.
    EXPECT_EQ(pattern.get(), previous);
    EXPECT_EQ(belly, nullptr);
    EXPECT_EQ(app.Log.Lines.back(), (LogLine{"warning", "Dialog did not return correctly!", "TemplatePatPlugin"}));

    // A second run rewrites the record: only its own actions remain.
    driver.Then([](wxDialog* dialog) {
        auto* extractor = dynamic_cast<wxZoomedPicWidget*>(PictureWidgets(dialog)[0]);
        const sPoint a = extractor->RelToClicked(sPoint(0.5f, 0.5f));
        SendMouse(extractor, wxEVT_LEFT_DOWN, wxPoint(a.x, a.y), true);
        SendMouse(extractor, wxEVT_LEFT_UP, wxPoint(a.x, a.y), false);
        ClickButton(dialog, wxID_CANCEL);
    });
    EXPECT_FALSE(plugin->CreatePatternFromImage(photo, pattern, belly, second));
    const std::string record = ReadFile(dataRoot + "/NewtModule_record.txt");
    EXPECT_EQ(record.rfind("Image newt.png\nAction 0\nOnLDown ", 0), 0u) << record;
    EXPECT_NE(record.find("\nOnLUp "), std::string::npos) << record;
    // Searching from position 1 finds no second Image line, so the first run's record is gone.
    EXPECT_EQ(record.find("Image", 1), std::string::npos) << record;
}

TEST_F(PatternCreation, TheSameAnimalScoresHigherThanAnotherAnimal)
{
    sRect box;
    NewtPhoto photo;
    const std::string first = Photo(photo, "first.png", &box);
    // Create must follow each Photo immediately, because the next Photo overwrites box.
    std::unique_ptr<cStomachPattern> a = Create(first, box);

    NewtPhoto again = photo;  // the same animal, moved and a little larger
    again.centreX += 14;
    again.centreY -= 10;
    again.halfWidth *= 1.04f;
    again.halfLength *= 1.04f;
    const std::string second = Photo(again, "second.png", &box);
    std::unique_ptr<cStomachPattern> b = Create(second, box);

    NewtPhoto other = photo;
    // Animal 7 has its own spot layout.
    other.animal = 7;
    const std::string third = Photo(other, "other.png", &box);
    std::unique_ptr<cStomachPattern> c = Create(third, box);

    ASSERT_TRUE(a && b && c);
    const float same = plugin->ComparePatterns(*a, *b);
    const float different = plugin->ComparePatterns(*a, *c);
    EXPECT_GT(same, different);
    // The scores are kept in the test report.
    RecordProperty("same", std::to_string(same));
    RecordProperty("different", std::to_string(different));
    // A pattern compared with itself scores 1.
    EXPECT_FLOAT_EQ(plugin->ComparePatterns(*a, *a), 1.0f);
}

TEST_F(PatternCreation, ARecordThatCannotBeOpenedDoesNotStopTheMarking)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);
    // The record file cannot be opened in a folder that does not exist.
    app.CmnDataDir = dataRoot + "/missing/CmnData/";  // its parent does not exist
    std::unique_ptr<cStomachPattern> pattern = Create(photo, box);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetProperties().Get("OrigImageFileName").ToString(), photo);
    // Marking does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dataRoot + "/missing"));
}

TEST_F(PatternCreation, UnreadablePhotographFailsBeforeAnyDialogAndLeavesTheOutputs)
{
    const std::string photo = dataRoot + "/broken.png";
    // A file with a .png name but text content.
    std::ofstream(photo) << "not an image";
    std::unique_ptr<cStomachPattern> pattern = plugin->GetPattern();
    cStomachPattern* previous = pattern.get();
    cImage* belly = nullptr;
    cImage* second = nullptr;
    // The top-level window count before the call, to check that no dialog is left behind.
    const size_t windows = wxTopLevelWindows.GetCount();

    DialogDriver driver;
    // The failure comes as an exception, raised before the driver sees any dialog.
    EXPECT_ANY_THROW(plugin->CreatePatternFromImage(photo, pattern, belly, second));
    EXPECT_TRUE(driver.DialogTitles.empty());
    EXPECT_EQ(pattern.get(), previous);
    EXPECT_EQ(belly, nullptr);
    // Top-level windows are destroyed at idle time, so pending ones are cleared before counting.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
}

// A cut box a little wider than the animal leaves the newt's automatic
// outline without a body: the user is told, stays in "Cut animal", and OK is
// refused until a cut finds the body.
TEST_F(PatternCreation, ACutThatFindsNoBodyIsReportedAndOkIsRefused)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);
    sRect wide = box;
    // 30 pixels of the 400-pixel width, on each side.
    wide.tl.x -= 30.0f / 400;
    wide.br.x += 30.0f / 400;

    std::vector<std::string> messages;
    std::unique_ptr<cStomachPattern> pattern = Create(
        photo,
        [&](wxDialog* dialog) {
            DragOnPicture(dialog, wide.tl, wide.br);
            // The failed cut keeps the action at 0.
            EXPECT_EQ(CurrentAction(dialog), 0);
            ClickButton(dialog, wxID_OK);
            // OK is refused and the dialog stays open.
            EXPECT_TRUE(dialog->IsModal());

            ClickButton(dialog, 1002);  // Reload, then the box around the body
            CutAnimalAndAccept(box)(dialog);
        },
        &messages);
    // The first message comes from the cut and the second from the refused OK.
    EXPECT_EQ(messages, (std::vector<std::string>{CurvedRegionZoomedWidgetAlgorithm::NoOutlineText,
                                                  "You have to create the pattern first!"}));
    ASSERT_NE(pattern, nullptr);
    EXPECT_NE(pattern->GetMetaString("contour"), "[]");
}

// A box drawn close around too small a part of the body: the image script of
// the automatic outline cannot work on it, and the user gets the program's
// own answer; after Reload the marking goes on as usual.
TEST_F(PatternCreation, APartTooSmallForTheOutlineIsReportedAndTheMarkingGoesOn)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);
    // 28 x 80 of the 400 x 800 photograph's pixels.
    const sRect small(sPoint(0.45f, 0.45f), sPoint(0.52f, 0.55f));

    std::vector<std::string> messages;
    std::unique_ptr<cStomachPattern> pattern = Create(
        photo,
        [&](wxDialog* dialog) {
            // After the message the action is still 0.
            DragOnPicture(dialog, small.tl, small.br);
            EXPECT_EQ(CurrentAction(dialog), 0);
            ClickButton(dialog, 1002);  // Reload, then the box around the body
            CutAnimalAndAccept(box)(dialog);
        },
        &messages);
    // The script's own error text is what the user sees.
    EXPECT_EQ(messages, (std::vector<std::string>{"Image is too small for pattern extraction!"}));
    ASSERT_NE(pattern, nullptr);
    EXPECT_NE(pattern->GetMetaString("contour"), "[]");
}

// A head cut along the body crosses no rib gap on both sides: the user is
// told and stays in "Cut head"; a cut across the body then works as usual.
TEST_F(PatternCreation, AHeadCutThatMissesTheOutlineIsReportedAndTheActionStays)
{
    sRect box;
    const std::string photo = Photo(NewtPhoto(), "newt.png", &box);
    size_t ribsAfterHeadCut = 0;
    std::vector<std::string> messages;
    std::unique_ptr<cStomachPattern> pattern = Create(
        photo,
        [&](wxDialog* dialog) {
            // The cut around the body switches the action to 1.
            DragOnPicture(dialog, box.tl, box.br);
            ASSERT_EQ(CurrentAction(dialog), 1);
            ChooseAction(dialog, 2);
            // A head cut straight down the middle, from 0.05 to 0.95, along the body.
            DragOnPicture(dialog, sPoint(0.5f, 0.05f), sPoint(0.5f, 0.95f));
            EXPECT_EQ(CurrentAction(dialog), 2);

            // A cut across the whole width at 0.35 is accepted and moves on to action 3.
            DragOnPicture(dialog, sPoint(0.0f, 0.35f), sPoint(1.0f, 0.35f));
            EXPECT_EQ(CurrentAction(dialog), 3);
            ClickButton(dialog, wxID_OK);
        },
        &messages);
    EXPECT_EQ(messages, (std::vector<std::string>{CurvedRegionZoomedWidgetAlgorithm::MissedCutText}));
    ASSERT_NE(pattern, nullptr);
    // The head cut took the ribs above it away.
    const std::string contour = pattern->GetMetaString("contour");
    // Each rib in the contour text has one "left" key. Searching again from one past each hit
    // counts them.
    for (size_t at = contour.find("\"left\""); at != std::string::npos; at = contour.find("\"left\"", at + 1))
        ++ribsAfterHeadCut;
    EXPECT_LT(ribsAfterHeadCut, 19u);
}
