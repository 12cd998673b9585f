/*
 * Checks how well each stored animal finds itself. Every pattern of each checked animal is
 * compared with the stored patterns of all animals up to a limit, and the positions of the
 * animal's own patterns in that ranking are recorded. cSelfCheck loads the animals to check raw
 * and holds them in Selected until ReleaseSelection, which Run's guard and the destructor both
 * call. CheckSelected spreads the animals over RunOnWorkers, merges the per-worker tables into a
 * CheckResult, and writes its text through WriteFileAtomically.
 */
#include "SelfCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "AtomicFile.h"
#include "ILog.h"
#include "PatPlugin.h"
#include "StomachDB.h"
#include "Translation.h"

std::string CheckResult::ExportText(const std::string& params,
                                    const std::function<std::string(std::uint32_t)>& name) const {
    // Positions and pattern indexes are stored 0-based and written 1-based; each row ends with a
    // tab.
    std::string text = "MaxID:\t" + std::to_string(MaxID) + "\n";
    text += "Params:\t" + params + "\n\n";
    text += bp::TranslateText("Name\tPattern\tPositions\n");
    for (const auto& [id, positions] : Entries) {
        text += name(id.AnimalID) + "\t" + std::to_string(id.PatternIndex + 1) + "\t";
        for (int p : positions)
            text += std::to_string(p + 1) + "\t";
        text += "\n";
    }
    return text;
}

int ParseWholeNumber(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // On its own, strtol would skip leading blanks, accept a '+' sign, stop at trailing text and
    // return 0 for text with no digits; these tests reject all of those. Example: "42" gives 42,
    // while " 42", "+42", "42x" and "-" throw.
    const bool digits = !text.empty() && end == text.c_str() + text.size() &&
                        text.find_first_of("0123456789") != std::string::npos && text.front() != ' ' &&
                        text.front() != '\t' && text.front() != '+';
    // value is a long, which may be wider than int, so the int range is checked separately from
    // ERANGE.
    if (!digits || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::invalid_argument(bp::FormatTranslated("'%s' is not a whole number.", text));
    return static_cast<int>(value);
}

std::vector<int> OwnPositions(std::uint32_t animalID, const std::vector<ResultPair>& ranking) {
    std::vector<int> positions;
    // Example: if animal 5 holds ranks 0 and 3 of the ranking, the result is {0, 3}.
    for (std::size_t k = 0; k < ranking.size(); ++k)
        if (ranking[k].id.AnimalID == animalID)
            positions.push_back(static_cast<int>(k));
    return positions;
}

std::string SelfCheckErrorText(const std::string& what) {
    return bp::FormatTranslated("Error in self check:\n%s", what);
}

std::uint32_t cSelfCheck::MaxAnimalID(int maxID) const {
    // Any value other than -1 is used as it stands. -1 means the last ID the database lists, or 0
    // when it lists none.
    if (maxID != -1)
        return static_cast<std::uint32_t>(maxID);
    std::vector<unsigned> ids;
    DB.GetIDList(ids);
    return ids.empty() ? 0 : ids.back();
}

cSelfCheck::~cSelfCheck() {
    ReleaseSelection();
}

std::vector<unsigned> cSelfCheck::ListAnimals(int maxID) const {
    std::vector<unsigned> ids;
    DB.GetIDList(ids);
    // Keeps the leading IDs up to maxID and drops everything from the first larger one; a negative
    // maxID other than -1 keeps none. Example: maxID 5 over {1, 3, 7} keeps {1, 3}.
    if (maxID != -1) {
        auto end = ids.begin();
        while (end != ids.end() && maxID >= 0 && static_cast<std::int32_t>(*end) <= maxID)
            ++end;
        ids.erase(end, ids.end());
    }
    return ids;
}

std::vector<unsigned> cSelfCheck::GetAnimalsToCheck(const std::vector<unsigned>& listed, IRankingProgress* loading) {
    // The previous selection is released first, so each earlier load is freed once.
    ReleaseSelection();
    std::vector<unsigned> checked;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const sAnimalData animal = DB.LoadAnimal_Raw(listed[k]);
        // Every loaded animal joins Selected, even one left unchecked, so that its load is
        // released later. Only animals with at least two patterns are checked.
        Selected.push_back(listed[k]);
        if (animal.patterns.size() >= 2)
            checked.push_back(listed[k]);
        if (loading)
            loading->Waiting(static_cast<int>(k));
    }
    return checked;
}

