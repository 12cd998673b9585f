// cStomachDB: what the opening finds in the data folder. Adding writes the
// pattern's files before the database file lists them, and deleting sets the
// files aside before the database file forgets them; a crash in between
// leaves files the next opening finishes with here. New animals never take
// an ID that such files use, nor one the database has handed out before.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include "DatabaseHost.h"
#include "ILog.h"
#include "StomachDB.h"
#include "StomachDBDetail.h"

namespace fs = std::filesystem;
using namespace stomachdb_detail;

namespace {

std::function<void()>& stepHook() {
    static std::function<void()> hook;
    return hook;
}

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool toID(const std::string& digits, std::uint32_t& id) {
    if (!allDigits(digits) || digits.size() > 10)
        return false;
    const unsigned long long v = std::stoull(digits);
    if (v > 0xFFFFFFFFull)
        return false;
    id = static_cast<std::uint32_t>(v);
    return true;
}

// The temporary file of the atomic writer for a target "<stem><ext>" is
// ".~<stem>.XXXXXX<ext>" (six letters or digits, ext from the last dot).
bool isTempOf(const std::string& name, const std::function<bool(const std::string&)>& ours) {
    if (name.size() < 9 || name.compare(0, 2, ".~") != 0)
        return false;
    const std::string rest = name.substr(2);
    auto check = [&](const std::string& ext) {
        if (rest.size() < ext.size() + 7)
            return false;
        const std::string core = rest.substr(0, rest.size() - ext.size());
        const std::string random = core.substr(core.size() - 6);
        if (core[core.size() - 7] != '.' ||
            !std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c); }))
            return false;
        return ours(core.substr(0, core.size() - 7) + ext);
    };
    const auto dot = rest.rfind('.');
    return (dot != std::string::npos && check(rest.substr(dot))) || check(std::string());
}

