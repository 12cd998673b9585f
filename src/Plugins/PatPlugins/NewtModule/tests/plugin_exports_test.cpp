// What a host sees of NewtModule.so without any window: its two C exports,
// the plugin object's texts, and the pattern operations across the library
// boundary.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "CompareParameters.h"
#include "KMPattern.h"
#include "PixelCore.h"
#include "ModuleNames.h"
#include "PatPluginSupport.h"
#include "StomachPattern.h"
#include "exceptions.h"
#include "host_fakes.h"
#include "wxDisplayFile.h"

namespace {

// A species class the newt plugin does not know.
class ForeignPattern : public cContinousPattern {
public:
    // Sized like a newt pattern, so only its class sets it apart.
    ForeignPattern()
    {
        ResetMembers();
        SetSize(sPoint(80, 320));
    }
    // Default compare parameters are enough, since the pattern is only passed in to be refused.
    CompareParameters GetCompareParameters() const override { return CompareParameters(); }
};

// A German catalogue held in memory, active while the object lives.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(const std::map<std::string, std::string>& entries)
    {
        // The translations object gets a loader that serves the in-memory catalogue, German as its
        // language, and the catalogue domain plugintest.
        auto* translations = new wxTranslations;
        translations->SetLoader(new Loader(MoFile(entries)));
        translations->SetLanguage("de");
        translations->AddCatalog("plugintest");
        // Set installs the object as the global one that translation lookups use.
        wxTranslations::Set(translations);
    }
    // Removes the global translations again, so later tests see the untranslated texts.
    ~ScopedCatalogue() { wxTranslations::Set(nullptr); }

private:
    class Loader : public wxTranslationsLoader {
    public:
        explicit Loader(std::string data) : Data(std::move(data)) {}
        wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
        {
            // The catalogue reads the loader's bytes in place without copying, so Data must live
            // as long as the loader.
            return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(Data.data(), Data.size()),
                                                domain);
        }
        wxArrayString GetAvailableTranslations(const wxString&) const override
        {
            // German is the only language offered.
            wxArrayString languages;
            languages.Add("de");
            return languages;
        }

    private:
        std::string Data;
    };

    // A gettext catalogue file: header, two offset tables, the strings.
    static std::string MoFile(std::map<std::string, std::string> entries)
    {
        // The empty original holds the catalogue header, which declares UTF-8 texts. As a map key
        // it sorts first, and the map keeps all originals in sorted order.
        entries[""] = "Content-Type: text/plain; charset=UTF-8\n";
        const uint32_t n = static_cast<uint32_t>(entries.size());
        // Seven 32-bit header words: the magic number, revision 0, the entry count, the originals
        // table offset just after the 28-byte header, the translations table offset 8 n bytes
        // later, hash table size 0, and its offset at the strings.
        std::vector<uint32_t> words = {0x950412de, 0, n, 28, 28 + 8 * n, 0, 28 + 16 * n};
        std::string strings;
        // Strings follow both tables. With one entry plus the header, n is 2, the tables start at
        // 28 and 44, and the strings start at 60.
        const uint32_t stringsStart = 28 + 16 * n;
        std::vector<uint32_t> originals, translated;
        for (const auto& e : entries) {
            // Each table entry is a length, not counting the closing zero byte, followed by an
            // absolute offset.
            originals.push_back(static_cast<uint32_t>(e.first.size()));
            originals.push_back(stringsStart + static_cast<uint32_t>(strings.size()));
            strings += e.first + '\0';
        }
        for (const auto& e : entries) {
            translated.push_back(static_cast<uint32_t>(e.second.size()));
            translated.push_back(stringsStart + static_cast<uint32_t>(strings.size()));
            strings += e.second + '\0';
        }
        words.insert(words.end(), originals.begin(), originals.end());
        words.insert(words.end(), translated.begin(), translated.end());
        // Words are copied in host byte order, which readers detect from the magic number.
        std::string data(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t));
        return data + strings;
    }
};

