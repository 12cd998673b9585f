// Both toad plugin libraries as a host loads them: their exports and texts,
// their default settings files, and patterns made through the rectangle
// marking on generated photographs, driven by scripted input.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/dialog.h>
#include <wx/radiobox.h>

#include "Image.h"
#include "ModuleNames.h"
#include "StomachPattern.h"
#include "host_fakes.h"
#include "test_support.h"
#include "toad_photo.h"
#include "wxDisplayFile.h"
#include "wxZoomedPicWidget.h"

namespace {

// Expected exports of one plugin library: the shared-object file, the plugin name, the description
// and parameter string the plugin reports, the default settings file under defaultxml, and the
// root element prefix of that file.
struct Toad {
    const char* library;
    const char* name;
    const char* description;
    const char* parameters;
    const char* settings;
    const char* prefix;
};

// Index 0 is the fire-bellied library and index 1 the yellow-bellied one. ToadMarking's parameter,
// ToadName and LibraryOf all rely on this order.
const Toad Toads[] = {
    {"FireBellyModule.so", "FireBellyModule", "Module for working with patterns of BOMBINA BOMBINA",
     "npx: 5, npy: 5, psx: 5, psy: 5, TransX: 5, TransY: 6, Scale: 0.250000, Rotation: 0.000000", "RU.xml", "RU"},
    {"YellowBellyModule.so", "YellowBellyModule", "Module for working with patterns of BOMBINA VARIEGETA",
     "npx: 5, npy: 2, psx: 3, psy: 2, TransX: 7, TransY: 7, Scale: 0.250000, Rotation: 0.000000", "GU.xml", "GU"},
};

// Loaded once and never unloaded during the run, like the newt's library.
const PluginLibrary& LibraryOf(const Toad& toad) {
    static PluginLibrary* fire = new PluginLibrary(Toads[0].library);
    static PluginLibrary* yellow = new PluginLibrary(Toads[1].library);
    // Chosen by address, not by contents: any Toad other than the element Toads[0] itself, even a
    // copy of it, gets the yellow library.
    return &toad == &Toads[0] ? *fire : *yellow;
}

// A file that cannot be opened yields an empty string, so the comparisons that use it fail instead
// of throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of the first element of that name; "?" when there is none.
std::string ElementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const std::size_t start = xml.find(open);
    if (start == std::string::npos)
        return "?";
    // The close tag is searched from the open tag on. For "<NumPats>30</NumPats>", start is 0, the
    // tag is 9 long, end is 11 and the result is "30"; an empty element gives "". An open tag
    // carrying attributes is not matched.
    const std::size_t end = xml.find(close, start);
    return end == std::string::npos ? "?" : xml.substr(start + open.size(), end - start - open.size());
}

// The JSON object must hold x and y; at() throws when either is missing, which fails the calling
// test.
void expectNear(const nlohmann::json& point, const sPoint& expected, float tolerance) {
    EXPECT_NEAR(point.at("x").get<float>(), expected.x, tolerance);
    EXPECT_NEAR(point.at("y").get<float>(), expected.y, tolerance);
}

