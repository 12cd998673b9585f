/*
 * Keeps the one animal the database view has loaded, steps through its patterns, runs the two
 * delete flows, and reads the crop outline from a pattern's metadata. cDBBrowser holds three
 * pieces of state: the held animal's ID, the shown pattern index and a copy of the animal's
 * record. Show gives the old load back before loading another, and DeletePattern frees the extra
 * load it takes, so the browser keeps one load of its animal. Both delete flows call the caller's
 * clearShown before the database deletes anything, and the prompts then decide whether the
 * external connector is told as well. The module database is reached through a process-wide
 * function that the application sets.
 */
#include "DBViewLogic.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "ILog.h"
#include "ImageHeader.h"
#include "StomachPattern.h"
#include "Translation.h"

namespace {

// A function-local static exists on first use, whatever order static objects in other files are
// built in; it starts empty.
std::function<sModuleDatabase()>& Source()
{
    static std::function<sModuleDatabase()> source;
    return source;
}

// A long long in decimal needs at most 20 characters plus the terminator, so the "%lld" uses here
// always fit the 32-byte buffer.
std::string FormatInt(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The outline is outside input: a deep nesting would cost the parser and the
// value's destruction stack and time; the outline itself needs three levels.
constexpr int MaxOutlineDepth = 16;

nlohmann::json ParseOutlineText(const std::string& text)
{
    try {
        // The callback sees each parse event with its depth, so the parse stops at the first value
        // nested deeper than 16. The runtime_error thrown there is not a parse_error, so it passes
        // the catch below unchanged.
        return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > MaxOutlineDepth)
                throw std::runtime_error("Outline data nested too deeply");
            return true;
        });
    } catch (const nlohmann::json::parse_error& e) {
        // Syntax errors become std::runtime_error, so callers catch one type. HasCropRect and
        // ReadOutline only swallow out_of_range, so bad JSON still reaches their callers.
        throw std::runtime_error(e.what());
    }
}

sPoint ReadPoint(const nlohmann::json& owner, const char* key)
{
    // A missing key makes at() throw nlohmann::json::out_of_range, which ReadOutline turns into no
    // outline. A non-number makes get<double> throw type_error, which ReadOutline turns into
    // runtime_error.
    const nlohmann::json& point = owner.at(key);
    return sPoint(static_cast<float>(point.at("x").get<double>()),
                  static_cast<float>(point.at("y").get<double>()));
}

}  // namespace

void SetModuleDatabaseSource(std::function<sModuleDatabase()> source) { Source() = std::move(source); }

bool HasModuleDatabaseSource() { return static_cast<bool>(Source()); }

sModuleDatabase ModuleDatabase()
{
    // Without a source both pointers are null, so callers must check Database and Connector before
    // they use them.
    return Source() ? Source()() : sModuleDatabase();
}

std::vector<cDBBrowser::sListEntry> cDBBrowser::ListAnimals(const cStomachDB& db)
{
    std::vector<unsigned> ids;
    // Names are looked up one per ID, in the order GetIDList returns the IDs.
    db.GetIDList(ids);
    std::vector<sListEntry> entries;
    entries.reserve(ids.size());
    for (unsigned id : ids)
        entries.push_back({id, db.GetAnimalName(id)});
    return entries;
}

void cDBBrowser::Show(cStomachDB& db, std::uint32_t id, int index)
{
    // Showing another pattern of the held animal only moves the index. If LoadAnimal throws,
    // Release has already run, so the browser holds no animal rather than a stale ID.
    if (id != CurrentAnimal) {
        Release(db);
        Animal = db.LoadAnimal(id);
        CurrentAnimal = id;
    }
    // The index is stored as given. An out-of-range index, such as 0 on an animal with no
    // patterns, only makes ShownPattern return null.
    CurrentPattern = index;
}

void cDBBrowser::Release(cStomachDB& db)
{
    if (CurrentAnimal != NoAnimal) {
        try {
            db.FreeAnimal(CurrentAnimal);
        } catch (const std::exception&) {
            // Deleted elsewhere: the deletion took every load with it.
        }
    }
    // Forget runs even when freeing failed, so the ID never outlives its load.
    Forget();
}

void cDBBrowser::Forget()
{
    CurrentAnimal = NoAnimal;
    CurrentPattern = -1;
    Animal = sAnimalData();
}

