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

// A new pattern made ready to be compared with many stored ones (see
// cPatPlugin::PrepareQuery).
class BP_VISIBLE cPreparedQuery {
public:
    virtual ~cPreparedQuery() {}
    // Exactly ComparePatterns(newPattern, storedPattern), exceptions
    // included; called from several comparison threads at once.
    virtual float Compare(const cStomachPattern& storedPattern) const = 0;
};

class BP_VISIBLE cPatPlugin : public IPlugin {
public:
    virtual ~cPatPlugin() {}

    // Width and height of the species' pattern in pixels.
    virtual sPoint GetPatSize() = 0;
    // Runs the marking dialogs on the photograph. True: pattern holds the new
    // pattern, stomImage a new belly image the caller deletes, secondImage is
    // null. False: the user gave up and the three outputs are untouched.
    virtual bool CreatePatternFromImage(const std::string& imageFile, std::unique_ptr<cStomachPattern>& pattern,
                                        cImage*& stomImage, cImage*& secondImage) = 0;
    virtual std::unique_ptr<cStomachPattern> GetPattern() = 0;
    virtual std::unique_ptr<cStomachPattern> GetPattern(const std::string& file) = 0;
    // std::bad_cast for a pattern of another species class.
    virtual std::unique_ptr<cStomachPattern> GetPattern(const cStomachPattern& pattern) = 0;
    // Called from several comparison threads at once; 1 for identical patterns.
    virtual float ComparePatterns(const cStomachPattern& newPattern, const cStomachPattern& storedPattern) const = 0;
    virtual bool FreePattern(std::shared_ptr<cStomachPattern> pattern) = 0;
    virtual std::string GetAnimalPrefix() const = 0;
    virtual std::string getImageExtension() const = 0;
    virtual std::shared_ptr<StomImagePainter> getStomImagePainter() const = 0;
    virtual void SetApp(IApp* app) { App = app; }
    virtual void Startup() = 0;
    virtual std::string GetParameterString() const = 0;
    // The ranking and the self check compare one new pattern with many
    // stored ones: the query does the work that depends on the new pattern
    // once. The new pattern must stay alive and unchanged while the query is
    // used, and the query must be destroyed before the plugin's library is
    // unloaded. std::bad_cast for a pattern of another species class (here
    // or in Compare). Appended last: the slots before it keep their places
    // for modules built against the older interface.
    virtual std::unique_ptr<cPreparedQuery> PrepareQuery(const cStomachPattern& newPattern) const;

protected:
    IApp* App = nullptr;  // not owned
};

namespace bp_detail {
// The query of a plugin without a prepared comparison of its own.
class PlainQuery : public cPreparedQuery {
public:
    PlainQuery(const cPatPlugin& plugin, const cStomachPattern& newPattern) : Plugin(plugin), New(newPattern) {}
    float Compare(const cStomachPattern& storedPattern) const override
    {
        return Plugin.ComparePatterns(New, storedPattern);
    }

private:
    const cPatPlugin& Plugin;
    const cStomachPattern& New;
};
}  // namespace bp_detail

inline std::unique_ptr<cPreparedQuery> cPatPlugin::PrepareQuery(const cStomachPattern& newPattern) const
{
    return std::make_unique<bp_detail::PlainQuery>(*this, newPattern);
}
