#pragma once
// The database self check: every pattern of every animal with at least two
// patterns is ranked against the stored patterns up to a chosen animal ID,
// and the positions of the animal's own patterns are exported as
// tab-separated text. No window here: the program asks the two questions and
// shows progress through IRankingProgress.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Ranking.h"

class CheckResult {
public:
    explicit CheckResult(std::uint32_t maxID) : MaxID(maxID) {}
    void Add(const PatternID& id, const std::vector<int>& positions) { Entries[id] = positions; }
    void Clear() { Entries.clear(); }
    const std::map<PatternID, std::vector<int>>& GetEntries() const { return Entries; }
    // The export text: "MaxID:", "Params:", an empty line, the header and
    // one line per entry (name, pattern index + 1, positions + 1, each
    // followed by a tab).
    std::string ExportText(const std::string& params, const std::function<std::string(std::uint32_t)>& name) const;

private:
    std::map<PatternID, std::vector<int>> Entries;
    std::uint32_t MaxID;
};

// A whole decimal number that fits 32 bits, as the self check's answers must
// be; throws std::invalid_argument naming the text otherwise.
int ParseWholeNumber(const std::string& text);

// The 0-based positions in ranking of every pair of the animal animalID.
std::vector<int> OwnPositions(std::uint32_t animalID, const std::vector<ResultPair>& ranking);

class cSelfCheck {
public:
    cSelfCheck(cStomachDB& db, const cPatPlugin& plugin, ILog* log) : DB(db), Plugin(plugin), Log(log) {}
    // Gives back what the selection still holds.
    ~cSelfCheck();
    cSelfCheck(const cSelfCheck&) = delete;
    cSelfCheck& operator=(const cSelfCheck&) = delete;

    // Runs the check with the two answers (up to which animal ID animals
    // are checked; against animals up to which ID, -1 meaning all) and
    // writes the export file atomically. Throws std::exception for a pattern
    // that cannot be loaded while the animals are selected and an export
    // that cannot be written; every load is released however it ends.
    // processors: the worker count (below 1: one).
    void Run(int maxCheckedID, int maxComparedID, const std::string& exportFile, int processors,
             IRankingProgress* progress = nullptr);

    // The IDs of the database up to maxID (-1: all, below -1: none),
    // ascending; nothing is loaded.
    std::vector<unsigned> ListAnimals(int maxID) const;
    // Loads the patterns of every listed animal, reporting after each the
    // number loaded before it to loading->Waiting, and returns the IDs of
    // those with at least two patterns. The loads stay until
    // ReleaseSelection (also those made before a load failed).
    std::vector<unsigned> GetAnimalsToCheck(const std::vector<unsigned>& listed, IRankingProgress* loading = nullptr);
    std::vector<unsigned> GetAnimalsToCheck(int maxID) { return GetAnimalsToCheck(ListAnimals(maxID)); }
    void ReleaseSelection();
    // The comparisons and the export for animals that GetAnimalsToCheck
    // selected; maxCheckedID is the export's maximum ID.
    void CheckSelected(const std::vector<unsigned>& toCheck, int maxCheckedID, int maxComparedID,
                       const std::string& exportFile, int processors, IRankingProgress* progress = nullptr);

    // -1: the largest animal ID (0 for an empty database); anything else
    // read as unsigned.
    std::uint32_t MaxAnimalID(int maxID) const;

    // Animals the latest check left out because of an error.
    int GetLastSkipped() const { return LastSkipped; }

private:
    cStomachDB& DB;
    const cPatPlugin& Plugin;
    ILog* Log;
    std::vector<unsigned> Selected;
    int LastSkipped = 0;
};

// "Error in self check:\n%s" (translated) filled with the error's text.
std::string SelfCheckErrorText(const std::string& what);
