#include "StomachDB.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "DatabaseHost.h"
#include "DirectoryLock.h"
#include "ILog.h"
#include "StomachDBText.h"
#include "exceptions.h"
#include "json_emit.h"
#include "PatPlugin.h"
#include "ReadFile.h"
#include "Translation.h"
#include "PixelCore.h"
#include "StomachDBDetail.h"
#include "StomachPattern.h"

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

using namespace stomachdb_detail;

cStomachDB::cStomachDB(const std::string& path, ILog* log_, bool saveOnDestroy_, bool silent, bool exclusive,
                       IDatabaseHost* host_, cPatPlugin* plugin)
    : saveOnDestroy(saveOnDestroy_), fileName(path), log(log_), host(host_), patPlugin(plugin) {
    if (path.empty())
        throw std::runtime_error(tr("cStomachDB: Invalid file name!"));

    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("Cannot examine the database file", path, ec);

    if (fs::exists(status)) {
        // A file that is there but cannot be read is reported, never replaced.
        if (!fs::is_regular_file(status))
            throw std::runtime_error("The database " + path + " is not a file");
        if (exclusive) {
            logMessage("Acquiring exclusive lock for " + path + " ...");
            acquireExclusiveLock(path);
            logMessage("Acquiring exclusive lock done.");
        }
        std::string bytes;
        try {
            bytes = bp::ReadFileBytes(path);
        } catch (const file_not_found&) {
            // It is there: not being able to read it is no reason to ask
            // for a new one.
            throw std::runtime_error("The database " + path + " exists but cannot be read");
        }
        // Bytes the file lacks keep the preset's, so an empty file reads as
        // the empty marker.
        unsigned char word[4] = {0xFF, 0xFF, 0x00, 0x00};
        std::memcpy(word, bytes.data(), std::min<std::size_t>(4, bytes.size()));
        const std::uint32_t version = readLE32(std::string(reinterpret_cast<char*>(word), 4), 0);
        if (version == 3) {
            CreateBackup(path);
            LoadData_v03(bytes);
        } else if (version == 1 || version == 2) {
            throw std::runtime_error(tr("StomachDB: Format of database is too old and not supported anymore!"));
        } else if (version != kEmptyVersion) {
            LoadData_Json(bytes);
        }
    } else {
        if (!silent &&
            !(host && host->AskYesNo(tr("Create new?"),
                                     formatText(tr("File %s could not be opened. Should I create a new "
                                                   "animal database with this file name?"),
                                                path))))
            throw file_not_found(path);
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty())
            fs::create_directories(parent);
        // Locked before the file appears, so nobody else creates it meanwhile.
        if (exclusive)
            acquireExclusiveLock(path);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw std::runtime_error(formatText(tr("File %s cannot be created!"), path));
        ::close(fd);
    }
    FindDataPath();
    if (dirLock)
        Recover();
    else
        WarnAboutUnlistedPatternFiles();
}

cStomachDB::cStomachDB() = default;

cStomachDB::~cStomachDB() {
    if (saveOnDestroy) {
        try {
            Save();
        } catch (const std::exception& e) {
            if (log)
                log->Error(e.what(), kComponent);
        }
    }
    for (auto& [id, animal] : animals) {
        Released gone = takeLoaded(animal, true, true);
        release(gone);
    }
}

void cStomachDB::LoadData_Json(const std::string& text) {
    // The file itself nests 6 deep around the metadata, which Workbench
    // writes flat.
    if (bp::jsonNestedDeeperThan(text, kMaxFileDepth))
        throw std::runtime_error("The database " + fileName + " is nested more than " +
                                 std::to_string(kMaxFileDepth) + " levels deep and is not read.");
    const ojson root = ojson::parse(text);
    if (root.at("version") != ojson("123"))
        throw std::runtime_error("Wrong JSON version!");
    auto isAnimalID = [](const ojson& id) {
        if (id.is_number_unsigned())
            return id.get<std::uint64_t>() <= 0xFFFFFFFFull;
        if (id.is_number_float()) {
            const double d = id.get<double>();
            return d >= 0 && d <= 4294967295.0 && d == std::floor(d);
        }
        return false;
    };
    // An ID that does not fit would lose an animal at the next save, or let
    // an ID be given twice. Other kinds than numbers fail with the JSON
    // library's error.
    auto idOf = [&](const ojson& id) {
        if (id.is_number() && !isAnimalID(id))
            throw std::runtime_error("The database " + fileName + " holds the animal ID " + id.dump() +
                                     ", which is not one of 0 to 4294967295, and is not read.");
        return static_cast<std::uint32_t>(id.get<std::uint64_t>());
    };
    for (const ojson& el : root.at("individuals").get_ref<const ojson::array_t&>()) {
        sAnimal animal;
        animal.data.ID = idOf(el.at("ID"));
        if (animals.count(animal.data.ID))
            throw std::runtime_error("The database " + fileName + " holds the animal ID " +
                                     std::to_string(animal.data.ID) + " twice and is not read.");
        const ojson& name = el.at("Name");
        animal.data.Name = name.is_string() ? name.get<std::string>() : name.dump();
        for (const ojson& p : el.at("patterns").get_ref<const ojson::array_t&>()) {
            sAnimalData_internal::Pattern rec;
            const ojson& file = p.at("Filename");
            rec.Filename = bp::decodeHtmlEntities(file.is_string() ? file.get<std::string>() : file.dump());
            rec.meta = p.at("meta");
            animal.data.patterns.push_back(std::move(rec));
        }
        animals.emplace(animal.data.ID, std::move(animal));
    }
    // Files written before the mark was kept derive it from their animals;
    // so does a file whose mark is damaged, which is no reason to lock the
    // user out of every animal in it.
    const auto mark = root.find(kLastIDKey);
    if (mark != root.end()) {
        if (isAnimalID(*mark)) {
            lastAnimalID = static_cast<std::uint32_t>(mark->get<std::uint64_t>());
        } else if (log) {
            std::string value = mark->dump(-1, ' ', true);  // ASCII, so it can be cut anywhere
            if (value.size() > 40)
                value = value.substr(0, 37) + "...";
            log->Warning("The database " + fileName + " holds \"" + kLastIDKey + "\": " + value +
                             ", which is not an animal ID from 0 to 4294967295. It is ignored, and new animals "
                             "get IDs past those of the animals in the file.",
                         kComponent);
        }
    }
    if (!animals.empty())
        lastAnimalID = std::max(lastAnimalID, animals.rbegin()->first);
}

