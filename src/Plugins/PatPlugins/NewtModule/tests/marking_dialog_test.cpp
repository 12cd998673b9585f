// The marking dialog and its widgets on fake algorithms: extra buttons and
// their ids, where the comparison-data preview goes, and that the preview is
// built again only when the belly image changed.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobox.h>

#include "CompareParameters.h"
#include "DlgMakePattern.h"
#include "ExtractionWidgets.h"
#include "PixelCore.h"
#include "StomImageAlgorithm.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "ZoomedWidgetAlgorithm.h"
#include "host_fakes.h"
#include "Image.h"

namespace {

cImage Uniform(unsigned char level)
{
    cPixelCore image(sPoint(80, 320));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 80; ++x)
            image.SetPixel(sPoint(x, y), sColor(level, level, level));
    return cImage(image);
}

// Stands in for the editing algorithm. It records Reload, Undo and action changes, and still
// forwards setCurrentAction to the base so getCurrentAction follows. Belly stays null until Render
// is called. Loading by file name ignores the name and yields a grey level-90 image.
class FakeEditing : public ZoomedWidgetAlgorithm {
public:
    void OnLDown(const sPoint&, bool, bool) override {}
    void OnMove(const sPoint&, bool) override {}
    void OnLUp(const sPoint&, bool, bool) override {}
    void Draw(IZoomedPainter&) override {}
    void setInitialImage(const std::string&) override { imageChanged(Uniform(90)); }
    void setInitialImage(const cImage& image) override { imageChanged(image); }
    void Reload() override { Calls.push_back("Reload"); }
    void Undo() override { Calls.push_back("Undo"); }
    void setCurrentAction(int action) override
    {
        Calls.push_back("Action " + std::to_string(action));
        ZoomedWidgetAlgorithm::setCurrentAction(action);
    }
    const cImage* getStomImage() override { return Belly.get(); }
    const cImage* getImage() override { return nullptr; }
    std::vector<std::string> getActions() const override { return {"Cut animal", "Move points"}; }
    ExtraFunctionMap getExtraFunctions() override { return Extra; }

    // A new belly image, as a cut or a moved point gives one.
    void Render(unsigned char level)
    {
        Belly.reset(new cImage(Uniform(level)));
        changed();
    }

    std::unique_ptr<cImage> Belly;
    ExtraFunctionMap Extra;
    std::vector<std::string> Calls;
};

class Plain : public cContinousPattern {
public:
    // Only the size is set; memory is reserved later by whoever fills the data.
    Plain()
    {
        ResetMembers();
        SetSize(sPoint(80, 320));
    }
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

class CountingPreview : public StomImageAlgorithm {
public:
    explicit CountingPreview(FakeEditing& editing) : Editing(editing) {}
    void OnLDown(const sPoint&, bool, bool) override {}
    void OnMove(const sPoint&, bool) override {}
    void OnLUp(const sPoint&, bool, bool) override {}
    void Draw(IZoomedPainter&) override {}
    const cImage* getStomImage() const override { return Editing.Belly.get(); }
    // Each call builds a new all-zero pattern and increments Built, which is mutable because
    // getPattern is const. With no belly it returns null without counting, so Built counts only
    // real builds.
    std::unique_ptr<cContinousPattern> getPattern() const override
    {
        if (!Editing.Belly)
            return nullptr;
        ++Built;
        auto pattern = std::make_unique<Plain>();
        pattern->ReserveMemory();
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 320; ++y)
                pattern->DataAt(x, y) = 0;
        pattern->recalcCmpData();
        return pattern;
    }
    FakeEditing& Editing;
    mutable int Built = 0;
};

// A dialog with both widgets on the fake algorithms, shown without a modal loop.
struct Marking {
    // editing is declared before stom, which holds a reference to it, so it is constructed first.
    // Both widgets are created as children of the dialog before SetWidget connects them.
    explicit Marking(FakeEditing::ExtraFunctionMap extra = {})
    {
        editing.Extra = std::move(extra);
        dialog = new cDlgMakePattern(nullptr, "photo.png", sPoint(80, 320));
        extractor = new ExtractorWidget(dialog, editing);
        preview = new StomImageWidget(dialog, stom, painter);
        dialog->SetWidget(extractor, preview);
    }
    ~Marking()
    {
        // The widgets are deleted first. The dialog is then destroyed, and ProcessIdle carries out
        // wx's deferred destruction of a top-level window before the fake algorithms, which are
        // members, go away.
        delete preview;
        delete extractor;
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Refresh(false) followed by Update forces a paint, and Yield(true) handles pending events.
    // Repeating this shows that repaints alone do not rebuild the preview.
    void Repaint(int times)
    {
        for (int i = 0; i < times; ++i) {
            dialog->Refresh(false);
            dialog->Update();
            wxTheApp->Yield(true);
        }
    }

    FakeEditing editing;
    CountingPreview stom{editing};
    DefaultStomImagePainter painter;
    cDlgMakePattern* dialog = nullptr;
    ExtractorWidget* extractor = nullptr;
    StomImageWidget* preview = nullptr;
};

}  // namespace