void cSelfCheck::ReleaseSelection() {
    for (unsigned id : Selected)
        ReleaseLogged(Log, [&] { DB.FreeAnimal_Raw(id); });
    Selected.clear();
}

void cSelfCheck::Run(int maxCheckedID, int maxComparedID, const std::string& exportFile, int processors,
                     IRankingProgress* progress) {
    // The guard releases the selection however the check ends, including by an exception.
    struct Selection {
        cSelfCheck& check;
        ~Selection() { check.ReleaseSelection(); }
    } selection{*this};
    CheckSelected(GetAnimalsToCheck(maxCheckedID), maxCheckedID, maxComparedID, exportFile, processors, progress);
}

namespace {

// An animal's patterns loaded without images, released however the work on
// them ends.
class RawAnimal {
public:
    RawAnimal(cStomachDB& db, std::uint32_t id, ILog* log) : DB(db), ID(id), Log(log), Data(db.LoadAnimal_Raw(id)) {}
    ~RawAnimal() { ReleaseLogged(Log, [this] { DB.FreeAnimal_Raw(ID); }); }
    RawAnimal(const RawAnimal&) = delete;
    RawAnimal& operator=(const RawAnimal&) = delete;
    const sAnimalData& get() const { return Data; }

private:
    cStomachDB& DB;
    std::uint32_t ID;
    ILog* Log;
    sAnimalData Data;
};

}  // namespace

void cSelfCheck::CheckSelected(const std::vector<unsigned>& toCheck, int maxCheckedID, int maxComparedID,
                               const std::string& exportFile, int processors, IRankingProgress* progress) {
    // -1 asks for one worker per processor; no log is passed, so nothing is logged about the
    // count.
    const int workers = ResolveWorkerCount(-1, processors, toCheck.size(), nullptr);
    const std::uint32_t maxID = MaxAnimalID(maxComparedID);

    std::vector<unsigned> stored;
    DB.GetIDList(stored);
    CachedPatternSource cache(DB);
    // Per-worker tables, merged after the join.
    std::vector<std::map<PatternID, std::vector<int>>> perWorker(static_cast<std::size_t>(workers));

    auto job = [&](std::uint32_t id, int w) {
        // Animals above the compared limit return false, so they count as neither done nor
        // skipped.
        if (id > maxID)
            return false;
        const RawAnimal held(DB, id, Log);
        const auto& patterns = held.get().patterns;
        for (std::size_t k = 0; k < patterns.size(); ++k) {
            std::vector<ResultPair> ranking;
            // Each pattern is ranked against the stored patterns of every animal up to maxID,
            // including the checked animal itself.
            const std::unique_ptr<cPreparedQuery> query = Plugin.PrepareQuery(*patterns[k].pattern);
            for (unsigned other : stored) {
                // Stops at the first listed ID above maxID, so no ID after it is compared.
                if (other > maxID)
                    break;
                // The cache source needs no release, so its patterns are taken directly.
                const auto others = cache.Acquire(other);
                for (std::size_t j = 0; j < others.size(); ++j)
                    ranking.push_back({query->Compare(*others[j]), {other, static_cast<std::int32_t>(j)}});
            }
            SortRanking(ranking);
            // Each worker writes only to its own table, keyed by the checked pattern.
            perWorker[static_cast<std::size_t>(w)][{id, static_cast<std::int32_t>(k)}] = OwnPositions(id, ranking);
        }
        return true;
    };
    const WorkSummary summary = RunOnWorkers(toCheck, workers, job, progress, Log);
    LastSkipped = summary.skipped;

    CheckResult result(static_cast<std::uint32_t>(maxCheckedID));
    // Merged only after every worker has ended, so the tables are no longer written to.
    for (const auto& table : perWorker)
        for (const auto& [id, positions] : table)
            result.Add(id, positions);
    // Each row is named by the animal's name as the database gives it.
    bp::WriteFileAtomically(exportFile,
                            result.ExportText(Plugin.GetParameterString(),
                                              [&](std::uint32_t id) { return DB.GetAnimalName(id); }));
}
