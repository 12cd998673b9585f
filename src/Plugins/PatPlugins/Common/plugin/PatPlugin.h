#pragma once
// The pattern-plugin interface: what a host can do with a species through the
// object that the library's GetPatPlugin hands out.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "IPlugin.h"
#include "geometry.h"

class IApp;
class cImage;
class cStomachPattern;
class StomImagePainter;

// A stored pattern reduced to what the comparison reads of it, so that a
// cache of many stored patterns stays small (see cPatPlugin::PrepareStored).
class BP_VISIBLE cPreparedPattern {
public:
    virtual ~cPreparedPattern() {}
    // The bytes it holds, for the cache's memory budget.
    virtual std::size_t MemoryUsage() const = 0;
};

// A new pattern made ready to be compared with many stored ones (see
// cPatPlugin::PrepareQuery).
class BP_VISIBLE cPreparedQuery {
public:
    virtual ~cPreparedQuery() {}
    // Exactly ComparePatterns(newPattern, storedPattern), exceptions
    // included; called from several comparison threads at once.
    virtual float Compare(const cStomachPattern& storedPattern) const = 0;
    // The same for a stored pattern that the same plugin's PrepareStored
    // made ready (std::bad_cast for one of another plugin).
    virtual float Compare(const cPreparedPattern& storedPattern) const;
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
    // A stored pattern reduced to what a query's Compare reads of it; it
    // does not refer to the pattern, which may go. std::bad_cast for a
    // pattern of another species class. Must be destroyed before the
    // plugin's library is unloaded. Appended last, as PrepareQuery.
    virtual std::shared_ptr<const cPreparedPattern> PrepareStored(
        std::shared_ptr<const cStomachPattern> storedPattern) const;

protected:
    IApp* App = nullptr;  // not owned
};

namespace bp_detail {
// The stored pattern of a plugin without a prepared comparison of its own:
// the pattern itself.
class PlainStored : public cPreparedPattern {
public:
    explicit PlainStored(std::shared_ptr<const cStomachPattern> pattern) : Pattern(std::move(pattern)) {}
    // Not known without the species; counted as a pattern of 80 x 320.
    std::size_t MemoryUsage() const override { return 80 * 320 + 80 * 320 / 16; }
    const cStomachPattern& get() const { return *Pattern; }

private:
    std::shared_ptr<const cStomachPattern> Pattern;
};

// The query of a plugin without a prepared comparison of its own.
class PlainQuery : public cPreparedQuery {
public:
    PlainQuery(const cPatPlugin& plugin, const cStomachPattern& newPattern) : Plugin(plugin), New(newPattern) {}
    using cPreparedQuery::Compare;
    float Compare(const cStomachPattern& storedPattern) const override
    {
        return Plugin.ComparePatterns(New, storedPattern);
    }

private:
    const cPatPlugin& Plugin;
    const cStomachPattern& New;
};
}  // namespace bp_detail

inline float cPreparedQuery::Compare(const cPreparedPattern& storedPattern) const
{
    return Compare(dynamic_cast<const bp_detail::PlainStored&>(storedPattern).get());
}

inline std::unique_ptr<cPreparedQuery> cPatPlugin::PrepareQuery(const cStomachPattern& newPattern) const
{
    return std::make_unique<bp_detail::PlainQuery>(*this, newPattern);
}

inline std::shared_ptr<const cPreparedPattern> cPatPlugin::PrepareStored(
    std::shared_ptr<const cStomachPattern> storedPattern) const
{
    if (!storedPattern)
        throw std::invalid_argument("PrepareStored: no pattern");
    return std::make_shared<bp_detail::PlainStored>(std::move(storedPattern));
}
