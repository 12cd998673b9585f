#pragma once
// The internal pattern database of a species module: the ".db" file (JSON; the
// legacy binary version 3 is still read), the animals and their patterns in
// memory, the pattern files and belly images beside the file (and the copies
// in "Found"), and the lock on the database folder.
//
// Loading and releasing may run on several threads at once; adding and
// deleting run while no other thread uses the database.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

class DirectoryLock;
class IDatabaseHost;
class ILog;
class cPatPlugin;
class cPreparedPattern;
class cPixelCore;
class cStomachPattern;

// One animal as the database hands it out. The patterns are shared; the belly
// images stay the database's and are valid until the load that brought them
// is released.
struct sAnimalData {
    struct Pattern {
        std::string Filename;  // the photograph
        std::shared_ptr<cStomachPattern> pattern;
        cPixelCore* image = nullptr;  // not owned
    };
    std::uint32_t ID = 0;
    std::string Name;
    std::vector<Pattern> patterns;
};

namespace bp {

// The pattern is in the database file, but a step after that failed (taking
// back an addition the external table refused): the store stands. name is
// the animal's, reason the failure of the later step.
class stored_but_failed : public std::runtime_error {
public:
    stored_but_failed(const std::string& name, const std::string& reason)
        : std::runtime_error("The pattern was stored with animal " + name + ", but a later step failed: " + reason),
          Name(name), Reason(reason) {}
    const std::string& name() const { return Name; }
    const std::string& reason() const { return Reason; }

private:
    std::string Name, Reason;
};

}  // namespace bp

class cStomachDB {
public:
    struct sAnimalData_internal {
        struct Pattern {
            std::string Filename;  // the photograph, UTF-8
            std::shared_ptr<cStomachPattern> pattern;
            std::shared_ptr<cPixelCore> image;  // the belly image while loaded
            nlohmann::ordered_json meta = nlohmann::ordered_json::object();
        };
        std::uint32_t ID = 0;
        std::string Name;
        std::vector<Pattern> patterns;

        operator sAnimalData() const;
    };
    struct sAnimal {
        std::int32_t patternLoads = 0;
        std::int32_t imageLoads = 0;
        sAnimalData_internal data;
    };

    // Opens the file, or creates it when it does not exist (after the host's
    // "Create new?" unless silent). exclusive locks the file's folder for the
    // object's life; under the lock the opening also finishes what a crash
    // left in the folder (see Recover). Throws on every failure: an object
    // that exists is open. log and host may be null; plugin is needed to
    // load, add and release.
    cStomachDB(const std::string& path, ILog* log, bool saveOnDestroy, bool silent, bool exclusive,
               IDatabaseHost* host = nullptr, cPatPlugin* plugin = nullptr);
    // An empty database without a file: no animals, no lock; it is saved
    // only to a file that Save or SaveAsJSON names.
    cStomachDB();
    ~cStomachDB();
    cStomachDB(const cStomachDB&) = delete;
    cStomachDB& operator=(const cStomachDB&) = delete;

    void setLog(ILog* l) { log = l; }
    void setHost(IDatabaseHost* h) { host = h; }
    void setPatPlugin(cPatPlugin* p) { patPlugin = p; }

    // An empty path means the database's own file; another file's folder is
    // locked for the write.
    void Save(const std::string& path = std::string()) const;
    // Writes exactly that file, atomically. Throws bp::io_error or
    // std::invalid_argument (a name or meta text that is not UTF-8); the
    // file is then unchanged.
    void SaveAsJSON(const std::string& path) const;

    void acquireExclusiveLock(const std::string& file);

    const std::string& GetFileName() const { return fileName; }
    const std::string& GetDataPath() const { return dataPath; }
    // The data folder as an absolute path, ending with "/".
    std::string GetFullDataDir() const;
    std::string NameFromID(std::uint32_t id) const;
    std::string stomImgFileName(std::uint32_t id, int index) const;
    // The first free name for a copy of the animal's belly image in "Found".
    std::string GetFoundPatternFileName(std::uint32_t id) const;

    void GetIDList(std::vector<unsigned>& ids) const;
    unsigned GetNumAnimals() const;
    std::uint32_t GetAnimalID(const std::string& name) const;
    std::string GetAnimalName(std::uint32_t id) const;
    // A copy of the records as they stand (counts included), for inspection.
    sAnimal GetAnimal(std::uint32_t id) const;

    // Patterns and belly images; balance with FreeAnimal.
    sAnimalData LoadAnimal(std::uint32_t id);
    // Patterns only; balance with FreeAnimal_Raw.
    sAnimalData LoadAnimal_Raw(std::uint32_t id);
    // Releases one LoadAnimal; force releases everything the animal holds.
    void FreeAnimal(std::uint32_t id, bool force = false);
    void FreeAnimal_Raw(std::uint32_t id);
    // The animal's patterns as the comparison reads them (the plugin's
    // PrepareStored), kept in memory from one search to the next until the
    // animal is changed or deleted, so that a repeated search reads no file.
    // An animal that would take the cache beyond its budget is not kept: it
    // is read from its files at every search. Counted loads are left alone.
    // Throws like LoadAnimal_Raw.
    std::vector<std::shared_ptr<const cPreparedPattern>> GetComparisonPatterns(std::uint32_t id);
    // The most the comparison cache may hold, in bytes; a smaller budget
    // empties it.
    void SetComparisonCacheBudget(std::size_t bytes);
    // The bytes the comparison cache holds.
    std::size_t GetComparisonCacheBytes() const;
    static const std::size_t kDefaultComparisonCacheBytes = std::size_t(2048) << 20;