class ToadMarking : public ::testing::TestWithParam<int> {
protected:
    // TheFakeApp is shared by every test, so its log is cleared and its pointers reset here. The
    // data directory is fresh for each toad and test name, so record files of earlier tests cannot
    // leak in. SetApp follows NewPlugin before the plugin is used.
    void SetUp() override {
        app.Log.Lines.clear();
        dataRoot = MakeTempDir(std::string(toad().name) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        app.CmnDataDir = dataRoot + "/CmnData/";
        app.Settings = nullptr;
        app.WndMain = nullptr;
        plugin = LibraryOf(toad()).NewPlugin();
        plugin->SetApp(&app);
    }

    const Toad& toad() const { return Toads[GetParam()]; }

    // Also remembers the photograph's pixel size, which BellyInCut reads, so the marks passed on
    // must come from the latest call.
    std::string Photo(const ToadPhoto& photo, const std::string& name, ToadPhotoMarks* marks) {
        const std::string file = dataRoot + "/" + name;
        *marks = WriteToadPhoto(photo, file);
        photoSize = sPoint(photo.width, photo.height);
        return file;
    }

    // Where the belly lies in the cut-out image: the cut keeps its pixels and
    // adds a margin of two.
    sRect BellyInCut(const ToadPhotoMarks& marks) const {
        const sPoint tl(marks.cut.tl.x * photoSize.x, marks.cut.tl.y * photoSize.y);
        const sPoint br(marks.cut.br.x * photoSize.x, marks.cut.br.y * photoSize.y);
        // With the default photo the cut spans (124, 94.8) to (516, 375.2) pixels, making a
        // cut-out of 394 by 282. The belly box (170, 130)-(470, 340) then lands at about (0.117,
        // 0.125)-(0.878, 0.870).
        const sPoint size(int(br.x - tl.x) + 2, int(br.y - tl.y) + 2);
        auto rel = [&](const sPoint& p) {
            return sPoint((p.x * photoSize.x - tl.x) / size.x, (p.y * photoSize.y - tl.y) / size.y);
        };
        return sRect(rel(marks.belly.tl), rel(marks.belly.br));
    }

    // The marking: a drag around the animal, a rectangle over its belly, OK.
    DialogDriver::Step CutSetRectAndAccept(const ToadPhotoMarks& marks) {
        const sRect belly = BellyInCut(marks);
        // Marks and belly are captured by value because the step runs later, when the dialog
        // opens, after this function has returned. The first drag selects the cut and must switch
        // radio box 1001 to its second entry. The second drag then sets the belly rectangle in the
        // cut-out's fractions.
        return [marks, belly](wxDialog* dialog) {
            std::vector<wxWindow*> widgets = PictureWidgets(dialog);
            ASSERT_EQ(widgets.size(), 2u);
            auto* extractor = dynamic_cast<wxZoomedPicWidget*>(widgets[0]);
            auto* actions = dynamic_cast<wxRadioBox*>(dialog->FindWindow(1001));
            ASSERT_NE(actions, nullptr);
            EXPECT_EQ(actions->GetCount(), 2u);
            EXPECT_EQ(actions->GetString(1), "Set rect");

            sPoint a = extractor->RelToClicked(marks.cut.tl), b = extractor->RelToClicked(marks.cut.br);
            LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
            EXPECT_EQ(actions->GetSelection(), 1) << "the cut switches to \"Set rect\"";

            a = extractor->RelToClicked(belly.tl);
            b = extractor->RelToClicked(belly.br);
            LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
            ClickButton(dialog, wxID_OK);
        };
    }

    std::unique_ptr<cStomachPattern> Create(const std::string& photo, const ToadPhotoMarks& marks,
                                            std::unique_ptr<cImage>* belly = nullptr) {
        DialogDriver driver;
        // Steps answer the dialogs in the order they open: the marking dialog first, then one
        // where button 6000 is pressed. Exactly two dialogs and no message box are expected.
        driver.Then(CutSetRectAndAccept(marks));
        driver.Then([](wxDialog* dialog) { ClickButton(dialog, 6000); });  // the whole pattern
        std::unique_ptr<cStomachPattern> pattern;
        cImage* stomImage = nullptr;
        cImage* second = nullptr;
        EXPECT_TRUE(plugin->CreatePatternFromImage(photo, pattern, stomImage, second));
        EXPECT_EQ(driver.DialogTitles.size(), 2u);
        EXPECT_TRUE(driver.MessageBoxes.empty());
        // The belly image comes back as a raw pointer. It is handed to the caller when asked for,
        // otherwise deleted here.
        if (belly)
            belly->reset(stomImage);
        else
            delete stomImage;
        return pattern;
    }

    FakeApp& app = TheFakeApp();
    std::string dataRoot;
    sPoint photoSize;
    // Empty until SetUp assigns the plugin from NewPlugin together with its deleter.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> plugin{nullptr, nullptr};
};

// Names each instance after its library, such as FireBellyModule, instead of 0 or 1.
std::string ToadName(const ::testing::TestParamInfo<int>& info) {
    return Toads[info.param].name;
}

}  // namespace

