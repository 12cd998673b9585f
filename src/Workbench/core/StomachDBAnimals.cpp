// cStomachDB: the animals in memory, their pattern files and belly images,
// adding, deleting, loading and releasing.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "DatabaseHost.h"
#include "ILog.h"
#include "Image.h"
#include "MD5Checksum.h"
#include "PatPlugin.h"
#include "PixelCore.h"
#include "StomachDB.h"
#include "StomachDBDetail.h"
#include "StomachPattern.h"
#include "TimeText.h"
#include "exceptions.h"

namespace fs = std::filesystem;
using namespace stomachdb_detail;

namespace {

// Renames that are taken back in reverse order unless committed.
class RenameBatch {
public:
    // Every rename recorded in Done is undone here unless commit was called, so an exception
    // anywhere between the first move and commit puts the files back without a catch block.
    ~RenameBatch() {
        if (!Committed)
            rollback();
    }
    // A missing source is nothing to move (its target is free already).
    void move(const std::string& from, const std::string& to) {
        std::error_code ec;
        // An error while checking counts as a missing source, so the move is skipped and nothing
        // is recorded.
        if (!fs::exists(from, ec))
            return;
        // A failed rename is not added to Done, so the rollback reverses only moves that actually
        // happened.
        fs::rename(from, to, ec);
        if (ec)
            throw std::runtime_error("StomachDB: Could not rename " + from + " to " + to + ": " + ec.message());
        // Recorded before the hook runs, so the rollback also covers a move after which the hook
        // throws.
        Done.emplace_back(from, to);
        fileStep();
    }
    // The order is reversed because later moves reuse earlier targets. When pattern 1 of 3 is
    // deleted, 1 goes aside and then 2 moves to 1. Undoing 2→1 first frees slot 1 before the aside
    // file comes back. In forward order, the aside file would land on top of the moved file.
    void rollback() noexcept {
        for (auto it = Done.rbegin(); it != Done.rend(); ++it) {
            std::error_code ec;
            // Errors are ignored here: this also runs from the destructor and must not throw.
            fs::rename(it->second, it->first, ec);
        }
        Done.clear();
    }
    void commit() { Committed = true; }

private:
    // Pairs of (from, to), in the order the renames were done.
    std::vector<std::pair<std::string, std::string>> Done;
    bool Committed = false;
};

// Removes files whose removal is the last step of an operation that already
// stands; one that stays is removed by the next opening.
void removeFiles(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        std::error_code ec;
        // fs::remove returns true only when a file was actually removed. The hook is skipped for a
        // missing file and for an error.
        if (fs::remove(f, ec))
            fileStep();
    }
}

}  // namespace

// Copies the ID, the name and the shared pattern pointers. Each image becomes a raw pointer into
// the record's shared_ptr, valid while the record keeps that image.
cStomachDB::sAnimalData_internal::operator sAnimalData() const {
    sAnimalData out;
    out.ID = ID;
    out.Name = Name;
    for (const auto& p : patterns)
        out.patterns.push_back({p.Filename, p.pattern, p.image.get()});
    return out;
}

cStomachDB::sAnimalData_internal::Pattern populatePattern(const std::string& picture) {
    cStomachDB::sAnimalData_internal::Pattern rec;
    rec.Filename = picture;
    rec.meta = nlohmann::ordered_json::object();
    // Reads the whole photograph to hash it. The record's file name is the photograph's path as
    // given.
    rec.meta["MD5"] = MD5Checksum::GetMD5OfFile(picture);
    rec.meta["date_added"] = bp::NowText();
    return rec;
}

// ---- names and folders

std::string cStomachDB::GetFullDataDir() const {
    // Only a leading '/' counts as absolute. A relative dataPath "db/" with working directory
    // "/work" gives "/work/db/".
    if (!dataPath.empty() && dataPath[0] == '/')
        return dataPath;
    return fs::current_path().string() + "/" + dataPath;
}