void cStomachDB::LoadData_v03(const std::string& bytes) {
    const std::size_t kHead = 24, kName = 16, kPath = 512;
    auto invalid = [this]() { return std::runtime_error(tr("StomachDB: Passed file is invalid!")); };
    // Text up to the zero byte that the field must hold.
    auto fieldText = [&](std::size_t pos, std::size_t width) {
        const char* begin = bytes.data() + pos;
        const void* zero = std::memchr(begin, 0, width);
        if (!zero)
            throw invalid();
        return bp::latin1_to_utf8(std::string(begin, static_cast<const char*>(zero)));
    };

    std::size_t pos = 4;
    if (bytes.size() < pos + 4)
        throw invalid();
    const auto count = static_cast<std::int32_t>(readLE32(bytes, pos));
    pos += 4;
    if (count < 0 || static_cast<std::uint64_t>(count) * kHead > bytes.size() - pos)
        throw invalid();
    for (std::int32_t n = 0; n < count; ++n) {
        if (bytes.size() - pos < kHead)
            throw invalid();
        sAnimal animal;
        animal.data.ID = readLE32(bytes, pos);
        animal.data.Name = fieldText(pos + 4, kName);
        const auto patterns = static_cast<std::int32_t>(readLE32(bytes, pos + 20));
        pos += kHead;
        if (patterns < 0 || static_cast<std::uint64_t>(patterns) * kPath > bytes.size() - pos)
            throw invalid();
        for (std::int32_t m = 0; m < patterns; ++m, pos += kPath) {
            sAnimalData_internal::Pattern rec;
            rec.Filename = fieldText(pos, kPath);
            animal.data.patterns.push_back(std::move(rec));
        }
        animals[animal.data.ID] = std::move(animal);
    }
    if (!animals.empty())
        lastAnimalID = animals.rbegin()->first;
}

void cStomachDB::CreateBackup(const std::string& path) const {
    const std::string backup = path + ".backup";
    const std::string bytes = bp::ReadFileBytes(path);
    bp::WriteFileAtomically(backup, bytes);
    // The legacy file is replaced at the next save: only a copy that is
    // really there and whole lets the conversion go on.
    std::error_code ec;
    const auto size = fs::file_size(backup, ec);
    if (ec || size != bytes.size() || size != fs::file_size(path))
        throw std::runtime_error("The backup copy " + backup + " of the legacy database could not be made");
}

void cStomachDB::Save(const std::string& path) const {
    logMessage("Speichern...");
    const std::string target = path.empty() ? fileName : path;
    if (target == fileName) {
        SaveAsJSON(target);
        return;
    }
    DirectoryLock lock(parentFolder(target));
    SaveAsJSON(target);
}

void cStomachDB::SaveAsJSON(const std::string& path) const {
    ojson individuals = ojson::array();
    for (const auto& [id, animal] : animals) {
        ojson patterns = ojson::array();
        for (const auto& p : animal.data.patterns) {
            ojson rec = ojson::object();
            rec["Filename"] = bp::encodeHtmlEntities(p.Filename);
            rec["meta"] = p.meta;
            patterns.push_back(std::move(rec));
        }
        ojson a = ojson::object();
        a["ID"] = id;
        a["Name"] = animal.data.Name;
        a["patterns"] = std::move(patterns);
        individuals.push_back(std::move(a));
    }
    ojson root = ojson::object();
    root["version"] = "123";
    root["individuals"] = std::move(individuals);
    // Only when an ID was given that no animal holds any more; readers that
    // know only the two keys above skip it.
    if (lastAnimalID > (animals.empty() ? 0 : animals.rbegin()->first))
        root[kLastIDKey] = lastAnimalID;
    // Built completely before the file is touched: a text that cannot be
    // written leaves the old file as it was.
    const std::string text = bp::emitJson(root, bp::JsonForm{4, true}) + "\n";
    bp::WriteFileAtomically(path, text);
    fileStep();
}

void cStomachDB::acquireExclusiveLock(const std::string& file) {
    auto lock = std::make_unique<DirectoryLock>(parentFolder(file));
    dirLock.swap(lock);
}

void cStomachDB::FindDataPath() {
    for (char& c : fileName)
        if (c == '\\')
            c = '/';
    const auto slash = fileName.rfind('/');
    dataPath = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string found = dataPath + "Found";
    std::error_code ec;
    fs::create_directories(found, ec);
    if (ec || !fs::is_directory(found))
        throw std::runtime_error(formatText(tr("Could not create directory %s!"), found));
}

void cStomachDB::logMessage(const std::string& text) const {
    if (log)
        log->Message(text, kComponent);
}

std::string cStomachDB::tr(const std::string& text) const {
    return bp::TranslateText(text.c_str());
}