    // p: the photograph, the new pattern and its belly image, all the
    // caller's. Both write the files, save the database (the moment the
    // pattern is stored) and only then hand the pattern to the external
    // table; the pattern gets "PatImageFileName", "OrigImageFileName" and
    // "AnimalName". They return the new animal's name / nothing. A refusal
    // the user does not accept is taken back ("Animal was not added!"); when
    // that cannot be saved they throw bp::stored_but_failed.
    std::string AddNewAnimal(const sAnimalData::Pattern& p);
    void AddPatternToAnimal(std::uint32_t id, const sAnimalData::Pattern& p);
    // Both move the files aside, save the database with the change and then
    // remove the files. The copies in "Found" stay. A failure leaves the
    // database, its files and the loaded patterns and images as they were.
    void DeletePatternFromAnimal(std::uint32_t id, int index);
    void DeleteAnimal(std::uint32_t id);

    // The external table's verdict; a refusal is shown to the user.
    bool AddToDB(const cStomachPattern& pattern) const;

    const std::map<std::uint32_t, sAnimal>& GetAnimals() const { return animals; }

    // The folder beside the database file into which the opening moves pattern
    // files that no animal lists.
    std::string GetRecoveryDir() const { return dataPath + "Recovered"; }

    // Called after every step that changes a file of the database folder;
    // the crash tests end the process there. Empty: nothing is called.
    static void SetFileStepHook(std::function<void()> hook);

private:
    // What a release takes out of the records, handed back outside critSect.
    struct Gone {
        std::shared_ptr<cStomachPattern> pattern;
        std::shared_ptr<cPixelCore> image;
        bool freePattern = false;  // goes to the plugin's FreePattern
    };
    using Released = std::vector<Gone>;

    void LoadData_Json(const std::string& text);
    // bytes is the whole file; the records start behind the version word.
    void LoadData_v03(const std::string& bytes);
    void CreateBackup(const std::string& path) const;
    void FindDataPath();
    // Under the folder lock: removes our own temporary files, completes or
    // takes back deletions a crash interrupted, and moves pattern files no
    // animal lists into the recovery folder; the user learns of them once.
    void Recover();
    // Without the lock nothing is changed: unlisted pattern files are only
    // reported.
    void WarnAboutUnlistedPatternFiles() const;
    // The first ID past lastAnimalID (and every animal) that no file beside
    // the database (set aside ones too) nor in the recovery folder uses.
    void CalcNextID();

    sAnimal& FindAnimal(std::uint32_t id);
    const sAnimal& constFindAnimal(std::uint32_t id) const;
    sAnimal& findForLoading(std::uint32_t id);
    sAnimal& lookup(std::uint32_t id, const char* unknownText);
    // The loading steps; critSect held.
    void LoadPatternFiles(sAnimal& animal, Released& replaced);
    void LoadImageFiles(sAnimal& animal);
    // Takes what a release gives up out of the records; critSect held.
    Released takeLoaded(sAnimal& animal, bool patterns, bool images);
    void release(Released& gone) const;

    // Writes pattern file, belly image and "Found" copy, or nothing.
    void SavePatternFiles(const sAnimalData::Pattern& p, std::uint32_t id, int index);
    std::string patternFilePath(std::uint32_t id, int index) const;
    std::string imageFilePath(std::uint32_t id, int index) const;
    // Takes an addition out of memory and hands back what it took.
    sAnimal forgetAddition(std::uint32_t id, int index, bool wholeAnimal);
    // Takes back an addition the database file does not hold: record and files.
    void discardPattern(std::uint32_t id, int index, bool wholeAnimal);
    // Saves; on failure undoes the addition and rethrows.
    void saveAddition(std::uint32_t id, int index, bool wholeAnimal);
    // Takes back a saved addition: the database file first, then the files.
    // Throws bp::stored_but_failed when the file cannot be saved.
    void takeBackAddition(std::uint32_t id, int index, bool wholeAnimal, const std::string& name);
    // The external table took the record, or the user keeps the pattern anyway.
    bool externalRecordAccepted(const cStomachPattern& pattern);

    // Drops the animal's comparison patterns; critSect held.
    void forgetComparisonPatterns(std::uint32_t id);

    void logMessage(const std::string& text) const;
    std::string tr(const std::string& text) const;

    std::map<std::uint32_t, sAnimal> animals;
    bool saveOnDestroy = false;
    std::string fileName;
    std::string dataPath;
    std::unique_ptr<DirectoryLock> dirLock;
    std::uint32_t nextID = 1;
    // The highest ID ever handed out in this database, 0 for none. Saved in
    // the database file, in the same write as the animals, while no animal
    // has it any more, so that a deleted animal's name is never given again.
    std::uint32_t lastAnimalID = 0;
    mutable std::mutex critSect;
    struct CachedAnimal {
        std::vector<std::shared_ptr<const cPreparedPattern>> patterns;
        std::size_t bytes = 0;
    };
    // Every search reads the cache once per animal on all workers; a cache hit
    // takes only cacheLock, shared, so the workers do not queue on critSect.
    // Changes hold critSect and cacheLock exclusively.
    mutable std::shared_mutex cacheLock;
    std::unordered_map<std::uint32_t, CachedAnimal> comparisonCache;
    std::uint64_t cacheGeneration = 0;  // grows with every change of an animal's patterns
    std::size_t cacheBytes = 0;
    std::size_t cacheBudget = kDefaultComparisonCacheBytes;
    bool cacheFullLogged = false;
    ILog* log = nullptr;
    IDatabaseHost* host = nullptr;
    cPatPlugin* patPlugin = nullptr;
};

// A new record for a photograph: its MD5 and the time of adding as "meta".
cStomachDB::sAnimalData_internal::Pattern populatePattern(const std::string& picture);