std::string cStomachDB::NameFromID(std::uint32_t id) const {
    char digits[16];
    // "%05u" pads to at least five digits: ID 42 gives "00042" and ID 123456 gives "123456". The
    // plugin's prefix goes in front, so prefix "AB" gives "AB00042"; without a plugin there is no
    // prefix.
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(id));
    return (patPlugin ? patPlugin->GetAnimalPrefix() : std::string()) + digits;
}

std::string cStomachDB::stomImgFileName(std::uint32_t id, int index) const {
    char name[64];
    // No padding here: ID 7, index 2 gives "7_2_st." plus the plugin's extension, or "jpg" without
    // a plugin.
    std::snprintf(name, sizeof name, "%u_%d_st.", static_cast<unsigned>(id), index);
    return name + (patPlugin ? patPlugin->getImageExtension() : std::string("jpg"));
}

std::string cStomachDB::patternFilePath(std::uint32_t id, int index) const {
    char name[64];
    // ID 7, index 2 gives dataPath + "7_2.pat". SavePatternFiles builds the same name under the
    // absolute folder.
    std::snprintf(name, sizeof name, "%u_%d.pat", static_cast<unsigned>(id), index);
    return dataPath + name;
}

std::string cStomachDB::imageFilePath(std::uint32_t id, int index) const {
    return dataPath + stomImgFileName(id, index);
}

std::string cStomachDB::GetFoundPatternFileName(std::uint32_t id) const {
    const std::string folder = GetFullDataDir() + "Found/";
    // Tries k = 0, 1, 2, … until a name does not exist, with no upper bound. An error while
    // checking counts as free.
    for (int k = 0;; ++k) {
        std::string candidate = folder + stomImgFileName(id, k);
        std::error_code ec;
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}

// ---- lookups

cStomachDB::sAnimal& cStomachDB::FindAnimal(std::uint32_t id) {
    return lookup(id, "StomachDB: Animal with ID %d does not exist!");
}

const cStomachDB::sAnimal& cStomachDB::constFindAnimal(std::uint32_t id) const {
    // Reuses the non-const lookup, which only searches the map and changes nothing.
    return const_cast<cStomachDB*>(this)->FindAnimal(id);
}

// The loading operations have always said "Id".
cStomachDB::sAnimal& cStomachDB::findForLoading(std::uint32_t id) {
    return lookup(id, "StomachDB: Animal with Id %d does not exist!");
}

// Takes no lock: every caller holds critSect. The text is translated first, then the ID is put
// into it as a decimal string.
cStomachDB::sAnimal& cStomachDB::lookup(std::uint32_t id, const char* unknownText) {
    auto it = animals.find(id);
    if (it == animals.end())
        throw std::runtime_error(formatText(tr(unknownText), std::to_string(id)));
    return it->second;
}

void cStomachDB::GetIDList(std::vector<unsigned>& ids) const {
    // The public lookups lock critSect themselves; the private helpers they call do not.
    std::lock_guard<std::mutex> guard(critSect);
    ids.clear();
    for (const auto& entry : animals)
        ids.push_back(entry.first);
}

unsigned cStomachDB::GetNumAnimals() const {
    std::lock_guard<std::mutex> guard(critSect);
    return static_cast<unsigned>(animals.size());
}

std::uint32_t cStomachDB::GetAnimalID(const std::string& name) const {
    std::lock_guard<std::mutex> guard(critSect);
    // A linear search in ID order: with two animals of the same name, the lower ID wins.
    for (const auto& [id, animal] : animals)
        if (animal.data.Name == name)
            return id;
    throw std::runtime_error(formatText(tr("StomachDB: Animal with name %s does not exist!"), name));
}

std::string cStomachDB::GetAnimalName(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(critSect);
    return constFindAnimal(id).data.Name;
}

cStomachDB::sAnimal cStomachDB::GetAnimal(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(critSect);
    // Copies the whole sAnimal with its counts; the copy shares the pattern and image objects.
    return constFindAnimal(id);
}

// ---- loading and releasing

void cStomachDB::LoadPatternFiles(sAnimal& animal, Released& replaced) {
    // Files are read only on the first counted load; later loads just raise the count. An animal
    // without patterns reads nothing but is still counted.
    if (animal.patternLoads == 0 && !animal.data.patterns.empty()) {
        if (!patPlugin)
            throw std::logic_error("StomachDB: no pattern plugin to load patterns with");
        // All or nothing: a file that fails leaves the records as they were.
        std::vector<std::shared_ptr<cStomachPattern>> loaded;
        for (std::size_t i = 0; i < animal.data.patterns.size(); ++i)
            loaded.emplace_back(patPlugin->GetPattern(patternFilePath(animal.data.ID, static_cast<int>(i))));
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            auto& rec = animal.data.patterns[i];
            // A pattern already in the record (such as one appended by AddPatternToAnimal while
            // nothing was loaded) is replaced. It is handed out through replaced so that the
            // plugin frees it outside the lock.
            if (rec.pattern)
                replaced.push_back({std::move(rec.pattern), nullptr, true});
            rec.pattern = std::move(loaded[i]);
        }
    }
    // Raised only after every file was read. A throwing GetPattern leaves both the count and the
    // records unchanged.
    ++animal.patternLoads;
}