const sAnimalData::Pattern* cDBBrowser::ShownPattern() const
{
    // HasPattern, Next, Prev, CounterText and Information all go through this check, so each of
    // them treats a bad index as no pattern.
    if (!HasAnimal() || CurrentPattern < 0 || std::size_t(CurrentPattern) >= Animal.patterns.size())
        return nullptr;
    return &Animal.patterns[std::size_t(CurrentPattern)];
}

void cDBBrowser::Next()
{
    if (HasPattern())
        CurrentPattern = int((unsigned(CurrentPattern) + 1u) % Animal.patterns.size());
}

void cDBBrowser::Prev()
{
    if (!HasPattern())
        return;
    // With 3 patterns, index 0 drops to -1 and wraps to 2.
    if (--CurrentPattern < 0)
        CurrentPattern = int(Animal.patterns.size()) - 1;
}

std::string cDBBrowser::CounterText() const
{
    if (!HasPattern())
        return std::string();
    char text[64];
    // The counter is one-based: index 0 of 4 patterns reads "1 / 4".
    std::snprintf(text, sizeof text, "%d / %d", CurrentPattern + 1, int(Animal.patterns.size()));
    return text;
}

cDBBrowser::sInformation cDBBrowser::Information() const
{
    sInformation info;
    if (!HasAnimal())
        return info;
    // The ID and name are filled whenever an animal is held. Pattern (one-based, like the counter)
    // and File stay empty while no pattern is shown.
    info.ID = FormatInt("%lld", CurrentAnimal);
    info.Name = Animal.Name;
    if (const sAnimalData::Pattern* shown = ShownPattern()) {
        info.Pattern = FormatInt("%lld", CurrentPattern + 1);
        info.File = shown->Filename;
    }
    return info;
}

