// The real LizardModule.so in the test host: its exports and texts, lizard
// patterns with masks across the library boundary, its hatching painter, and
// a pattern made through the marking dialog with an area painted out on the
// belly preview.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "Image.h"
#include "LZPattern.h"
#include "StomImagePainter.h"
#include "exceptions.h"
#include "host_fakes.h"
#include "lizard_fixtures.h"
#include "newt_photo.h"
#include "wxZoomedPicWidget.h"

namespace {

// The exact text the library's GetPluginDescription export must return, compared byte for byte,
// including the escaped newline inside the description value and the single-quoted help file.
const char* const ExpectedDescription =
    "name = \"LizardModule\"\n"
    "version = \"v1.0\"\n"
    "description = \"Module for working with patterns of Lizards\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"LizardModule.so\"\n"
    "helpFile = 'Help/en/lizards.pdf'\n"
    "\n"
    "_className = \"LZ_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

// The dynamic_cast on a reference throws std::bad_cast when the pattern is not a
// cContinousPattern. The result is null when the pattern has no mask.
const unsigned char* MaskOf(const cStomachPattern& p)
{
    return dynamic_cast<const cContinousPattern&>(p).IgnoredData();
}

std::vector<unsigned char> MaskBytes(const cStomachPattern& p)
{
    const unsigned char* mask = MaskOf(p);
    // The 1600 bytes are the 20 x 80 cells of the comparison grid. A pattern without a mask gives
    // an empty vector, so two unmasked patterns compare equal.
    return mask ? std::vector<unsigned char>(mask, mask + 1600) : std::vector<unsigned char>();
}

class LizardPlugin : public ::testing::Test {
protected:
    // app is shared by all tests, so every field the plugin reads is reset here. Each test also
    // gets a fresh temporary folder and a fresh plugin instance from the loaded library.
    void SetUp() override
    {
        app.Log.Lines.clear();
        dir = LizardTempDir();
        // CmnDataDir ends in a slash, so names appended to it land inside this test's own folder.
        app.CmnDataDir = dir + "/CmnData/";
        app.Settings = nullptr;
        app.WndMain = nullptr;
        plugin = Library().NewPlugin();
        // SetApp follows NewPlugin before any other plugin call, so the plugin reads its folders
        // and log through the fake app.
        plugin->SetApp(&app);
    }

    // Marks the generated animal through both dialogs; paint runs on the
    // belly preview after the cut.
    std::unique_ptr<cStomachPattern> Mark(const std::function<void(wxWindow* preview)>& paint,
                                          std::unique_ptr<cImage>& belly)
    {
        const std::string photo = dir + "/lizard.png";
        // box is the animal's rectangle in the written photo, in relative coordinates that
        // RelToClicked turns into widget pixels.
        const sRect box = WriteNewtPhoto(NewtPhoto(), photo);
        DialogDriver driver;
        // The driver runs its handlers on the dialogs in the order they open. The first is the
        // marking dialog with the extractor and the belly preview; the second is closed through
        // the button with id 6000.
        driver.Then([&](wxDialog* dialog) {
            std::vector<wxWindow*> widgets = PictureWidgets(dialog);
            ASSERT_EQ(widgets.size(), 2u);
            auto* extractor = dynamic_cast<wxZoomedPicWidget*>(widgets[0]);
            const sPoint a = extractor->RelToClicked(box.tl), b = extractor->RelToClicked(box.br);
            LeftDrag(extractor, wxPoint(a.x, a.y), wxPoint(b.x, b.y));
            paint(widgets[1]);
            ClickButton(dialog, wxID_OK);
        });
        driver.Then([](wxDialog* dialog) { ClickButton(dialog, 6000); });
        std::unique_ptr<cStomachPattern> pattern;
        cImage* image = nullptr;
        cImage* second = nullptr;
        // The plugin hands back raw image pointers. belly takes ownership of the first, and the
        // second is expected to stay null.
        EXPECT_TRUE(plugin->CreatePatternFromImage(photo, pattern, image, second));
        belly.reset(image);
        EXPECT_EQ(second, nullptr);
        return pattern;
    }

