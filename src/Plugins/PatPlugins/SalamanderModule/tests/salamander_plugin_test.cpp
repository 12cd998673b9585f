// The real SalamanderModule.so in the test host: its exports and texts, the
// pattern operations across the library boundary, and pattern creation from
// a generated photograph with the automatic outline, driven through both
// marking dialogs.

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/dialog.h>

#include "Image.h"
#include "PixelCore.h"
#include "SAPattern.h"
#include "StomachPattern.h"
#include "host_fakes.h"
#include "salamander_photo.h"
#include "wxZoomedPicWidget.h"

namespace {

// A species class the salamander plugin does not know.
class ForeignPattern : public cContinousPattern {
public:
    // Having the salamander's 80 x 320 size means only its class tells it apart from an SAPattern,
    // which the refusal tests below rely on.
    ForeignPattern()
    {
        ResetMembers();
        SetSize(sPoint(80, 320));
    }
    // A default CompareParameters is enough; the pattern is only passed in to be refused.
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

// The exact text GetPluginDescription must return. The help file is single-quoted unlike the other
// values, and the class name and plugin type follow after an empty line.
const char* const ExpectedDescription =
    "name = \"SalamanderModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of SALAMANDRA SALAMANDRA\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"SalamanderModule.so\"\n"
    "helpFile = 'Help/en/salamandra.pdf'\n"
    "\n"
    "_className = \"SA_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

// Must equal SAPattern::GetParameterString, the plugin's parameter text and the ParamString of the
// default settings.
const char* const ParameterText =
    "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000";

}  // namespace

TEST(SalamanderExports, DescriptionIsOneStaticTextAndTheFrameworkStaysPrivate)
{
    ASSERT_NE(Library().Symbol("GetPatPlugin"), nullptr);
    // The symbol is cast to the signature of the C-linkage export before it is called.
    auto describe = reinterpret_cast<const char* (*)()>(Library().Symbol("GetPluginDescription"));
    ASSERT_NE(describe, nullptr);
    EXPECT_STREQ(describe(), ExpectedDescription);
    // Equal pointers show the text is one static string built once, so callers may keep the
    // pointer.
    EXPECT_EQ(describe(), describe());
    // The mangled names of patternEquality and polyfit::polyfit must not be exported, so the
    // library's copies stay private to it.
    EXPECT_EQ(Library().Symbol("_Z15patternEqualityRK17cContinousPatternS1_"), nullptr);
    EXPECT_EQ(Library().Symbol("_ZN7polyfit7polyfitERKSt6vectorIfSaIfEES4_i"), nullptr);
}

TEST(SalamanderExports, PluginDescribesItself)
{
    auto plugin = Library().NewPlugin();
    EXPECT_EQ(plugin->GetName(), "SalamanderModule");
    EXPECT_EQ(plugin->GetVersion(), "v1.0");
    EXPECT_EQ(plugin->GetDescription(), "Module for working with patterns of SALAMANDRA SALAMANDRA\nUses wxWidgets-2.8.3");
    EXPECT_EQ(plugin->GetFileName(), "SalamanderModule.so");
    EXPECT_EQ(plugin->getImageExtension(), "jpg");
    EXPECT_EQ(plugin->GetPatSize(), sPoint(80, 320));
    EXPECT_EQ(plugin->GetParameterString(), ParameterText);
    EXPECT_NE(plugin->getStomImagePainter(), nullptr);
    // Each call returns a new painter object.
    EXPECT_NE(plugin->getStomImagePainter(), plugin->getStomImagePainter());
}

TEST(SalamanderExports, PatternsOfTheSpeciesClassAndForeignOnesRefused)
{
    auto plugin = Library().NewPlugin();
    // Without an argument the plugin makes an empty species pattern: sized, without data, with an
    // empty metadata object.
    std::unique_ptr<cStomachPattern> empty = plugin->GetPattern();
    auto* own = dynamic_cast<cContinousPattern*>(empty.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetSize(), sPoint(80, 320));
    EXPECT_EQ(own->GetMetaText(), "{}");
    EXPECT_FALSE(own->HasData());

    // A salamander pattern made on this side of the boundary is the plugin's class.
    std::unique_ptr<SAPattern> made = SAPattern::createFromImage(cPixelCore(sPoint(80, 320)));
    // Copying across the boundary yields an object of the plugin's own dynamic type, checked with
    // typeid against the empty one.
    std::unique_ptr<cStomachPattern> copy = plugin->GetPattern(*made);
    EXPECT_EQ(typeid(*copy), typeid(*empty));
    // Both hold the same data, so the comparison scores exactly one.
    EXPECT_FLOAT_EQ(plugin->ComparePatterns(*made, *copy), 1.0f);

    ForeignPattern foreign;
    // Foreign classes are refused with std::bad_cast, as the copy source and in either argument of
    // a comparison.
    EXPECT_THROW(plugin->GetPattern(foreign), std::bad_cast);
    EXPECT_THROW(plugin->ComparePatterns(foreign, *made), std::bad_cast);
    EXPECT_THROW(plugin->ComparePatterns(*made, foreign), std::bad_cast);
}

namespace {

// The text of a top-level element of a settings file, "" when missing.
std::string Element(const std::string& xml, const std::string& name)
{
    // Plain text search for the first opening and first closing tag; missing tags, or a closing
    // tag before the opening one, give an empty string.
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const size_t from = xml.find(open), to = xml.find(close);
    if (from == std::string::npos || to == std::string::npos || to < from)
        return "";
    // Example: for "<A>x</A>" and name A, from is 0 and to is 4, so the substring of length 4 - 0
    // - 3 = 1 is "x".
    return xml.substr(from + open.size(), to - from - open.size());
}

}  // namespace

TEST(SalamanderExports, DefaultSettingsBesideTheProgramNameThisPluginAndItsParameters)
{
    std::ifstream in(std::string(BP_BIN_DIR) + "/defaultxml/SA.xml");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    // rfind from position 0 can only match at the start, so this checks that the file begins with
    // <SA>.
    EXPECT_EQ(xml.rfind("<SA>", 0), 0u);  // the root comes first: no declaration
    // The settings name the plugin with a .dll extension, while the library loaded here is a .so.
    EXPECT_EQ(Element(xml, "PatternPlugin"), "SalamanderModule.dll");
    // The stored ParamString must match the running plugin's parameter text.
    EXPECT_EQ(Element(xml, "ParamString"), Library().NewPlugin()->GetParameterString());
    EXPECT_EQ(Element(xml, "DBConnector"), "Voidstore.dll");
    EXPECT_EQ(Element(xml, "Prefix"), "SA");
    EXPECT_EQ(Element(xml, "NumPats"), "30");
    EXPECT_EQ(Element(xml, "MaxPats"), "-1");
}

namespace {

class SalamanderCreation : public ::testing::Test {
protected:
    // Each test gets a clean log, its own data folder named after the test, and no settings or
    // main window. It then gets a fresh plugin bound to the shared fake app.
    void SetUp() override
    {
        app.Log.Lines.clear();
        dataRoot = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        app.CmnDataDir = dataRoot + "/CmnData/";
        app.Settings = nullptr;
        app.WndMain = nullptr;
        plugin = Library().NewPlugin();
        plugin->SetApp(&app);
    }