void cStomachDB::LoadImageFiles(sAnimal& animal) {
    if (animal.imageLoads == 0 && !animal.data.patterns.empty()) {
        // All images are built into a local vector before any record is assigned.
        std::vector<std::shared_ptr<cPixelCore>> loaded;
        for (std::size_t i = 0; i < animal.data.patterns.size(); ++i)
            // Drawable images, so that the views paint them without a copy.
            loaded.push_back(std::make_shared<cImage>(imageFilePath(animal.data.ID, static_cast<int>(i))));
        for (std::size_t i = 0; i < loaded.size(); ++i)
            animal.data.patterns[i].image = std::move(loaded[i]);
    }
    ++animal.imageLoads;
}

cStomachDB::Released cStomachDB::takeLoaded(sAnimal& animal, bool patterns, bool images) {
    // Moving out leaves the records' pointers null. freePattern is set only when patterns are
    // taken; with both flags false the list is empty.
    Released gone;
    if (patterns || images)
        for (auto& rec : animal.data.patterns)
            gone.push_back({patterns ? std::move(rec.pattern) : nullptr, images ? std::move(rec.image) : nullptr,
                            patterns});
    return gone;
}

void cStomachDB::release(Released& gone) const {
    // Outside critSect: the plugin and the image destructors may take time,
    // and other threads go on loading meanwhile.
    for (auto& g : gone)
        if (g.freePattern && patPlugin)
            patPlugin->FreePattern(std::move(g.pattern));
    // Clearing drops this list's references, so images and patterns whose last reference is here
    // are destroyed outside critSect.
    gone.clear();
}

sAnimalData cStomachDB::LoadAnimal(std::uint32_t id) {
    Released replaced;
    sAnimalData out;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> guard(critSect);
        sAnimal& animal = findForLoading(id);
        LoadPatternFiles(animal, replaced);
        try {
            LoadImageFiles(animal);
            // The copy is made under the lock, so it matches the records at the moment both loads
            // succeeded.
            out = animal.data;
        } catch (...) {
            // The load as a whole failed: its pattern count goes back too.
            failure = std::current_exception();
            // Example: on a first load the pattern count goes 0→1. The images fail, the count
            // drops back to 0 and the patterns just read are taken out again. With an earlier load
            // still counted, they stay.
            if (--animal.patternLoads == 0) {
                Released undone = takeLoaded(animal, true, false);
                std::move(undone.begin(), undone.end(), std::back_inserter(replaced));
            }
        }
    }
    // Released first, then the stored exception is rethrown so the caller sees the image failure.
    release(replaced);
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

sAnimalData cStomachDB::LoadAnimal_Raw(std::uint32_t id) {
    Released replaced;
    sAnimalData out;
    {
        std::lock_guard<std::mutex> guard(critSect);
        sAnimal& animal = findForLoading(id);
        LoadPatternFiles(animal, replaced);
        out = animal.data;
    }
    release(replaced);
    return out;
}

