#pragma once
// What the database view and the single view decide, without a window: where
// they find the module's pattern database and connector, stepping through the
// shown animal's patterns, the texts they show, the two delete flows and the
// outline stored in a pattern's metadata. The views draw; these decide.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DBConnector.h"
#include "StomachDB.h"
#include "geometry.h"

class ILog;
class cImage;
class cStomachPattern;

// The module's pattern database and connector as the views reach them. The
// application sets the source once its module data exists; until then (and
// in a test that sets none) both are null.
struct sModuleDatabase {
    cStomachDB* Database = nullptr;
    cDBConnector* Connector = nullptr;
};
void SetModuleDatabaseSource(std::function<sModuleDatabase()> source);
// False until a source is set: a frame without module data (a test of the
// frame alone) has nothing to browse.
bool HasModuleDatabaseSource();
sModuleDatabase ModuleDatabase();

// The boxes the delete flows show; the view answers them with message boxes.
class IDeletePrompts {
public:
    enum eQuestion { CONFIRM_ANIMAL, EXTERNAL_ANIMAL, CONFIRM_PATTERN, EXTERNAL_PATTERN };
    virtual ~IDeletePrompts() = default;
    // True only for the answer Yes.
    virtual bool Ask(eQuestion question) = 0;
    // "Impossible": the animal's last pattern goes only with the animal.
    virtual void ShowOnlyPattern() = 0;
    // The failure box with the error's text.
    virtual void ShowFailure(const std::string& text) = 0;
};

// The shown animal: the view's one load of it, its copy of the record and the
// shown pattern.
class cDBBrowser {
public:
    static constexpr std::uint32_t NoAnimal = 0xFFFFFFFFu;

    struct sListEntry {
        std::uint32_t ID;
        std::string Name;
    };
    struct sInformation {
        std::string ID, Pattern, Name, File;
    };

    // Every animal in ascending ID order.
    static std::vector<sListEntry> ListAnimals(const cStomachDB& db);

    // Shows pattern index of the animal, loading it when it is not the one
    // held (the old load is given back first). An animal without patterns is
    // held with no pattern shown. Throws what the database throws; the state
    // reached before stays consistent.
    void Show(cStomachDB& db, std::uint32_t id, int index);
    // Gives the held load back and forgets the copy, so that the next Show
    // reads the animal afresh. An animal deleted elsewhere has no load left.
    void Release(cStomachDB& db);
    // Forgets the copy without giving a load back (deleted with the animal).
    void Forget();

    // Wrap around; nothing while no pattern is shown.
    void Next();
    void Prev();

    bool HasAnimal() const { return CurrentAnimal != NoAnimal; }
    bool HasPattern() const { return ShownPattern() != nullptr; }
    const sAnimalData::Pattern* ShownPattern() const;
    std::uint32_t GetCurrentAnimal() const { return CurrentAnimal; }
    int GetCurrentPattern() const { return CurrentPattern; }
    const sAnimalData& GetAnimal() const { return Animal; }

    // "%d / %d"; empty while no pattern is shown.
    std::string CounterText() const;
    sInformation Information() const;

    // The two delete flows. clearShown empties the pattern widget: the
    // deleted patterns' belly images are gone. The deletion saves the
    // database file, before anything is shown anew. DeleteAnimal returns true
    // when the animal went (the caller then rebuilds the list); DeletePattern
    // shows the animal's first pattern again when one went. A deletion the
    // database refuses is reported and changes nothing: false, and the shown
    // pattern is valid again.
    bool DeleteAnimal(cStomachDB& db, cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                      const std::function<void()>& clearShown);
    bool DeletePattern(cStomachDB& db, cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                       const std::function<void()>& clearShown);

private:
    // Runs the database's deletion; a failure is reported and gives false.
    static bool DeleteInDatabase(const std::function<void()>& deletion, IDeletePrompts& prompts, ILog* log);
    void RemoveExternal(cDBConnector* connector, IDeletePrompts& prompts, ILog* log,
                        const std::string& picture, const std::string& name, const char* marker);

    std::uint32_t CurrentAnimal = NoAnimal;
    int CurrentPattern = -1;
    sAnimalData Animal;
};

// The region cut out of the photograph and the two edges of the belly, as
// the pattern's metadata keeps them ("cropRect" and "contour").
struct sOutline {
    sRect Rect;
    std::vector<sPoint> Left;
    std::vector<sPoint> Right;
};

// True when the pattern has a "cropRect" entry that is JSON; false when it
// has none. Other metadata errors throw.
bool HasCropRect(const cStomachPattern& pattern);
// The outline; nothing when a key is missing anywhere. Throws
// std::runtime_error for values of the wrong kind ("Not an array", "Not an
// object", a coordinate that is no number) and for bad or too deeply nested
// JSON.
std::optional<sOutline> ReadOutline(const cStomachPattern& pattern);

// Opens only regular files: a FIFO or device named in a table would block
// the main thread. Throws "Cannot load image <path>: <cause>" otherwise.
void CheckPictureFile(const std::string& path);

// The single view's rows and pictures.
struct sSingleRow {
    std::uint32_t ID;
    std::string Text;  // "%s    [%i]"
};
// progress(i + 1, total) after each row; a failure ends the list and
// passes on, the rows made so far are kept in rows.
void FillSingleRows(const cStomachDB& db, const cDBConnector& connector, std::vector<sSingleRow>& rows,
                    const std::function<void(std::size_t, std::size_t)>& progress);
std::vector<cDBConnector::sPatternFile> PicturesOfAnimal(const cStomachDB& db, const cDBConnector& connector,
                                                         std::uint32_t id);
