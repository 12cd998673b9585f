// A pattern plugin for the end-to-end runs of Workbench: the module "TST"
// marks nothing and asks nothing. Its belly image is the photograph shrunk to
// the pattern size, its pattern that image thresholded at its mean grey, so a
// slightly changed copy of a photograph gets nearly the same pattern and the
// two rank each other first.

#include <memory>
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

#include "CompareParameters.h"
#include "IApp.h"
#include "ISettings.h"
#include "Image.h"
#include "PatPlugin.h"
#include "PatternComparer.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "cvconvert.h"

namespace {

// x = 64, y = 128. Both the patterns and the resized belly image use this size, so the image
// handed to the pattern constructor matches the pattern.
const sPoint kPatternSize(64.0f, 128.0f);

class cTestPattern : public cContinousPattern {
public:
    cTestPattern()
    {
        // Each constructor resets the members and sets the fixed size before it loads, copies or
        // fills anything, so every pattern of this plugin has the same size.
        ResetMembers();
        SetSize(kPatternSize);
    }
    cTestPattern(const cTestPattern& other) : cContinousPattern(other)
    {
        ResetMembers();
        SetSize(kPatternSize);
        // Members are reset and sized before the copy, so only what CopyFromPattern takes over
        // comes from the other pattern.
        CopyFromPattern(other);
    }
    explicit cTestPattern(const std::string& file) : cTestPattern() { LoadFromFile(file); }

    // bellyImage has the pattern's size.
    explicit cTestPattern(const cPixelCore& bellyImage) : cTestPattern()
    {
        // Memory is reserved before copyDataFromcvImage writes the mask into the pattern.
        ReserveMemory();
        cv::Mat rgb, grey, mask;
        cImageToCV(bellyImage, rgb);
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        // THRESH_BINARY_INV sets pixels at or below the mean to 255 and brighter ones to 0; with a
        // mean of 100.4, a pixel of 100 becomes 255 and one of 101 becomes 0.
        cv::threshold(grey, mask, cv::mean(grey)[0], 255, cv::THRESH_BINARY_INV);
        copyDataFromcvImage(mask);
        // Runs only after the mask has been copied in.
        recalcCmpData();
    }

    // Also the source of the plugin's GetParameterString.
    CompareParameters GetCompareParameters() const override
    {
        CompareParameters p;
        p.NumPartsX = 1;
        p.NumPartsY = 4;
        p.PartStepX = 1;
        p.PartStepY = 2;
        p.TransX = 1;
        p.TransY = 1;
        p.TransStep = 1;
        return p;
    }
};

class cTestPatternPlugin : public cPatPlugin {
public:
    std::string GetName() const override { return "TestPattern"; }
    std::string GetVersion() const override { return "v1.0"; }
    std::string GetDescription() const override { return "Patterns made without marking, for tests"; }
    std::string GetFileName() const override { return "TestPattern.so"; }
    void DisplayHelp() const override {}
    // The plugin deletes itself, so the object returned by GetPatPlugin must not be touched after
    // Shutdown.
    void Shutdown() override { delete this; }

    sPoint GetPatSize() override { return kPatternSize; }

    bool CreatePatternFromImage(const std::string& imageFile, std::unique_ptr<cStomachPattern>& pattern,
                                cImage*& stomImage, cImage*& secondImage) override
    {
        auto belly = std::make_unique<cImage>(imageFile);
        // A file that gives an image below 1 pixel in either direction throws with the file name,
        // and none of the out-parameters is assigned.
        if (belly->GetSize().x < 1 || belly->GetSize().y < 1)
            throw std::runtime_error("TestPattern: cannot read " + imageFile);
        // Shrunk to the pattern size before the pattern is built from it, as the image constructor
        // of cTestPattern expects.
        belly->Resize(kPatternSize);
        auto made = std::make_unique<cTestPattern>(*belly);
        made->GetProperties_nonconst().Set("OrigImageFileName", sVariant(imageFile));
        pattern = std::move(made);
        // The belly image leaves its unique_ptr only at this point, so it is freed if anything
        // above throws; the caller owns it afterwards. No second image is ever made.
        stomImage = belly.release();
        secondImage = nullptr;
        return true;
    }

    std::unique_ptr<cStomachPattern> GetPattern() override { return std::make_unique<cTestPattern>(); }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) override
    {
        return std::make_unique<cTestPattern>(file);
    }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) override
    {
        // A dynamic_cast to a reference throws std::bad_cast for a pattern that is not a
        // cTestPattern; the same holds in ComparePatterns.
        return std::make_unique<cTestPattern>(dynamic_cast<const cTestPattern&>(pattern));
    }
    float ComparePatterns(const cStomachPattern& newPattern, const cStomachPattern& storedPattern) const override
    {
        return patternEquality(dynamic_cast<const cTestPattern&>(newPattern),
                               dynamic_cast<const cTestPattern&>(storedPattern));
    }
    // Nothing is kept, so nothing is freed; the result only tells whether a pattern was given.
    bool FreePattern(std::shared_ptr<cStomachPattern> pattern) override { return pattern != nullptr; }
    std::string GetAnimalPrefix() const override { return Prefix; }
    std::string getImageExtension() const override { return "png"; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override
    {
        return std::make_shared<DefaultStomImagePainter>();
    }
    // The animal prefix comes from the module settings, as for every module.
    void Startup() override
    {
        // Without an application or settings the prefix stays "TST"; a missing "Prefix" key also
        // keeps the current value through the defaulting getter.
        if (ISettings* settings = App ? App->GetSettings() : nullptr)
            Prefix = settings->GetOptionString(settings->GetModuleSettingsFileName(), "Prefix", Prefix);
    }
    std::string GetParameterString() const override
    {
        // A temporary pattern is built only to read its compare parameters.
        return ParameterString(cTestPattern().GetCompareParameters());
    }

private:
    std::string Prefix = "TST";
};

}  // namespace

// Plain C name, so the host can look it up by name; each call returns a new plugin, which its own
// Shutdown deletes.
extern "C" BP_VISIBLE cPatPlugin* GetPatPlugin() { return new cTestPatternPlugin(); }