TEST(ToadExports, FactoriesTextsAndHiddenFramework) {
    for (const Toad& toad : Toads) {
        SCOPED_TRACE(toad.name);
        const PluginLibrary& library = LibraryOf(toad);
        auto describe = reinterpret_cast<const char* (*)()>(library.Symbol("GetPluginDescription"));
        ASSERT_NE(describe, nullptr);
        // The exported text carries a backslash followed by n, where GetDescription below has a
        // real newline.
        const std::string description = std::string(toad.description) + "\\nUses wxWidgets-2.8.3";
        EXPECT_EQ(std::string(describe()), "name = \"" + std::string(toad.name) +
                                               "\"\nversion = \"v1.0\"\ndescription = \"" + description +
                                               "\"\nfilename = \"" + toad.library +
                                               "\"\nhelpFile = 'Help/en/rotbauchunken.pdf'\n\n_className = \"" +
                                               toad.prefix + "_PPIConfig\"\n_piType = \"PatPlugin\"\n");
        // EXPECT_EQ compares the two char pointers, so each call must return the same buffer.
        EXPECT_EQ(describe(), describe());
        // The mangled patternEquality symbol must not be exported from either library.
        EXPECT_EQ(library.Symbol("_Z15patternEqualityRK17cContinousPatternS1_"), nullptr);

        auto plugin = library.NewPlugin();
        EXPECT_EQ(plugin->GetName(), toad.name);
        EXPECT_EQ(plugin->GetVersion(), "v1.0");
        EXPECT_EQ(plugin->GetDescription(), std::string(toad.description) + "\nUses wxWidgets-2.8.3");
        EXPECT_EQ(plugin->GetFileName(), toad.library);
        EXPECT_EQ(plugin->getImageExtension(), "jpg");
        EXPECT_EQ(plugin->GetPatSize(), sPoint(200, 140));
        EXPECT_EQ(plugin->GetParameterString(), toad.parameters);
        EXPECT_NE(plugin->getStomImagePainter(), nullptr);
    }
}

TEST(ToadExports, PatternsOfTheOtherToadAreRefused) {
    auto fire = LibraryOf(Toads[0]).NewPlugin();
    auto yellow = LibraryOf(Toads[1]).NewPlugin();
    const std::unique_ptr<cStomachPattern> ru = fire->GetPattern(), gu = yellow->GetPattern();
    // Each plugin's ComparePatterns and GetPattern reject a pattern of the other toad's class with
    // std::bad_cast, whichever argument carries it.
    EXPECT_THROW(fire->ComparePatterns(*gu, *gu), std::bad_cast);
    EXPECT_THROW(yellow->ComparePatterns(*ru, *gu), std::bad_cast);
    EXPECT_THROW(yellow->GetPattern(*ru), std::bad_cast);
    EXPECT_NE(typeid(*ru), typeid(*gu));
}

TEST(ToadExports, BothToadsOpenTheSameManual) {
    // Nothing may be started; the missing manual is reported through the log.
    ProgramLauncher previous = SetDocumentLauncher([](const std::vector<std::string>&) {
        ADD_FAILURE() << "a program was started";
        return true;
    });
    std::string logged;
    {
        // Messages are copied out while the capture is still open.
        testsupport::LogCapture capture;
        for (const Toad& toad : Toads)
            EXPECT_NO_THROW(LibraryOf(toad).NewPlugin()->DisplayHelp());
        for (const auto& message : capture.Messages)
            logged += message.second + "\n";
    }
    // Restored only after the capture has closed, so later tests see the earlier launcher again.
    SetDocumentLauncher(previous);

    const std::string missing = "Datei " + ProgramFolder() + "/Help/en/rotbauchunken.pdf nicht gefunden!";
    const std::size_t first = logged.find(missing);
    ASSERT_NE(first, std::string::npos) << logged;
    // The second search starts past the first hit, so the message must appear once for each of the
    // two toads.
    EXPECT_NE(logged.find(missing, first + 1), std::string::npos) << logged;
}

TEST(ToadSettings, DefaultFilesNameTheModuleAndItsParameters) {
    for (const Toad& toad : Toads) {
        SCOPED_TRACE(toad.settings);
        const std::string xml = ReadFile(std::string(BP_BIN_DIR) + "/defaultxml/" + toad.settings);
        // The root element comes first: keys are looked up below the first node.
        EXPECT_EQ(xml.rfind("<" + std::string(toad.prefix) + ">", 0), 0u);
        const std::string library = ElementText(xml, "PatternPlugin");
        // The settings name a .dll, yet FindModuleInPath must resolve it to the library's .so
        // file.
        EXPECT_EQ(library, std::string(toad.name) + ".dll");
        EXPECT_EQ(std::filesystem::path(FindModuleInPath(library)).filename(), toad.library);
        // The stored parameter string must equal what a fresh plugin reports.
        EXPECT_EQ(ElementText(xml, "ParamString"), LibraryOf(toad).NewPlugin()->GetParameterString());
        EXPECT_EQ(ElementText(xml, "DBConnector"), "Voidstore.dll");
        EXPECT_EQ(ElementText(xml, "Prefix"), toad.prefix);
        EXPECT_EQ(ElementText(xml, "File"), "USECOMMON");
        EXPECT_EQ(ElementText(xml, "Datafile"), "");
        EXPECT_EQ(ElementText(xml, "NumPats"), "30");
        EXPECT_EQ(ElementText(xml, "MaxPats"), "-1");
    }
}