// anyKind: folders, FIFOs and dangling links too.
std::vector<std::string> filesIn(const std::string& folder, bool anyKind = false) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (anyKind || it->is_regular_file(typeError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

namespace stomachdb_detail {

void fileStep() {
    if (stepHook())
        stepHook()();
}

bool parsePatternFileName(const std::string& name, sPatternFileName& out) {
    std::string rest = name;
    const std::string side = ".deleted";
    out.deleted = rest.size() > side.size() && rest.compare(rest.size() - side.size(), side.size(), side) == 0;
    if (out.deleted)
        rest.resize(rest.size() - side.size());
    const auto underscore = rest.find('_');
    if (underscore == std::string::npos || !toID(rest.substr(0, underscore), out.id))
        return false;
    rest = rest.substr(underscore + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    if (digits == 0 || digits > 9)
        return false;
    out.index = std::stoi(rest.substr(0, digits));
    const std::string tail = rest.substr(digits);
    out.image = tail.size() > 4 && tail.compare(0, 4, "_st.") == 0 && tail.find('.', 4) == std::string::npos;
    return out.image || tail == ".pat";
}

bool leadingID(const std::string& name, std::uint32_t& id) {
    const auto underscore = name.find('_');
    return underscore != std::string::npos && toID(name.substr(0, underscore), id);
}

}  // namespace stomachdb_detail

void cStomachDB::SetFileStepHook(std::function<void()> hook) {
    stepHook() = std::move(hook);
}

void cStomachDB::CalcNextID() {
    // Whatever the entry is, a file of ours must not be written over it.
    std::set<std::uint32_t> used;
    for (const std::string& name : filesIn(dataPath, true)) {
        sPatternFileName f;
        if (parsePatternFileName(name, f))
            used.insert(f.id);
    }
    for (const std::string& name : filesIn(GetRecoveryDir(), true)) {
        std::uint32_t id;
        if (leadingID(name, id))
            used.insert(id);
    }
    // IDs that files use are skipped one by one: a stray file with a high
    // ID does not use up the IDs below it.
    const std::uint32_t last = std::max(lastAnimalID, animals.empty() ? 0u : animals.rbegin()->first);
    std::uint64_t next = std::uint64_t(last) + 1;
    for (auto it = used.upper_bound(last); it != used.end() && *it == next; ++it)
        ++next;
    if (next > 0xFFFFFFFFull)
        throw std::runtime_error("StomachDB: No free animal ID is left in " + fileName);
    nextID = static_cast<std::uint32_t>(next);
}

void cStomachDB::Recover() {
    const std::string dbName = fs::path(fileName).filename().string();
    auto ourTarget = [&](const std::string& target) {
        sPatternFileName f;
        return target == dbName || target == dbName + ".backup" ||
               (parsePatternFileName(target, f) && !f.deleted);
    };
    for (const std::string& folder : {dataPath, dataPath + "Found/"}) {
        for (const std::string& name : filesIn(folder)) {
            if (!isTempOf(name, ourTarget))
                continue;
            std::error_code ec;
            fs::remove(folder + name, ec);
            logMessage("Removed " + folder + name + ", left by an interrupted write");
        }
    }

    std::vector<std::string> recovered;
    auto recover = [&](const std::string& name) {
        const std::string dir = GetRecoveryDir() + "/";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const auto dot = name.find('.');
        const std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
        std::string target = dir + name;
        for (int k = 2; exists(target); ++k)
            target = dir + stem + " (" + std::to_string(k) + ")" + ext;
        fs::rename(dataPath + name, target, ec);
        if (ec) {
            if (log)
                log->Error("Could not move " + dataPath + name + " to " + target + ": " + ec.message(), kComponent);
            return;
        }
        recovered.push_back(target);
        if (log)
            log->Warning("Moved " + dataPath + name + ", which no animal of the database lists, to " + target,
                         kComponent);
    };

    // Deletions a crash interrupted: the files of the deleted indices stand
    // aside as ".deleted", and a pattern deletion has moved the later
    // patterns' files down one index. Before the database file was saved
    // some listed file is missing: everything goes back. After it, every
    // listed file is there and only the set-aside files are left to remove.
    std::map<std::pair<std::uint32_t, bool>, std::map<int, std::string>> aside;  // (id, image) -> index -> name
    for (const std::string& name : filesIn(dataPath)) {
        sPatternFileName f;
        if (parsePatternFileName(name, f) && f.deleted)
            aside[{f.id, f.image}][f.index] = name;
    }
    for (auto& [key, indices] : aside) {
        const auto [id, image] = key;
        auto listed = animals.find(id);
        auto path = [&, id = id, image = image](int i) {
            return image ? imageFilePath(id, i) : patternFilePath(id, i);
        };
        bool complete = true;
        if (listed != animals.end()) {
            const int count = static_cast<int>(listed->second.data.patterns.size());
            for (int gap = count - 1; gap >= 0; --gap) {
                if (exists(path(gap)))
                    continue;
                auto below = indices.upper_bound(gap);
                if (below == indices.begin()) {
                    complete = false;  // missing for another reason
                    continue;
                }
                --below;
                const int from = below->first;
                bool chain = true;
                for (int i = from + 1; i < gap; ++i)
                    chain = chain && exists(path(i));
                if (!chain || (from < gap && exists(path(from)) == false)) {
                    complete = false;
                    continue;
                }
                std::error_code ec;
                for (int i = gap; i > from && !ec; --i)
                    fs::rename(path(i - 1), path(i), ec);
                if (!ec)
                    fs::rename(dataPath + below->second, path(from), ec);
                if (ec) {
                    complete = false;
                    continue;
                }
                logMessage("Took back the unfinished deletion of " + path(from));
                indices.erase(below);
            }
        }
        for (const auto& [index, name] : indices) {
            if (complete) {
                std::error_code ec;
                fs::remove(dataPath + name, ec);
                logMessage("Completed the deletion of " + dataPath + name);
            } else {
                recover(name);
            }
        }
    }

    // Files of patterns that no record lists: an addition that did not
    // reach the database file. They are kept, out of the way of new ones,
    // and so are folders, FIFOs and links that bear such a name.
    for (const std::string& name : filesIn(dataPath, true)) {
        sPatternFileName f;
        if (!parsePatternFileName(name, f))
            continue;
        auto listed = animals.find(f.id);
        if (f.deleted || listed == animals.end() || f.index >= static_cast<int>(listed->second.data.patterns.size()))
            recover(name);
    }
    if (recovered.empty() || !host)
        return;
    std::string list;
    const std::size_t shown = std::min<std::size_t>(recovered.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        list += "\n" + recovered[i];
    if (recovered.size() > shown)
        list += "\n... (" + std::to_string(recovered.size() - shown) + " more)";
    host->ShowWarning(tr("Files moved"),
                      formatText(formatText(tr("The folder of the database %s held pattern files that no animal "
                                               "lists, left by an interrupted store or delete. They have been moved "
                                               "into the folder %s and are kept there:"),
                                            fileName),
                                 GetRecoveryDir()) +
                          list);
}

void cStomachDB::WarnAboutUnlistedPatternFiles() const {
    // Without the folder lock another program may be writing these files
    // right now: they are only reported. New animals do not take their IDs.
    std::vector<std::string> unlisted;
    for (const std::string& name : filesIn(dataPath, true)) {
        sPatternFileName f;
        if (!parsePatternFileName(name, f) || f.deleted)
            continue;
        auto listed = animals.find(f.id);
        if (listed == animals.end() || f.index >= static_cast<int>(listed->second.data.patterns.size()))
            unlisted.push_back(name);
    }
    if (unlisted.empty())
        return;
    const std::string text =
        formatText(formatText(formatText(tr("The folder of the database %s holds %s pattern files that no animal "
                                            "lists, such as %s. They are kept, and new animals get other IDs. Open "
                                            "the database with its folder lock to have them moved into the folder "
                                            "\"Recovered\"."),
                                         fileName),
                              std::to_string(unlisted.size())),
                   unlisted.front());
    if (log)
        log->Warning(text, kComponent);
    if (host)
        host->ShowWarning(tr("Unlisted files"), text);
}