// The exact text that the GetPluginDescription export must return, byte for byte.
const char* const ExpectedDescription =
    "name = \"NewtModule\"\n"
    "version = \"v1.1\"\n"
    "description = \"Module for working with patterns of TRITURUS CRISTATUS\\nUses wxWidgets-2.8.3\"\n"
    "filename = \"NewtModule.so\"\n"
    "helpFile = 'Help/en/revuvarod.pdf'\n"
    "\n"
    "_className = \"KM_PPIConfig\"\n"
    "_piType = \"PatPlugin\"\n";

}  // namespace

TEST(PluginExports, FactoryAndDescriptionAreUnmangledCExports)
{
    // Symbols are looked up by their plain C names, so the exports must not be mangled.
    ASSERT_NE(Library().Symbol("GetPatPlugin"), nullptr);
    auto describe = reinterpret_cast<const char* (*)()>(Library().Symbol("GetPluginDescription"));
    ASSERT_NE(describe, nullptr);
    EXPECT_STREQ(describe(), ExpectedDescription);
    // Two calls return the same pointer.
    EXPECT_EQ(describe(), describe());  // one static text
    // The framework linked into the plugin stays private to it.
    EXPECT_EQ(Library().Symbol("_Z15patternEqualityRK17cContinousPatternS1_"), nullptr);
}

TEST(PluginExports, PluginDescribesItself)
{
    auto plugin = Library().NewPlugin();
    EXPECT_EQ(plugin->GetName(), "NewtModule");
    EXPECT_EQ(plugin->GetVersion(), "v1.1");
    EXPECT_EQ(plugin->GetDescription(), "Module for working with patterns of TRITURUS CRISTATUS\nUses wxWidgets-2.8.3");
    EXPECT_EQ(plugin->GetFileName(), "NewtModule.so");
    EXPECT_EQ(plugin->getImageExtension(), "jpg");
    EXPECT_EQ(plugin->GetPatSize(), sPoint(80, 320));
    EXPECT_EQ(plugin->GetParameterString(),
              "npx: 1, npy: 10, psx: 1, psy: 5, TransX: 4, TransY: 6, Scale: 0.050000, Rotation: 0.000000");
    EXPECT_EQ(plugin->GetAnimalPrefix(), "");  // before Startup
    EXPECT_NE(plugin->getStomImagePainter(), nullptr);
}

TEST(PluginExports, EveryFactoryCallMakesAnIndependentObject)
{
    auto first = Library().NewPlugin();
    auto second = Library().NewPlugin();
    EXPECT_NE(first.get(), second.get());
    first.reset();  // Shutdown of one leaves the other working
    EXPECT_EQ(second->GetName(), "NewtModule");
}

TEST(PluginExports, PatternsOfTheSpeciesClass)
{
    auto plugin = Library().NewPlugin();
    std::unique_ptr<cStomachPattern> empty = plugin->GetPattern();
    auto* newt = dynamic_cast<cContinousPattern*>(empty.get());
    ASSERT_NE(newt, nullptr);
    EXPECT_EQ(newt->GetSize(), sPoint(80, 320));
    // The compare size is a quarter of the pattern size in each direction.
    EXPECT_EQ(newt->GetCmpSize(), sPoint(20, 80));
    // A fresh pattern carries no data.
    EXPECT_FALSE(newt->HasData());

    // A newt pattern made on this side of the boundary is the plugin's class.
    std::unique_ptr<cKMPattern> made = cKMPattern::createFromImage(cPixelCore(sPoint(80, 320)));
    made->GetProperties_nonconst().Set("AnimalName", sVariant(std::string("KM00001")));
    // GetPattern, given a pattern, copies it into the plugin's own class and keeps its properties.
    std::unique_ptr<cStomachPattern> copy = plugin->GetPattern(*made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*empty));
    EXPECT_EQ(copy->GetProperties().Get("AnimalName").ToString(), "KM00001");
    // The copy compares as identical to its source.
    EXPECT_FLOAT_EQ(plugin->ComparePatterns(*made, *copy), 1.0f);
}