void cDBBrowser::RemoveExternal(cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                                const std::string& picture, const std::string& name, const char* marker)
{
    // Without a connector there is nothing external to delete and nothing is reported.
    if (!connector)
        return;
    std::string failure;
    try {
        // True means the entry went. False means it was not found: this is logged under the marker
        // and reported as a failure. An exception from the connector is reported with its own text
        // instead.
        if (connector->DeleteFromDB(picture, name))
            return;
        if (log)
            log->Message(marker, "");
        failure = bp::FormatTranslated("Entry for individual %s with name %s not found in external database!",
                                       picture, name);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (log)
        log->Error(failure, "");
    prompts.ShowFailure(failure);
}

// The error goes to the log when there is one and otherwise to a box, never to both; either way
// the flow stops with false.
bool cDBBrowser::DeleteInDatabase(const std::function<void()>& deletion, IDeletePrompts& prompts, ILog* log)
{
    try {
        deletion();
        return true;
    } catch (const std::exception& e) {
        if (log)
            log->Error(e.what(), "");
        else
            prompts.ShowFailure(e.what());
        return false;
    }
}

bool cDBBrowser::DeleteAnimal(cStomachDB& db, cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                              const std::function<void()>& clearShown)
{
    // Nothing happens without a held animal and a Yes.
    if (!HasAnimal() || !prompts.Ask(IDeletePrompts::CONFIRM_ANIMAL))
        return false;
    // The widget must not paint belly images that the deletion frees.
    clearShown();
    // Saves the database file; a failure leaves the animal and its images.
    if (!DeleteInDatabase([&] { db.DeleteAnimal(CurrentAnimal); }, prompts, log))
        return false;
    // The copy still names every picture and the animal; its load is gone.
    const sAnimalData gone = std::move(Animal);
    Forget();
    // The pictures are removed one by one after the local state is cleared. RemoveExternal catches
    // every std::exception, so a failure for one picture still lets the rest be tried.
    if (prompts.Ask(IDeletePrompts::EXTERNAL_ANIMAL)) {
        for (const sAnimalData::Pattern& pattern : gone.patterns)
            RemoveExternal(connector, prompts, log, pattern.Filename, gone.Name, "F45");
    }
    return true;
}

bool cDBBrowser::DeletePattern(cStomachDB& db, cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                               const std::function<void()>& clearShown)
{
    const sAnimalData::Pattern* shown = ShownPattern();
    if (!shown)
        return false;
    // An animal keeps at least one pattern; its last one can only go through DeleteAnimal.
    if (Animal.patterns.size() == 1) {
        prompts.ShowOnlyPattern();
        return false;
    }
    if (!prompts.Ask(IDeletePrompts::CONFIRM_PATTERN))
        return false;
    const std::string picture = shown->Filename;
    clearShown();
    if (!DeleteInDatabase([&] { db.DeletePatternFromAnimal(CurrentAnimal, CurrentPattern); }, prompts, log))
        return false;
    if (prompts.Ask(IDeletePrompts::EXTERNAL_PATTERN))
        RemoveExternal(connector, prompts, log, picture, Animal.Name, "F5");
    // A fresh copy; the view keeps exactly its one load.
    sAnimalData fresh = db.LoadAnimal(CurrentAnimal);
    // LoadAnimal takes a load of its own. Freeing it at once leaves only the load taken when the
    // animal was first shown.
    db.FreeAnimal(CurrentAnimal);
    Animal = std::move(fresh);
    // The view goes back to the first pattern, since the deleted index may now be past the end.
    CurrentPattern = 0;
    return true;
}

bool HasCropRect(const cStomachPattern& pattern)
{
    try {
        // Only the presence and syntax of cropRect are checked; the parsed value is dropped. Bad
        // or too deeply nested JSON throws runtime_error rather than returning false.
        ParseOutlineText(pattern.GetMetaString("cropRect"));
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

std::optional<sOutline> ReadOutline(const cStomachPattern& pattern)
{
    try {
        sOutline outline;
        // cropRect must be an object with tl and br, each an object with numeric x and y.
        const nlohmann::json rect = ParseOutlineText(pattern.GetMetaString("cropRect"));
        outline.Rect.tl = ReadPoint(rect, "tl");
        outline.Rect.br = ReadPoint(rect, "br");
        const nlohmann::json contour = ParseOutlineText(pattern.GetMetaString("contour"));
        if (!contour.is_array())
            throw std::runtime_error("Not an array");
        // Each contour element is one pair, so Left[i] and Right[i] come from the same element and
        // both lists always have the same length.
        for (const nlohmann::json& pair : contour) {
            if (!pair.is_object())
                throw std::runtime_error("Not an object");
            outline.Left.push_back(ReadPoint(pair, "left"));
            outline.Right.push_back(ReadPoint(pair, "right"));
        }
        return outline;
    } catch (const std::out_of_range&) {  // no such entry
        return std::nullopt;
    } catch (const nlohmann::json::out_of_range&) {  // no such member
        return std::nullopt;
    } catch (const nlohmann::json::type_error& e) {
        // type_error is a separate json exception that neither out_of_range catch above sees. A
        // string where a coordinate belongs ends up here.
        throw std::runtime_error(e.what());
    }
}

void CheckPictureFile(const std::string& path)
{
    bp::CheckImagePath(path);
}

void FillSingleRows(const cStomachDB& db, const cDBConnector& connector, std::vector<sSingleRow>& rows,
                    const std::function<void(std::size_t, std::size_t)>& progress)
{
    std::vector<unsigned> ids;
    db.GetIDList(ids);
    rows.reserve(rows.size() + ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string name = db.GetAnimalName(ids[i]);
        const int count = connector.GetNumPicsOfAnimal(name);
        // With a null buffer, snprintf returns the length needed: "Fr" with count 3 gives 9 for
        // "Fr    [3]". The string gets one more byte for the terminator that the second call
        // writes, and resize drops that byte.
        const int size = std::snprintf(nullptr, 0, "%s    [%i]", name.c_str(), count);
        std::string text(std::size_t(size) + 1, '\0');
        std::snprintf(text.data(), text.size(), "%s    [%i]", name.c_str(), count);
        text.resize(std::size_t(size));
        rows.push_back({ids[i], text});
        // progress gets the rows done and the total, e.g. (1, 5) after the first of five.
        if (progress)
            progress(i + 1, ids.size());
    }
}

std::vector<cDBConnector::sPatternFile> PicturesOfAnimal(const cStomachDB& db, const cDBConnector& connector,
                                                         std::uint32_t id)
{
    std::vector<cDBConnector::sPatternFile> files;
    // The connector is asked by the animal's name, not by its ID.
    connector.GetAllPicsOfAnimal(db.GetAnimalName(id), files);
    return files;
}