INSTANTIATE_TEST_SUITE_P(Toads, ToadMarking, ::testing::Values(0, 1), ToadName);

TEST_P(ToadMarking, RectangleOverTheBellyGivesThePatternAndItsOutline) {
    ToadPhotoMarks marks;
    const std::string photo = Photo(ToadPhoto(), "toad.png", &marks);
    std::unique_ptr<cImage> belly;
    const std::unique_ptr<cStomachPattern> pattern = Create(photo, marks, &belly);
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(belly, nullptr);
    EXPECT_EQ(belly->GetSize(), sPoint(200, 140));
    EXPECT_EQ(typeid(*pattern), typeid(*plugin->GetPattern()));
    EXPECT_EQ(pattern->GetProperties().Get("OrigImageFileName").ToString(), photo);

    // The rectangle as two ribs of its corners, relative to the cut-out image.
    const sRect inCut = BellyInCut(marks);
    // The contour is two ribs. The first runs along the top edge of the belly rectangle and the
    // second along the bottom, each from the left corner to the right.
    const nlohmann::json ribs = nlohmann::json::parse(pattern->GetMetaString("contour"));
    ASSERT_EQ(ribs.size(), 2u);
    const float tolerance = 0.02f;
    expectNear(ribs[0].at("left"), inCut.tl, tolerance);
    expectNear(ribs[0].at("right"), sPoint(inCut.br.x, inCut.tl.y), tolerance);
    expectNear(ribs[1].at("left"), sPoint(inCut.tl.x, inCut.br.y), tolerance);
    expectNear(ribs[1].at("right"), inCut.br, tolerance);
    const nlohmann::json crop = nlohmann::json::parse(pattern->GetMetaString("cropRect"));
    // The crop is checked more tightly than the contour, against the cut's fractions of the
    // photograph.
    expectNear(crop.at("tl"), marks.cut.tl, 0.005f);
    expectNear(crop.at("br"), marks.cut.br, 0.005f);

    // The belly image shows the belly alone: dark with bright blotches.
    int bright = 0;
    // Every second pixel in each direction gives 100 by 70 = 7000 samples. Between 350 (5%) and
    // 3500 (50%) of them must have a red value above 128.
    for (int y = 0; y < 140; y += 2)
        for (int x = 0; x < 200; x += 2)
            bright += belly->PixelAt(sPoint(x, y)).r > 128;
    EXPECT_GT(bright, 100 * 70 / 20);
    EXPECT_LT(bright, 100 * 70 / 2);

    const std::string record = ReadFile(dataRoot + "/" + toad().name + "_record.txt");
    // The plugin's input record lies in the test's data directory, and rfind at 0 checks how it
    // starts.
    EXPECT_EQ(record.rfind("Image toad.png\nAction 0\nOnLDown ", 0), 0u) << record;
}

TEST_P(ToadMarking, TheSameToadScoresHigherThanAnotherToad) {
    ToadPhotoMarks marks;
    ToadPhoto photo;
    // Photo runs before Create reads marks, because marks is bound by reference and read only
    // inside Create. Each call thus uses the marks of its own photograph.
    const std::unique_ptr<cStomachPattern> a = Create(Photo(photo, "first.png", &marks), marks);

    ToadPhoto again = photo;  // the same animal, moved and a little larger
    again.left -= 40;
    again.top += 25;
    // Moved 40 pixels left and 25 down, with the belly grown by 5%. The blotches keep their belly
    // coordinates.
    again.bellyWidth *= 1.05f;
    again.bellyHeight *= 1.05f;
    const std::unique_ptr<cStomachPattern> b = Create(Photo(again, "second.png", &marks), marks);

    ToadPhoto other = photo;
    // Another seed at the same position and size.
    other.animal = 7;
    const std::unique_ptr<cStomachPattern> c = Create(Photo(other, "other.png", &marks), marks);

    ASSERT_TRUE(a && b && c);
    const float same = plugin->ComparePatterns(*a, *b);
    const float different = plugin->ComparePatterns(*a, *c);
    EXPECT_GT(same, different);
    RecordProperty("same", std::to_string(same));
    RecordProperty("different", std::to_string(different));
    // A pattern compared with itself must score 1 within EXPECT_FLOAT_EQ's four-ULP tolerance.
    EXPECT_FLOAT_EQ(plugin->ComparePatterns(*a, *a), 1.0f);
}
