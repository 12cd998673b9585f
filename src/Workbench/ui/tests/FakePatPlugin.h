#pragma once
// A pattern plugin that makes no patterns, for tests of the frame: it has a
// name and counts the calls of its help, which can be made to fail.

#include <stdexcept>
#include <string>

#include "PatPlugin.h"
#include "StomachPattern.h"

class FakePatPlugin : public cPatPlugin {
public:
    std::string GetName() const override { return "NewtModule"; }
    std::string GetVersion() const override { return "v1"; }
    std::string GetDescription() const override { return ""; }
    std::string GetFileName() const override { return "NewtModule.so"; }
    void DisplayHelp() const override
    {
        ++Helps;
        if (!HelpError.empty())
            throw std::runtime_error(HelpError);
    }
    void Shutdown() override {}
    sPoint GetPatSize() override { return sPoint(1, 1); }
    bool CreatePatternFromImage(const std::string&, std::unique_ptr<cStomachPattern>&, cImage*&,
                                cImage*&) override { return false; }
    std::unique_ptr<cStomachPattern> GetPattern() override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const std::string&) override { return nullptr; }
    std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern&) override { return nullptr; }
    float ComparePatterns(const cStomachPattern&, const cStomachPattern&) const override { return 0; }
    bool FreePattern(std::shared_ptr<cStomachPattern>) override { return true; }
    std::string GetAnimalPrefix() const override { return "TST"; }
    std::string getImageExtension() const override { return "jpg"; }
    std::shared_ptr<StomImagePainter> getStomImagePainter() const override { return nullptr; }
    void Startup() override {}
    std::string GetParameterString() const override { return ""; }

    mutable int Helps = 0;
    std::string HelpError;  // thrown by DisplayHelp when set
};