    // A photograph larger than the 140 x 420 working size, with a bent spine and 30 spots, so the
    // cut region has to be scaled down.
    static SalamanderBody Photo(unsigned animal)
    {
        SalamanderBody body;
        body.width = 300;
        body.height = 900;
        body.centreX = 150.0f;
        body.bend = 10.0f;
        body.top = 60.0f;
        body.length = 780.0f;
        body.halfWidth = 80.0f;
        body.animal = animal;
        body.spots = 30;
        return body;
    }

    // Writes the photograph; box is the body's bounding box with a margin.
    std::string Write(const SalamanderBody& body, const std::string& name, sRect* box)
    {
        const std::string file = dataRoot + "/" + name;
        if (!DrawSalamander(body).Save(file))
            throw std::runtime_error("cannot write " + file);
        // A 20-pixel margin on every side. The right edge adds the bend because the spine swings
        // right at mid-body. For Photo(1) the box runs from (50, 40) to (260, 860) in photo
        // pixels.
        const float margin = 20.0f;
        const float left = body.centreX - body.halfWidth - margin, right = body.centreX + body.bend + body.halfWidth + margin;
        *box = sRect(sPoint(left / body.width, (body.top - margin) / body.height),
                     sPoint(right / body.width, (body.top + body.length + margin) / body.height));
        return file;
    }

    // Cuts the box out (the automatic outline follows), accepts, and compares
    // the whole pattern.
    std::unique_ptr<cStomachPattern> Create(const std::string& photo, sRect box, cImage** belly = nullptr)
    {
        // The driver handles the dialogs in order: first it cuts the box out and accepts the
        // proposed outline, then it chooses comparison over the whole pattern.
        DialogDriver driver;
        driver.Then(CutAnimalAndAccept(box));
        driver.Then(CompareWholePattern());
        std::unique_ptr<cStomachPattern> pattern;
        cImage* image = nullptr;
        cImage* second = nullptr;
        EXPECT_TRUE(plugin->CreatePatternFromImage(photo, pattern, image, second));
        // No message box may appear and no second image may come back; the belly image is handed
        // to the caller or deleted here.
        EXPECT_EQ(driver.MessageBoxes, std::vector<std::string>{});
        EXPECT_EQ(second, nullptr);
        if (belly)
            *belly = image;
        else
            delete image;
        return pattern;
    }