TEST(PluginExports, ForeignPatternsAreRefusedWithBadCast)
{
    auto plugin = Library().NewPlugin();
    ForeignPattern foreign;
    std::unique_ptr<cStomachPattern> own = plugin->GetPattern();
    // An argument of another species class is refused with std::bad_cast in either position.
    EXPECT_THROW(plugin->GetPattern(foreign), std::bad_cast);
    EXPECT_THROW(plugin->ComparePatterns(foreign, *own), std::bad_cast);
    EXPECT_THROW(plugin->ComparePatterns(*own, foreign), std::bad_cast);
}

// A belly with square spots at places of the seed's choosing.
std::unique_ptr<cKMPattern> spottedNewt(unsigned seed)
{
    cPixelCore img(sPoint(80, 320));
    std::mt19937 rng(seed);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 320; ++y) img.SetPixel(sPoint(float(x), float(y)), sColor(40, 40, 30));
    for (int s = 0; s < 12; ++s) {
        // Twelve squares of side 2 r, with r from 3 to 10, clipped at the borders. The seed fixes
        // their places.
        const int cx = int(rng() % 80), cy = int(rng() % 320), r = 3 + int(rng() % 8);
        for (int x = std::max(0, cx - r); x < std::min(80, cx + r); ++x)
            for (int y = std::max(0, cy - r); y < std::min(320, cy + r); ++y)
                img.SetPixel(sPoint(float(x), float(y)), sColor(220, 160, 20));
    }
    return cKMPattern::createFromImage(img);
}

TEST(PluginExports, PreparedQueryGivesTheScoresOfComparePatterns)
{
    auto plugin = Library().NewPlugin();
    std::vector<std::unique_ptr<cKMPattern>> stored;
    for (unsigned i = 0; i < 12; ++i) stored.push_back(spottedNewt(i));
    // Pattern 3 gets one striking area and is marked to be compared by its areas.
    stored[3]->AddStrikingArea(sRect(sPoint(0.1f, 0.2f), sPoint(0.7f, 0.5f)));
    stored[3]->GetProperties_nonconst().Set("__LookForAreas", sVariant(1));  // its areas are the parts
    for (size_t n = 0; n < 2; ++n) {
        const cKMPattern& probe = *stored[n];
        // Probes 0 and 1 are each prepared once and compared with all 12 stored patterns.
        std::unique_ptr<cPreparedQuery> query = plugin->PrepareQuery(probe);
        ASSERT_NE(query, nullptr);
        for (const auto& s : stored) {
            // Scores must match ComparePatterns exactly, not just nearly.
            EXPECT_EQ(query->Compare(*s), plugin->ComparePatterns(probe, *s));
            // The cache's form: what the comparison reads, in a few KB. (Not
            // made from a copy: a copy does not carry the striking areas.)
            const std::shared_ptr<const cPreparedPattern> ready =
                plugin->PrepareStored(std::shared_ptr<const cStomachPattern>(s.get(), [](const cStomachPattern*) {}));
            EXPECT_EQ(query->Compare(*ready), plugin->ComparePatterns(probe, *s));
            // The prepared form stays within 4096 bytes.
            EXPECT_LE(ready->MemoryUsage(), 4096u);
        }
    }

    auto foreign = std::make_shared<ForeignPattern>();
    EXPECT_THROW(plugin->PrepareQuery(*foreign), std::bad_cast);
    EXPECT_THROW(plugin->PrepareQuery(*stored[0])->Compare(*foreign), std::bad_cast);
    EXPECT_THROW(plugin->PrepareStored(foreign), std::bad_cast);
    // Wrapping the foreign pattern as a plain stored entry does not get it past the check.
    const bp_detail::PlainStored plain(foreign);
    EXPECT_THROW(plugin->PrepareQuery(*stored[0])->Compare(plain), std::bad_cast);
}