void cStomachDB::FreeAnimal(std::uint32_t id, bool force) {
    Released gone;
    {
        std::lock_guard<std::mutex> guard(critSect);
        sAnimal& animal = FindAnimal(id);
        // Decided before the counts drop: a count of 1 means this call is the last release. force
        // takes both kinds whatever the counts say, but still lowers each count by one only. A
        // count of 0 stays 0.
        gone = takeLoaded(animal, force || animal.patternLoads == 1, force || animal.imageLoads == 1);
        if (animal.imageLoads > 0)
            --animal.imageLoads;
        if (animal.patternLoads > 0)
            --animal.patternLoads;
    }
    release(gone);
}

void cStomachDB::FreeAnimal_Raw(std::uint32_t id) {
    Released gone;
    {
        std::lock_guard<std::mutex> guard(critSect);
        sAnimal& animal = FindAnimal(id);
        // Only the patterns: the raw load never counted images.
        gone = takeLoaded(animal, animal.patternLoads == 1, false);
        if (animal.patternLoads > 0)
            --animal.patternLoads;
    }
    release(gone);
}

std::vector<std::shared_ptr<const cPreparedPattern>> cStomachDB::GetComparisonPatterns(std::uint32_t id) {
    {
        // An animal in the cache exists: taking one out of the animals forgets it here.
        std::shared_lock<std::shared_mutex> reading(cacheLock);
        // The fast path needs only the shared cacheLock, so workers that hit the cache never wait
        // on critSect.
        auto cached = comparisonCache.find(id);
        if (cached != comparisonCache.end())
            return cached->second.patterns;
    }
    std::vector<std::shared_ptr<const cStomachPattern>> patterns;
    std::size_t unread = 0;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(critSect);
        sAnimal& animal = findForLoading(id);
        // Checked again under critSect: another worker may have stored the animal between the two
        // locks.
        auto cached = comparisonCache.find(id);
        if (cached != comparisonCache.end())
            return cached->second.patterns;
        // If the patterns are loaded, the ones in memory are prepared; otherwise only their number
        // is noted and the files are read after the lock is released.
        if (animal.patternLoads > 0)
            for (const auto& rec : animal.data.patterns)
                patterns.push_back(rec.pattern);
        else
            unread = animal.data.patterns.size();
        // forgetComparisonPatterns raises the generation. A change during the unlocked reading
        // therefore shows as a different value below, and the stale result is not cached.
        generation = cacheGeneration;
    }
    // The plugin is needed only when there is something to read or prepare. An animal without
    // patterns gets an empty entry of 96 bytes.
    if ((unread > 0 || !patterns.empty()) && !patPlugin)
        throw std::logic_error("StomachDB: no pattern plugin to load patterns with");
    // Read and prepared outside critSect: a first search reads every file, on
    // all workers.
    for (std::size_t i = 0; i < unread; ++i)
        patterns.emplace_back(patPlugin->GetPattern(patternFilePath(id, static_cast<int>(i))));
    CachedAnimal entry;
    // The entry's own bookkeeping besides what the prepared patterns hold.
    entry.bytes = 96;
    for (const auto& p : patterns) {
        entry.patterns.push_back(patPlugin->PrepareStored(p));
        // Example: two prepared patterns of 1000 bytes each give 96 + 2 × (1000 + 48) = 2192
        // bytes.
        entry.bytes += entry.patterns.back()->MemoryUsage() + 48;
    }
    // Drops the raw patterns read from files before locking; only the prepared ones are kept.
    patterns.clear();
    std::lock_guard<std::mutex> guard(critSect);
    // Still handed to the caller, just not cached.
    if (generation != cacheGeneration)  // changed while the files were read
        return entry.patterns;
    // An entry that does not fit is never cached, and nothing is evicted to make room. The warning
    // is logged once until the budget changes. The default budget shows as 2048 MB.
    if (cacheBytes + entry.bytes > cacheBudget) {
        if (!cacheFullLogged && log)
            log->Warning("The comparison cache has reached its budget of " + std::to_string(cacheBudget >> 20) +
                             " MB (global setting \"ComparisonCacheMB\"); animals beyond it are read from their "
                             "files at every search.",
                         kComponent);
        cacheFullLogged = true;
        return entry.patterns;
    }
    // Taken exclusively while critSect is held, as all changes do. Readers on the fast path wait
    // only for this insertion.
    std::unique_lock<std::shared_mutex> writing(cacheLock);
    cacheBytes += entry.bytes;
    return comparisonCache.emplace(id, std::move(entry)).first->second.patterns;
}

