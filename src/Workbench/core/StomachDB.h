#pragma once
// The internal pattern database of a species module: the ".db" file (JSON; the
// legacy binary version 3 is still read), the animals and their patterns in
// memory, and the lock on the database folder.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class DirectoryLock;
class IDatabaseHost;
class ILog;
class cPixelCore;
class cStomachPattern;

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
    };
    struct sAnimal {
        std::int32_t patternLoads = 0;
        std::int32_t imageLoads = 0;
        sAnimalData_internal data;
    };

    // Opens the file, or creates it when it does not exist (after the host's
    // "Create new?" unless silent). exclusive locks the file's folder for the
    // object's life. Throws on every failure: an object that exists is open.
    cStomachDB(const std::string& path, ILog* log, bool saveOnDestroy, bool silent, bool exclusive,
               IDatabaseHost* host = nullptr);
    ~cStomachDB();
    cStomachDB(const cStomachDB&) = delete;
    cStomachDB& operator=(const cStomachDB&) = delete;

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
    const std::map<std::uint32_t, sAnimal>& GetAnimals() const { return animals; }

private:
    void LoadData_Json(const std::string& text);
    // bytes is the whole file; the records start behind the version word.
    void LoadData_v03(const std::string& bytes);
    void CreateBackup(const std::string& path) const;
    void FindDataPath();
    void WarnAboutUnlistedPatternFiles() const;
    void logMessage(const std::string& text) const;
    std::string tr(const std::string& text) const;

    std::map<std::uint32_t, sAnimal> animals;
    bool saveOnDestroy = false;
    std::string fileName;
    std::string dataPath;
    std::unique_ptr<DirectoryLock> dirLock;
    ILog* log = nullptr;
    IDatabaseHost* host = nullptr;
};