    // The fake app is shared by all tests, so SetUp resets the parts these tests depend on.
    FakeApp& app = TheFakeApp();
    std::string dataRoot;
    // Starts empty with a null deleter until SetUp assigns the library's plugin.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> plugin{nullptr, nullptr};
};

}  // namespace

TEST_F(SalamanderCreation, CuttingTheAnimalOutProposesItsOutline)
{
    sRect box;
    const SalamanderBody body = Photo(1);
    const std::string photo = Write(body, "salamander.png", &box);
    cImage* belly = nullptr;
    std::unique_ptr<cStomachPattern> pattern = Create(photo, box, &belly);
    std::unique_ptr<cImage> ownedBelly(belly);
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(belly, nullptr);
    EXPECT_EQ(belly->GetSize(), sPoint(80, 320));
    // The created pattern is of the same class as the plugin's empty pattern.
    EXPECT_EQ(typeid(*pattern), typeid(*plugin->GetPattern()));
    // The source photograph's path is stored in the pattern's properties.
    EXPECT_EQ(pattern->GetProperties().Get("OrigImageFileName").ToString(), photo);

    // The outline of the estimation, relative to the cut region: sixteen ribs
    // from the head, along the body's flat middle on its edges.
    const nlohmann::json ribs = nlohmann::json::parse(pattern->GetMetaString("contour"));
    ASSERT_EQ(ribs.size(), 16u);
    // Box size and origin in photo pixels turn the relative rib coordinates back into photo rows
    // and columns; for Photo(1) the box is 210 x 820 pixels from (50, 40).
    const float boxW = (box.br.x - box.tl.x) * body.width, boxH = (box.br.y - box.tl.y) * body.height;
    const float boxX = box.tl.x * body.width, boxY = box.tl.y * body.height;
    int checked = 0;
    for (const nlohmann::json& rib : ribs) {
        const float row = boxY + rib["left"]["y"].get<float>() * boxH;
        EXPECT_NEAR(rib["right"]["y"].get<float>(), rib["left"]["y"].get<float>(), 1e-6f);
        // Only ribs on the flat middle, where the half width is within 5 % of its full value, are
        // compared, with a tolerance of 12 photo pixels.
        if (HalfWidthAt(body, row) < 0.95f * body.halfWidth)
            continue;
        ++checked;
        const float left = boxX + rib["left"]["x"].get<float>() * boxW;
        const float right = boxX + rib["right"]["x"].get<float>() * boxW;
        EXPECT_NEAR(left, SpineAt(body, row) - HalfWidthAt(body, row), 12.0f) << "row " << row;
        EXPECT_NEAR(right, SpineAt(body, row) + HalfWidthAt(body, row), 12.0f) << "row " << row;
    }
    // At least eight of the sixteen ribs must fall on the flat middle, so the edge check cannot
    // pass with nothing checked.
    EXPECT_GE(checked, 8);
}

TEST_F(SalamanderCreation, TheSameAnimalScoresHigherThanAnotherAnimal)
{
    sRect box;
    SalamanderBody body = Photo(1);
    std::unique_ptr<cStomachPattern> a = Create(Write(body, "first.png", &box), box);
    // Moving the body and enlarging it by 4 % keeps the spots at the same body coordinates, since
    // they are placed relative to the spine and the half width.
    body.centreX += 12.0f;  // the same animal, moved and a little larger
    body.top -= 10.0f;
    body.halfWidth *= 1.04f;
    body.length *= 1.04f;
    std::unique_ptr<cStomachPattern> b = Create(Write(body, "second.png", &box), box);
    // Seed 7 gives a different spot layout, so this is another animal.
    std::unique_ptr<cStomachPattern> c = Create(Write(Photo(7), "other.png", &box), box);
    ASSERT_TRUE(a && b && c);
    const float same = plugin->ComparePatterns(*a, *b);
    const float different = plugin->ComparePatterns(*a, *c);
    EXPECT_GT(same, different);
    // Both scores are recorded in the test output.
    RecordProperty("same", std::to_string(same));
    RecordProperty("different", std::to_string(different));
}

TEST_F(SalamanderCreation, ARegionTooSmallIsRefusedWithTheSpeciesMessage)
{
    sRect box;
    const std::string photo = Write(Photo(1), "salamander.png", &box);
    DialogDriver driver;
    // Drags a small rectangle on the first picture widget and then cancels the dialog, so creation
    // returns false.
    driver.Then([](wxDialog* dialog) {
        auto* extractor = dynamic_cast<wxZoomedPicWidget*>(PictureWidgets(dialog)[0]);
        // 60 x 120 photograph pixels: below 70 x 210.
        const sPoint a = extractor->RelToClicked(sPoint(0.4f, 0.4f)), b = extractor->RelToClicked(sPoint(0.6f, 0.53f));
        LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
        ClickButton(dialog, wxID_CANCEL);
    });
    std::unique_ptr<cStomachPattern> pattern;
    cImage* belly = nullptr;
    cImage* second = nullptr;
    EXPECT_FALSE(plugin->CreatePatternFromImage(photo, pattern, belly, second));
    // The species' runtime_error text reaches the user as the only message box.
    EXPECT_EQ(driver.MessageBoxes, std::vector<std::string>{"Image is too small for pattern extraction!"});
}