void cStomachDB::SetComparisonCacheBudget(std::size_t bytes) {
    std::lock_guard<std::mutex> guard(critSect);
    // An unchanged budget keeps the cache and the warning flag as they are.
    if (bytes == cacheBudget)
        return;
    cacheBudget = bytes;
    cacheFullLogged = false;
    // A budget raised, or lowered but still holding the contents, keeps the cache. One lowered
    // below it empties the cache. The generation is raised so that reads in flight do not store
    // into the emptied cache.
    if (cacheBytes > cacheBudget) {
        std::unique_lock<std::shared_mutex> writing(cacheLock);
        comparisonCache.clear();
        cacheBytes = 0;
        ++cacheGeneration;
    }
}

std::size_t cStomachDB::GetComparisonCacheBytes() const {
    std::lock_guard<std::mutex> guard(critSect);
    return cacheBytes;
}

void cStomachDB::forgetComparisonPatterns(std::uint32_t id) {
    // critSect is held by every caller, so cacheLock comes second here as well.
    std::unique_lock<std::shared_mutex> writing(cacheLock);
    auto cached = comparisonCache.find(id);
    if (cached != comparisonCache.end()) {
        cacheBytes -= cached->second.bytes;
        comparisonCache.erase(cached);
    }
    // Raised even when the animal was not cached, so a read already under way for it is not
    // stored.
    ++cacheGeneration;
}

// ---- adding

bool cStomachDB::AddToDB(const cStomachPattern& pattern) const {
    logMessage("F\xC3\xBCge Bild zur Datenbank hinzu...");
    // Without a host there is no external table, so the pattern counts as accepted.
    if (!host)
        return true;  // no external table to refuse it
    try {
        logMessage("Rufe DBConnector auf...");
        std::string lastError;
        // On refusal the host fills lastError, which is shown as a warning.
        if (host->AddToExternalDB(pattern, lastError))
            return true;
        host->ShowWarning(tr("Error"), lastError);
    } catch (const std::exception& e) {
        if (log)
            log->Error(e.what(), "");
    }
    return false;
}

void cStomachDB::SavePatternFiles(const sAnimalData::Pattern& p, std::uint32_t id, int index) {
    logMessage("Speichere Musterbilder...");
    const std::string full = GetFullDataDir();
    char name[64];
    std::snprintf(name, sizeof name, "%u_%d.pat", static_cast<unsigned>(id), index);
    const std::string patFile = full + name;
    const std::string imgFile = full + stomImgFileName(id, index);
    // Files the database does not list belong to animals it has lost: they
    // are never overwritten.
    for (const std::string& f : {patFile, imgFile}) {
        std::error_code ec;
        // symlink_status also counts a dangling link as an existing file.
        if (fs::exists(fs::symlink_status(f, ec)))
            throw std::runtime_error("StomachDB: The file " + f +
                                     " already exists but belongs to no pattern of the database; it is not "
                                     "overwritten.");
    }
    // Each path is recorded before its write, so a half-written file is removed too.
    std::vector<std::string> written;
    try {
        auto writeOrThrow = [&](bool ok, const std::string& file) {
            if (!ok)
                throw std::runtime_error("StomachDB: Could not write " + file + "!");
        };
        written.push_back(patFile);
        writeOrThrow(p.pattern->Save(patFile), patFile);
        fileStep();
        logMessage("Muster gespeichert!");
        written.push_back(imgFile);
        writeOrThrow(p.image->Save(imgFile), imgFile);
        fileStep();
        logMessage("Bild gespeichert");
        std::error_code ec;
        // Errors are ignored: a missing "Found" folder shows up as a failure writing the copy.
        fs::create_directories(full + "Found", ec);
        const std::string found = GetFoundPatternFileName(id);
        // The caller's pattern is given the path of the copy in "Found".
        p.pattern->GetProperties_nonconst().Set("PatImageFileName", sVariant(found));
        written.push_back(found);
        writeOrThrow(p.image->Save(found), found);
        fileStep();
        logMessage("Found gespeichert");
    } catch (...) {
        // Removes every file this call began writing, the "Found" copy included; errors are
        // ignored.
        for (const auto& f : written) {
            std::error_code ec;
            fs::remove(f, ec);
        }
        throw;
    }
}