// Button ids are handed out from 10 in byte order of the names. 'M' sorts before 'm', so "Make
// Orthogonal" gets 10 and "make it" gets 11. Clicking them in reverse order shows that each id
// runs its own function.
TEST(ExtractorWidget, ExtraButtonsAreNumberedFromTenInByteOrderOfTheirNames)
{
    std::vector<std::string> ran;
    Marking marking({{"make it", [&] { ran.push_back("make it"); }},
                     {"Make Orthogonal", [&] { ran.push_back("Make Orthogonal"); }}});
    const auto buttons = marking.extractor->GetExtraButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], std::make_pair(wxString("Make Orthogonal"), 10));
    EXPECT_EQ(buttons[1], std::make_pair(wxString("make it"), 11));
    EXPECT_NE(marking.dialog->FindWindow(10), nullptr);
    EXPECT_NE(marking.dialog->FindWindow(11), nullptr);

    ClickButton(marking.dialog, 11);
    ClickButton(marking.dialog, 10);
    // 12 was never given out, so nothing runs and nothing throws.
    marking.extractor->ExtraButton(12);  // never handed out: nothing
    EXPECT_EQ(ran, (std::vector<std::string>{"make it", "Make Orthogonal"}));
}

TEST(ExtractorWidget, AlgorithmWithoutExtrasGivesNoButtonsAndNoText)
{
    Marking marking;
    EXPECT_TRUE(marking.extractor->GetExtraButtons().empty());
    EXPECT_EQ(marking.dialog->FindWindow(10), nullptr);
    EXPECT_EQ(marking.extractor->GetExtraText(), "");
    EXPECT_EQ(marking.extractor->GetActions(), (std::vector<wxString>{"Cut animal", "Move points"}));
    EXPECT_EQ(marking.extractor->getStomImage(), nullptr);
    EXPECT_EQ(marking.dialog->GetPattern(), nullptr);
    EXPECT_EQ(marking.dialog->GetImage(), nullptr);
}

// An action change reported by the algorithm must move the selection of radio box 1001, not only
// the algorithm's own state.
TEST(ExtractorWidget, ActionChangesOfTheAlgorithmSelectTheRadioBox)
{
    Marking marking;
    EXPECT_EQ(marking.editing.getCurrentAction(), 0);
    marking.editing.actionChanged(1);
    EXPECT_EQ(marking.editing.getCurrentAction(), 1);
    auto* box = dynamic_cast<wxRadioBox*>(marking.dialog->FindWindow(1001));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSelection(), 1);
}

TEST(MarkingDialog, ButtonsAndRadioBoxReachTheAlgorithm)
{
    Marking marking;
    // SetWidget starts the algorithm with the first action.
    EXPECT_EQ(marking.editing.Calls, (std::vector<std::string>{"Action 0"}));
    marking.editing.Calls.clear();

    // Sending wxEVT_RADIOBOX with SetInt(1) selects the second action as a user click would. Ids
    // 1002 and 1003 reach Reload and Undo, in the recorded order.
    wxCommandEvent choose(wxEVT_RADIOBOX, 1001);
    choose.SetInt(1);
    choose.SetEventObject(marking.dialog->FindWindow(1001));
    marking.dialog->FindWindow(1001)->GetEventHandler()->ProcessEvent(choose);
    ClickButton(marking.dialog, 1002);
    ClickButton(marking.dialog, 1003);
    EXPECT_EQ(marking.editing.Calls, (std::vector<std::string>{"Action 1", "Reload", "Undo"}));
}

TEST(MarkingDialog, PreviewIsCentredAtThePatternsOwnSize)
{
    struct Case {
        wxRect area;
        sRect expected;
    };
    // The preview is centred in the area and its bottom-right corner is inclusive. In the first
    // case, x = 300+(200-80)/2 = 360 to 360+79 = 439, and y = 10+(400-320)/2 = 50 to 369. In the
    // second case, 10+(40-80)/2 = -10 and 20+(100-320)/2 = -90.
    const Case cases[] = {
        {wxRect(300, 10, 200, 400), sRect(sPoint(360, 50), sPoint(439, 369))},
        // Smaller than the pattern: the same size, beyond the area on both sides.
        {wxRect(10, 20, 40, 100), sRect(sPoint(-10, -90), sPoint(69, 229))},
    };
    for (const Case& c : cases) {
        const sRect r = cDlgMakePattern::PreviewTarget(c.area, 80, 320);
        EXPECT_EQ(r.tl, c.expected.tl);
        EXPECT_EQ(r.br, c.expected.br);
    }
}

// Built changes only after Render, and several repaints between Renders add nothing.
TEST(MarkingDialog, PreviewPatternIsBuiltOnlyWhenTheBellyImageChanges)
{
    Marking marking;
    marking.dialog->Show();
    marking.Repaint(3);
    EXPECT_EQ(marking.stom.Built, 0);  // no belly image yet

    marking.editing.Render(200);
    marking.Repaint(5);
    EXPECT_EQ(marking.stom.Built, 1);

    marking.editing.Render(60);
    marking.Repaint(5);
    EXPECT_EQ(marking.stom.Built, 2);
}

TEST(MarkingDialog, CancelCloseBoxAndEscapeEndWithTheCancelCode)
{
    const std::pair<const char*, DialogDriver::Step> ways[] = {
        {"Cancel", [](wxDialog* dialog) { ClickButton(dialog, wxID_CANCEL); }},
        {"close box", [](wxDialog* dialog) { dialog->Close(); }},
        {"Escape",
         [](wxDialog* dialog) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(dialog);
             dialog->GetEventHandler()->ProcessEvent(key);
         }},
    };
    // Each way gets a new dialog and driver. driver is declared after marking, so the hook is
    // removed before the dialog is destroyed.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        Marking marking;
        marking.editing.Render(200);  // a belly image exists: only the user's choice counts
        DialogDriver driver;
        driver.Then(way.second);
        // ShowModal enters the modal loop, the driver runs the queued step there, and every way
        // must end with code 5101.
        EXPECT_EQ(marking.dialog->ShowModal(), 5101);
    }
}