    static void Press(wxWindow* preview, sPoint rel, bool shift)
    {
        const sPoint at = dynamic_cast<wxZoomedPicWidget*>(preview)->RelToClicked(rel);
        // The motion event comes first so the widget has the position before the press. Shift is
        // held on all three events so the press and release agree.
        SendMouse(preview, wxEVT_MOTION, wxPoint(at.x, at.y), false, false, shift);
        SendMouse(preview, wxEVT_LEFT_DOWN, wxPoint(at.x, at.y), true, false, shift);
        SendMouse(preview, wxEVT_LEFT_UP, wxPoint(at.x, at.y), false, false, shift);
    }

    // A reference to one process-wide fake, so whatever one test sets stays for the next unless
    // SetUp resets it.
    FakeApp& app = TheFakeApp();
    std::string dir;
    // Empty until SetUp, which takes the instance together with its deleter from the library.
    std::unique_ptr<cPatPlugin, void (*)(cPatPlugin*)> plugin{nullptr, nullptr};
};

}  // namespace

TEST_F(LizardPlugin, ExportsAndTexts)
{
    ASSERT_NE(Library().Symbol("GetPatPlugin"), nullptr);
    auto describe = reinterpret_cast<const char* (*)()>(Library().Symbol("GetPluginDescription"));
    ASSERT_NE(describe, nullptr);
    EXPECT_STREQ(describe(), ExpectedDescription);
    // Two calls return the same pointer, so the description is a fixed string rather than one
    // built anew for each call.
    EXPECT_EQ(describe(), describe());
    // LZPattern's createFromImage must not be visible as an exported symbol of the library.
    EXPECT_EQ(Library().Symbol("_ZN9LZPattern15createFromImageERK6cImage"), nullptr);

    EXPECT_EQ(plugin->GetName(), "LizardModule");
    EXPECT_EQ(plugin->GetVersion(), "v1.0");
    EXPECT_EQ(plugin->GetDescription(), "Module for working with patterns of Lizards\nUses wxWidgets-2.8.3");
    EXPECT_EQ(plugin->GetFileName(), "LizardModule.so");
    EXPECT_EQ(plugin->getImageExtension(), "png");
    // 80 x 320 pixels, the belly size LizardBelly produces by default.
    EXPECT_EQ(plugin->GetPatSize(), sPoint(80, 320));
    EXPECT_EQ(plugin->GetParameterString(),
              "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000");
}

TEST_F(LizardPlugin, MaskedPatternsCrossTheLibraryBoundary)
{
    cImage image = LizardBelly(21);
    // Pixels 8..11 x 12..15 fill exactly cell (2, 3) of the 4 x 4 pixel cells. Its mask byte is 2
    // * 80 + 3 = 163, checked below.
    MakeTransparent(image, 8, 12, 11, 15);
    MakeTransparent(image, 30, 150, 60, 190);
    LZPattern made(image);
    const std::string file = dir + "/1_0.pat";
    ASSERT_TRUE(made.Save(file));

    std::unique_ptr<cStomachPattern> loaded = plugin->GetPattern(file);
    // A pattern read from a file has the same dynamic type as the plugin's empty pattern.
    EXPECT_EQ(typeid(*loaded), typeid(*plugin->GetPattern()));
    ASSERT_NE(MaskOf(*loaded), nullptr);
    EXPECT_EQ(MaskOf(*loaded)[163], 0xFF);
    EXPECT_EQ(MaskBytes(*loaded), MaskBytes(made));

    std::unique_ptr<cStomachPattern> copy = plugin->GetPattern(*loaded);
    // The copy owns a separate mask buffer holding the same bytes.
    EXPECT_NE(MaskOf(*copy), MaskOf(*loaded));
    EXPECT_EQ(MaskBytes(*copy), MaskBytes(made));

    // Two patterns that differ only in masked cells are equal.
    LZPattern changed(LizardBelly(21));
    // Each cell the mask leaves out gets its value inverted, so only masked cells differ from the
    // pattern loaded from the file.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 80; ++y)
            if (made.pointIsIgnored(sPoint(x, y)))
                changed.CmpDataAt(x, y) = static_cast<unsigned char>(255 - changed.CmpDataAt(x, y));
    EXPECT_EQ(plugin->ComparePatterns(*loaded, changed), 1.0f);
    EXPECT_EQ(plugin->ComparePatterns(changed, *copy), 1.0f);
    // Without any mask the inverted cells count, so the score drops below 1.
    EXPECT_LT(plugin->ComparePatterns(changed, LZPattern(LizardBelly(21))), 1.0f);

    // A damaged mask part arrives as file_not_found with its text.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file ends in a 4-byte little-endian flag followed by 1600 mask bytes. Setting the flag's
    // low byte to 2 turns flag 1 into flag 2.
    bytes[bytes.size() - 1604] = 2;  // the flag
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    try {
        plugin->GetPattern(file);
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        EXPECT_STREQ(e.what(), "Datei LZPattern is corrupt! Wrong MAGIC for Ignored nicht gefunden!");
    }
}