cStomachDB::sAnimal cStomachDB::forgetAddition(std::uint32_t id, int index, bool wholeAnimal) {
    // A missing animal gives back an empty sAnimal. An index beyond the list takes nothing. The
    // comparison cache for the ID is dropped either way.
    std::lock_guard<std::mutex> guard(critSect);
    sAnimal taken;
    auto it = animals.find(id);
    if (it == animals.end())
        return taken;
    forgetComparisonPatterns(id);
    if (wholeAnimal) {
        taken = std::move(it->second);
        animals.erase(it);
        return taken;
    }
    auto& patterns = it->second.data.patterns;
    if (index < static_cast<int>(patterns.size())) {
        taken.data.patterns.push_back(std::move(patterns[index]));
        patterns.erase(patterns.begin() + index);
    }
    return taken;
}

void cStomachDB::discardPattern(std::uint32_t id, int index, bool wholeAnimal) {
    forgetAddition(id, index, wholeAnimal);
    // Only the pattern file and the belly image are removed; the "Found" copy stays.
    removeFiles({patternFilePath(id, index), imageFilePath(id, index)});
}

void cStomachDB::saveAddition(std::uint32_t id, int index, bool wholeAnimal) {
    try {
        // If saving fails, memory and folder are taken back to what the unchanged file lists.
        Save();
    } catch (...) {
        // Memory and folder stay as the file on disk describes them.
        discardPattern(id, index, wholeAnimal);
        throw;
    }
}

void cStomachDB::takeBackAddition(std::uint32_t id, int index, bool wholeAnimal, const std::string& name) {
    // Memory is changed first so that Save writes the database without the addition.
    sAnimal taken = forgetAddition(id, index, wholeAnimal);
    try {
        Save();
    } catch (const std::exception& e) {
        // The database file still holds the pattern, so memory does too.
        std::lock_guard<std::mutex> guard(critSect);
        if (wholeAnimal) {
            // The record goes back whole, with its loaded pattern and image.
            animals.emplace(id, std::move(taken));
        } else if (!taken.data.patterns.empty()) {
            auto& patterns = FindAnimal(id).data.patterns;
            // The pattern goes back at its old position, so the index matches its file names
            // again.
            patterns.insert(patterns.begin() + index, std::move(taken.data.patterns.front()));
        }
        forgetComparisonPatterns(id);
        throw bp::stored_but_failed(name, e.what());
    }
    // The files are removed only after the saved file no longer lists them.
    removeFiles({patternFilePath(id, index), imageFilePath(id, index)});
}

bool cStomachDB::externalRecordAccepted(const cStomachPattern& pattern) {
    // The question is asked only after a refusal and only when a host exists.
    return AddToDB(pattern) ||
           (host && host->AskYesNo(tr("Add nethertheless?"),
                                   tr("The animal could not be added to the external database. Should it be added "
                                      "to the internal database anyway?")));
}

// Adding: the files first, then the database file, which makes the pattern
// stored, and only then the external table, which must never name an animal
// the database does not hold. A crash before the database file is saved
// leaves files that the next opening moves aside; their ID is not given again.

