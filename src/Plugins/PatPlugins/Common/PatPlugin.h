#pragma once
// The pattern-plugin interface: what a host can do with a species through the
// object that the library's GetPatPlugin hands out.

#include <memory>
#include <string>

#include "IPlugin.h"
#include "geometry.h"

class IApp;
class cImage;
class cStomachPattern;
class StomImagePainter;

class BP_VISIBLE cPatPlugin : public IPlugin {
public:
    virtual ~cPatPlugin() {}

    // Width and height of the species' pattern in pixels.
    virtual sPoint GetPatSize() = 0;
    // Runs the marking dialogs on the photograph. True: pattern holds the new
    // pattern, stomImage a new belly image the caller deletes, secondImage is
    // null. False: the user gave up and the three outputs are untouched.
    virtual bool CreatePatternFromImage(const std::string& imageFile,
                                        std::unique_ptr<cStomachPattern>& pattern,
                                        cImage*& stomImage, cImage*& secondImage) = 0;
    virtual std::unique_ptr<cStomachPattern> GetPattern() = 0;
    virtual std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) = 0;
    // std::bad_cast for a pattern of another species class.
    virtual std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) = 0;
    // Called from several comparison threads at once; 1 for identical patterns.
    virtual float ComparePatterns(const cStomachPattern& newPattern,
                                  const cStomachPattern& storedPattern) const = 0;
    virtual bool FreePattern(std::shared_ptr<cStomachPattern> pattern) = 0;
    virtual std::string GetAnimalPrefix() const = 0;
    virtual std::string getImageExtension() const = 0;
    virtual std::shared_ptr<StomImagePainter> getStomImagePainter() const = 0;
    virtual void SetApp(IApp* app) { App = app; }
    virtual void Startup() = 0;
    virtual std::string GetParameterString() const = 0;

protected:
    IApp* App = nullptr;  // not owned
};