TEST_F(LizardPlugin, ItsPainterHatchesTheIgnoredAreas)
{
    cImage image = LizardBelly(2);
    MakeTransparent(image, 20, 100, 50, 140);
    // A 24-bit bitmap of the image's own size, painted over its whole area, so bitmap pixels match
    // image pixels one to one.
    wxBitmap bitmap(80, 320, 24);
    {
        wxMemoryDC dc(bitmap);
        plugin->getStomImagePainter()->paint(dc, image, sRect(sPoint(0, 0), sPoint(80, 320)));
    }
    const wxImage shown = bitmap.ConvertToImage();
    const auto isRed = [&](int x, int y) {
        return shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 0 && shown.GetBlue(x, y) == 0;
    };
    EXPECT_TRUE(isRed(21, 103));  // 21 - 103 = 2 (mod 7): a hatch line
    EXPECT_FALSE(isRed(22, 103));
    // (19, 120) lies just left of the transparent block at x 20..50: an opaque pixel with an
    // ignored neighbour.
    EXPECT_TRUE(isRed(19, 120));  // the outline
    EXPECT_FALSE(isRed(10, 10));
}

TEST_F(LizardPlugin, AnAreaPaintedOnThePreviewIsIgnoredAndStoredAsPng)
{
    std::unique_ptr<cImage> belly;
    std::unique_ptr<cStomachPattern> pattern = Mark([](wxWindow* preview) {
        // Preview coordinates are relative: (0.5, 0.5) and (0.5, 0.2) hit belly pixels (40, 160)
        // and (40, 64), while (40, 110) between them stays opaque.
        Press(preview, sPoint(0.5f, 0.5f), false);
        Press(preview, sPoint(0.5f, 0.2f), false);
    }, belly);
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(belly, nullptr);
    EXPECT_EQ(belly->GetSize(), sPoint(80, 320));
    EXPECT_EQ(belly->AlphaAt(sPoint(40, 160)), 0);
    EXPECT_EQ(belly->AlphaAt(sPoint(40, 64)), 0);
    EXPECT_EQ(belly->AlphaAt(sPoint(40, 110)), 255);

    const unsigned char* mask = MaskOf(*pattern);
    ASSERT_NE(mask, nullptr);
    // Mask bytes are indexed x * 80 + y over cells. Cell (10, 40) holds pixel (40, 160) and cell
    // (10, 16) holds pixel (40, 64). Cell (10, 27) covers pixels 40..43 x 108..111, which include
    // the opaque (40, 110).
    EXPECT_EQ(mask[10 * 80 + 40], 0xFF);
    EXPECT_EQ(mask[10 * 80 + 16], 0xFF);
    EXPECT_EQ(mask[10 * 80 + 27], 0);
    EXPECT_NE(pattern->GetMetaString("contour"), "[]");

    // The belly image goes to disk with its ignored areas.
    const std::string file = dir + "/1_0_st." + plugin->getImageExtension();
    // The png keeps the alpha channel, so reading the file back still shows the painted-out pixel.
    ASSERT_TRUE(belly->Save(file));
    EXPECT_EQ(cImage(file).AlphaAt(sPoint(40, 160)), 0);
}

TEST_F(LizardPlugin, ShiftOnThePreviewPaintsTheAreaBackIn)
{
    std::unique_ptr<cImage> belly;
    std::unique_ptr<cStomachPattern> pattern = Mark([](wxWindow* preview) {
        Press(preview, sPoint(0.5f, 0.5f), false);
        // A shift press on the same spot paints the area back in and leaves no transparent pixel,
        // so the pattern gets no mask at all.
        Press(preview, sPoint(0.5f, 0.5f), true);
    }, belly);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(MaskOf(*pattern), nullptr);
    EXPECT_EQ(belly->AlphaAt(sPoint(40, 160)), 255);
}