std::string cStomachDB::AddNewAnimal(const sAnimalData::Pattern& p) {
    if (!p.pattern || !p.image || !patPlugin)
        throw std::invalid_argument("StomachDB: a pattern, its belly image and the pattern plugin are needed");
    logMessage("Versuche Tier zu speichern...");
    std::uint32_t id;
    {
        std::lock_guard<std::mutex> guard(critSect);
        // Under critSect, so the ID and the animals it is checked against do not change in
        // between.
        CalcNextID();
        id = nextID;
    }
    const std::string name = NameFromID(id);
    logMessage("Name gefunden");
    // Example: a prefix of 11 characters plus 5 digits gives 16 characters and is rejected.
    if (name.size() > 15)
        throw std::runtime_error(formatText(
            tr("The animal name %s is too long (maximum 16 digits). You might short your animal prefix"), name));

    sAnimal entry;
    entry.data.ID = id;
    entry.data.Name = name;
    // Hashes the photograph before any file is written; a failure here leaves nothing behind.
    entry.data.patterns.push_back(populatePattern(p.Filename));
    logMessage("Objekt erstellt!");
    // If this throws, the animal is not in memory yet and SavePatternFiles has removed what it
    // wrote.
    SavePatternFiles(p, id, 0);
    logMessage("Muster gespeichert...");
    p.pattern->GetProperties_nonconst().Set("OrigImageFileName", sVariant(p.Filename));
    p.pattern->GetProperties_nonconst().Set("AnimalName", sVariant(name));
    {
        std::lock_guard<std::mutex> guard(critSect);
        animals.emplace(id, std::move(entry));
        // Given out from here on, also when the external table refuses it:
        // a connector that failed may have written part of its record.
        lastAnimalID = std::max(lastAnimalID, id);
    }
    // A failed save removes the animal from memory and its two files, then rethrows.
    saveAddition(id, 0, true);
    if (!externalRecordAccepted(*p.pattern)) {
        takeBackAddition(id, 0, true, name);
        throw std::runtime_error(tr("Animal was not added!"));
    }
    return name;
}

void cStomachDB::AddPatternToAnimal(std::uint32_t id, const sAnimalData::Pattern& p) {
    if (!p.pattern || !p.image || !patPlugin)
        throw std::invalid_argument("StomachDB: a pattern, its belly image and the pattern plugin are needed");
    logMessage("Soll Muster zu tier hinzuf\xC3\xBCgen...");
    int index;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(critSect);
        const sAnimal& animal = FindAnimal(id);
        // The new pattern goes at the end. Example: an animal with 3 patterns gets index 3 and the
        // file "<id>_3.pat".
        index = static_cast<int>(animal.data.patterns.size());
        name = animal.data.Name;
    }
    sAnimalData_internal::Pattern rec = populatePattern(p.Filename);
    SavePatternFiles(p, id, index);
    try {
        // The record gets its own image and a pattern built by the plugin from the caller's. If
        // either fails, the two files just written are removed; the "Found" copy stays.
        rec.image = std::make_shared<cImage>(*p.image);
        rec.pattern = patPlugin->GetPattern(*p.pattern);
    } catch (...) {
        removeFiles({patternFilePath(id, index), imageFilePath(id, index)});
        throw;
    }
    logMessage("Objekt erstellt!");
    {
        std::lock_guard<std::mutex> guard(critSect);
        // Appended, so its position equals the index its files were named with, because no other
        // thread adds at the same time.
        FindAnimal(id).data.patterns.push_back(std::move(rec));
        // The cached comparison patterns lack the new pattern, so they are dropped.
        forgetComparisonPatterns(id);
    }
    p.pattern->GetProperties_nonconst().Set("OrigImageFileName", sVariant(p.Filename));
    p.pattern->GetProperties_nonconst().Set("AnimalName", sVariant(name));
    saveAddition(id, index, false);
    if (!externalRecordAccepted(*p.pattern)) {
        takeBackAddition(id, index, false, name);
        throw std::runtime_error(tr("Animal was not added!"));
    }
}