TEST(PluginExports, MissingPatternFileThrowsFileNotFoundAcrossTheBoundary)
{
    auto plugin = Library().NewPlugin();
    // A file in a fresh temporary folder that is never written.
    const std::string missing = MakeTempDir("missing") + "/none.pat";
    try {
        plugin->GetPattern(missing);
        FAIL() << "no exception";
    } catch (const file_not_found& e) {
        // The message is German text naming the file.
        EXPECT_EQ(std::string(e.what()), "Datei " + missing + " nicht gefunden!");
    }
}

TEST(PluginExports, FreePatternOnlyReportsWhetherThePointerIsSet)
{
    auto plugin = Library().NewPlugin();
    EXPECT_FALSE(plugin->FreePattern(nullptr));
    std::shared_ptr<cStomachPattern> kept(plugin->GetPattern());
    std::weak_ptr<cStomachPattern> watch = kept;
    // FreePattern reports true for a set pointer yet releases nothing: the object lives on until
    // its last owner lets go.
    EXPECT_TRUE(plugin->FreePattern(kept));
    EXPECT_FALSE(watch.expired());
    kept.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(PluginHelp, CataloguePathsMustStayInsideTheHelpFolder)
{
    // Accepted paths start with Help/ in exactly that case, name something below it, and have no
    // .. or empty segment. Absolute paths and drive paths are refused.
    const std::pair<const char*, bool> cases[] = {
        {"Help/en/revuvarod.pdf", true}, {"Help/de/Handbuch.pdf", true}, {"Help/x.pdf", true},
        {"Help", false},                 {"Help/", false},               {"../Help/x.pdf", false},
        {"Help/../x.pdf", false},        {"/usr/share/x.pdf", false},    {"C:/Help/x.pdf", false},
        {"help/x.pdf", false},           {"Help//x.pdf", false},         {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPathInsideHelpFolder(c.first), c.second) << c.first;
}

TEST(PluginHelp, ATranslatedManualIsUsedOnlyInsideTheHelpFolder)
{
    const std::string manual = "Help/en/revuvarod.pdf";
    const std::pair<const char*, std::string> cases[] = {
        {"Help/de/Handbuch.pdf", "Help/de/Handbuch.pdf"},
        {"/etc/passwd", manual},
        {"Help/../../secret.pdf", manual},
    };
    for (const auto& c : cases) {
        // The catalogue maps the English manual path to each case. A translation outside Help
        // falls back to the English manual.
        ScopedCatalogue catalogue({{manual, c.first}});
        // The result is prefixed with the program folder.
        EXPECT_EQ(ResolveHelpFile(manual), ProgramFolder() + "/" + c.second) << c.first;
    }
}

TEST(PluginHelp, ManualOpensBesideTheProgramAndFailuresAreLoggedNotThrown)
{
    std::vector<std::vector<std::string>> launched;
    // The launcher records each command line instead of starting a program, and reports success.
    // The old launcher is restored at the end.
    ProgramLauncher previous = SetDocumentLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    auto plugin = Library().NewPlugin();
    const std::string manual = ProgramFolder() + "/Help/en/revuvarod.pdf";

    // Without the manual, DisplayHelp logs the German not-found message instead of throwing, and
    // launches nothing.
    std::filesystem::remove(manual);
    {
        CapturedLog captured;
        EXPECT_NO_THROW(plugin->DisplayHelp());
        EXPECT_NE(captured.Text.find("Datei " + manual + " nicht gefunden!"), std::string::npos) << captured.Text;
    }
    EXPECT_TRUE(launched.empty());

    std::filesystem::create_directories(ProgramFolder() + "/Help/en");
    std::ofstream(manual) << "%PDF-1.4\n";
    plugin->DisplayHelp();
    // Cleanup and restoring the launcher come before the assertion, because a failing assertion
    // leaves the test early.
    std::filesystem::remove_all(ProgramFolder() + "/Help");
    SetDocumentLauncher(previous);
    ASSERT_EQ(launched.size(), 1u);
    // The manual's full path is the last argument passed to the launcher.
    EXPECT_EQ(launched[0].back(), manual);
}
