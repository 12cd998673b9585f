// Parts cut out of a photograph, from 1 x 1 up to a few times the widest
// filter kernel, through the cut-out steps of every species and through the
// image script commands: each part is either worked on or refused with the
// program's own answer, never with a library's text.

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedRegionExtractor.h"
#include "GUSpeciesAlgorithm.h"
#include "ImageTransformation.h"
#include "KMSpeciesAlgorithm.h"
#include "LZSpeciesAlgorithm.h"
#include "NewtScript.h"
#include "RectRegionExtractor.h"
#include "SASpeciesAlgorithm.h"
#include "ToadSpeciesAlgorithm.h"

namespace {

// A yellow oval belly with dark spots on a dark ground, filling the part as
// a box drawn close around the body would.
cImage part(int w, int h)
{
    cPixelCore::RgbImage rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            const bool body = dx * dx / 0.16f + dy * dy / 0.2f < 1.0f;
            const bool spot = (x / 4 + y / 6) % 3 == 0;
            rgb(x, y) = !body ? vigra::RGBValue<unsigned char>(40, 40, 40)
                        : spot ? vigra::RGBValue<unsigned char>(20, 20, 20)
                               : vigra::RGBValue<unsigned char>(230, 180, 40);
        }
    return cImage(cPixelCore(rgb));
}

typedef std::function<void(const cImage&)> Steps;

// What the marking does after a cut with the curved outline: scale, outline,
// and a belly image once there are two ribs.
Steps curvedCut(std::shared_ptr<SpeciesAlgorithm> species)
{
    return [species](const cImage& image) {
        CurvedRegionExtractor region(image, species);
        region.estimateContour();
        if (std::min(region.getLTPoints().size(), region.getRTPoints().size()) >= 2)
            region.RenderPattern(species->getPatternSize());
    };
}

// The toads' rectangle marking renders the cut part at once.
Steps rectangleCut(std::shared_ptr<SpeciesAlgorithm> species)
{
    return [species](const cImage& image) {
        RectRegionExtractor region(image);
        region.RenderPattern(species->getPatternSize());
    };
}

Steps script(const std::string& text)
{
    return [text](const cImage& image) {
        std::istringstream s(text);
        ImageTransformation t(s);
        cImage out;
        t.Apply(image, out, 2);
    };
}

std::string outcome(const Steps& steps, const cImage& image)
{
    try {
        steps(image);
        return "works";
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()) == SpeciesAlgorithm::TooSmallText)
            return "too small";
        return std::string("error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("library's error: ") + e.what();
    }
}

}  // namespace

TEST(SmallParts, AreWorkedOnOrRefusedAsTooSmallInEverySpeciesAndScriptCommand)
{
    struct Subject {
        std::string name;
        Steps steps;
        int minWidth, minHeight;  // the smallest part worked on
    };
    const std::string saved = testing::TempDir() + "small_part.png";
    const Subject subjects[] = {
        // The newt script's corner detector at scale 10 reaches 35 pixels.
        {"newt", curvedCut(std::make_shared<KMSpeciesAlgorithm>()), 36, 36},
        {"salamander", curvedCut(std::make_shared<SASpeciesAlgorithm>()), 70, 210},
        {"lizard", curvedCut(std::make_shared<LZSpeciesAlgorithm>()), 1, 1},
        {"fire-bellied toad", rectangleCut(std::make_shared<RUSpeciesAlgorithm>()), 1, 1},
        {"yellow-bellied toad", rectangleCut(std::make_shared<GUSpeciesAlgorithm>()), 1, 1},
        {"newt script", script(NewtScript), 36, 36},
        // Gaussian kernels reach int(3 * scale + 0.5) pixels, their first
        // derivative int(3.5 * scale + 0.5); the second difference one.
        {"smooth in, o, 1.5", script("smooth in, o, 1.5"), 6, 6},
        {"smooth in, o, 1e12", script("smooth in, o, 1e12"), 1 << 30, 1 << 30},
        {"gradx in, o", script("gradx in, o"), 2, 1},
        {"grady in, o", script("grady in, o"), 1, 2},
        {"cornerResponse in, o, 1.5", script("cornerResponse in, o, 1.5"), 6, 6},
        {"foerstnerCorner in, o, 2", script("foerstnerCorner in, o, 2"), 8, 8},
        {"rohrCorner in, o, 10", script("rohrCorner in, o, 10"), 36, 36},
        {"rank filters", script("erode in, a, 3\nmedian a, b, 5\ndilate b, c, 4\nrankOrderFilter c, o, 5, 1.0"), 1, 1},
        {"per-pixel commands",
         script("histeq in, a\ncopy a, b\nthreshold b, c, 100\ninvert c, d\ncombine add, c, d, e\n"
                "selectFromMask e, c, f\nselectCenterRegion f, g\nshow g\nresult g"),
         1, 1},
        {"label, fillHoles, calcVariance", script("label in, a\nfillHoles a, b\ncalcVariance b, o, 8"), 1, 1},
        {"save", script("save in, " + saved), 1, 1},
    };
    const std::pair<int, int> sizes[] = {{1, 1},    {2, 1},     {1, 2},     {2, 2},     {5, 5},   {6, 6},
                                         {7, 8},    {8, 8},     {5, 420},   {420, 5},   {35, 36}, {36, 35},
                                         {36, 36},  {69, 210},  {70, 209},  {70, 210},  {108, 108}, {140, 420}};
    for (const std::pair<int, int>& size : sizes) {
        const cImage image = part(size.first, size.second);
        for (const Subject& s : subjects) {
            const bool fits = size.first >= s.minWidth && size.second >= s.minHeight;
            EXPECT_EQ(outcome(s.steps, image), fits ? "works" : "too small")
                << s.name << " on " << size.first << " x " << size.second;
        }
    }
}