// ---- deleting
//
// The files of the deleted patterns are set aside (".deleted") and the later
// patterns' files move down before the database file is saved; a failure
// before that moves everything back, and so does the next opening after a
// crash. Once the file is saved, only the set-aside files are left to go.

void cStomachDB::DeletePatternFromAnimal(std::uint32_t id, int index) {
    int count;
    {
        std::lock_guard<std::mutex> guard(critSect);
        // Only the count is read under the lock; the files are moved without it.
        count = static_cast<int>(FindAnimal(id).data.patterns.size());
    }
    if (index < 0 || index >= count)
        throw std::out_of_range("StomachDB: Animal " + std::to_string(id) + " has no pattern " +
                                std::to_string(index) + "!");
    RenameBatch moves;
    // The deleted pattern's files go aside first, which frees their slot for the next pattern.
    moves.move(patternFilePath(id, index), sideName(patternFilePath(id, index)));
    moves.move(imageFilePath(id, index), sideName(imageFilePath(id, index)));
    // Example: with 4 patterns and index 1, 1 goes aside, then 2→1 and 3→2. Slot 3 is left empty,
    // matching the list after the erase.
    for (int i = index; i < count - 1; ++i) {
        moves.move(patternFilePath(id, i + 1), patternFilePath(id, i));
        moves.move(imageFilePath(id, i + 1), imageFilePath(id, i));
    }
    sAnimalData_internal::Pattern removed;
    {
        std::lock_guard<std::mutex> guard(critSect);
        auto& patterns = FindAnimal(id).data.patterns;
        // The record is moved out whole, with its loaded pattern and image, so a failed save can
        // put it back.
        removed = std::move(patterns[index]);
        patterns.erase(patterns.begin() + index);
        forgetComparisonPatterns(id);
    }
    try {
        // If saving fails, the record is restored. As the exception leaves, the RenameBatch
        // destructor moves the files back.
        Save();
    } catch (...) {
        std::lock_guard<std::mutex> guard(critSect);
        auto& patterns = FindAnimal(id).data.patterns;
        patterns.insert(patterns.begin() + index, std::move(removed));
        forgetComparisonPatterns(id);
        throw;  // moves roll back
    }
    // Committed before the removals: the saved file already describes the new names.
    moves.commit();
    // Set-aside files that cannot be removed stay for the next opening to remove.
    removeFiles({sideName(patternFilePath(id, index)), sideName(imageFilePath(id, index))});
}

void cStomachDB::DeleteAnimal(std::uint32_t id) {
    int count;
    {
        std::lock_guard<std::mutex> guard(critSect);
        count = static_cast<int>(FindAnimal(id).data.patterns.size());
    }
    RenameBatch moves;
    // An animal without patterns moves nothing.
    for (int i = 0; i < count; ++i) {
        moves.move(patternFilePath(id, i), sideName(patternFilePath(id, i)));
        moves.move(imageFilePath(id, i), sideName(imageFilePath(id, i)));
    }
    sAnimal removed;
    {
        std::lock_guard<std::mutex> guard(critSect);
        auto it = animals.find(id);
        // Moved out whole, so the loaded patterns and images can go back if the save fails.
        removed = std::move(it->second);
        animals.erase(it);
        forgetComparisonPatterns(id);
    }
    try {
        Save();
    } catch (...) {
        // Everything loaded stays with the record: views still show it.
        std::lock_guard<std::mutex> guard(critSect);
        // The counts return with the record, so later releases still balance.
        animals.emplace(id, std::move(removed));
        throw;
    }
    moves.commit();
    // Released only now that the deletion stands.
    Released gone = takeLoaded(removed, true, true);
    release(gone);
    std::vector<std::string> aside;
    for (int i = 0; i < count; ++i) {
        aside.push_back(sideName(patternFilePath(id, i)));
        aside.push_back(sideName(imageFilePath(id, i)));
    }
    // Only the set-aside files; the copies in "Found" stay.
    removeFiles(aside);
}
