#pragma once
// What the compare view and its pattern strips decide without a window: the
// geometry of patterns, strips and floating frames, the short file names, the
// new picture's state and the bookkeeping of the candidates' database loads.
// Tested headless; the windows only apply the results.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PatternID.h"
#include "geometry.h"

class cImage;
class cPixelCore;
class cStomachPattern;

// A window rectangle in pixels.
struct sBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const sBox& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The part of a path behind its last "/" or "\" (the whole path when it holds
// neither).
std::string BaseName(const std::string& path);

// Where a pattern of patW x patH pixels is painted in a window of winW x winH:
// centred, the odd pixel to the right and bottom, corners inclusive.
sRect PatternTarget(int patW, int patH, int winW, int winH);

// The strip's scroll setup: one unit per cell width, the range such that the
// last cell can reach the left edge. rowW is the width of the whole row:
// cells that long labels make wider than the first add the units they need.
// All zero when there is nothing to scroll.
struct sStripScroll {
    int pixelsX = 0;
    int pixelsY = 0;
    int unitsX = 0;
    int unitsY = 0;
    bool operator==(const sStripScroll& o) const
    {
        return pixelsX == o.pixelsX && pixelsY == o.pixelsY && unitsX == o.unitsX && unitsY == o.unitsY;
    }
};
sStripScroll StripScroll(int cellW, int cellH, int cells, int clientW, int rowW = 0);

// A box grown by margin on every side (the selection and scroll marks).
sBox Around(const sBox& box, int margin);

// Index of the first box holding the point (borders included), or -1.
int BoxAt(const std::vector<sBox>& boxes, const sPoint& point);

// The floating frame of the new picture: at x = 10 below the file name label,
// half the main window wide, down to the pane's bottom. The candidate's frame:
// from the middle of the main window, below the strip's first pattern. Both
// at least 1 x 1 however small the pane is.
sBox LeftFrameBox(int labelScreenBottom, int paneHeight, int mainWidth);
sBox CandidateFrameBox(int patternScreenBottom, int paneHeight, int mainWidth);

// One pattern of a loaded animal as a strip cell shows it. The pattern is
// shared; the belly image is the database's, valid while the animal's load is
// held. Its fields are named as the pattern database's records, so that a
// strip takes either.
struct sShownPattern {
    std::string Filename;
    std::shared_ptr<cStomachPattern> pattern;
    const cPixelCore* image = nullptr;
};

struct sShownAnimal {
    std::uint32_t ID = 0;
    std::string Name;
    std::vector<sShownPattern> patterns;
};

// The pattern database as the candidate pane uses it: each load must be given
// back once.
class IAnimalLoads {
public:
    virtual ~IAnimalLoads() = default;
    // Throws when the animal cannot be loaded; then no load is held.
    virtual sShownAnimal LoadAnimal(std::uint32_t id) = 0;
    virtual void FreeAnimal(std::uint32_t id) = 0;
};

// The loads that the candidate strip holds: one per shown candidate, recorded
// only once the load succeeded, so that a release never frees a load that
// someone else holds.
class cCandidateLoads {
public:
    typedef std::function<void(const sShownPattern& pattern, const std::string& animalName)> AddCell;
    typedef std::function<void(const std::string& error)> ReportError;

    cCandidateLoads() = default;
    cCandidateLoads(const cCandidateLoads&) = delete;
    cCandidateLoads& operator=(const cCandidateLoads&) = delete;

    // Loads each result's animal in order and hands its pattern to addCell.
    // The first failure ends the list and passes on; what was loaded before
    // stays held (and shown) until Release.
    void Fill(IAnimalLoads& db, const std::vector<PatternID>& results, const AddCell& addCell);
    // Gives every held load back. A free that fails is reported and the
    // others still go.
    void Release(const ReportError& report);

    // The animal shown in that cell; false for an index naming no cell.
    bool AnimalOfCell(int index, std::uint32_t& id) const;
    std::size_t Cells() const { return CellAnimals.size(); }
    std::size_t Loads() const { return Held.size(); }

private:
    IAnimalLoads* Db = nullptr;
    std::vector<std::uint32_t> Held;         // one entry per load
    std::vector<std::uint32_t> CellAnimals;  // the animal of each cell
};

// The new picture as the compare view holds it until it is stored or dropped.
// The panes read it; only the loading road and Drop change it.
class cCompViewState {
public:
    cCompViewState() = default;
    cCompViewState(const cCompViewState&) = delete;
    cCompViewState& operator=(const cCompViewState&) = delete;
    ~cCompViewState();

    // Takes over the plugin's results for the picture file.
    void SetPicture(std::shared_ptr<cStomachPattern> pattern, std::unique_ptr<cImage> stomImage,
                    std::unique_ptr<cImage> secondImage, const std::string& file);
    // Drops pattern and images; the pattern's owner gets a share of it first
    // (also an empty one). The file name and the results stay.
    void Drop(const std::function<void(std::shared_ptr<cStomachPattern>)>& freePattern);

    // True when the mode changed.
    bool SetShowOriginal(bool original);

    bool ShowOriginal() const { return Original; }
    cStomachPattern* Pattern() const { return CurPattern.get(); }
    // A share of the pattern, for a store that keeps it.
    std::shared_ptr<cStomachPattern> SharedPattern() const { return CurPattern; }
    cImage* StomImage() const { return Stom.get(); }
    cImage* SecondImage() const { return Second.get(); }
    const std::string& PictureFile() const { return File; }
    std::vector<PatternID> Results;

private:
    bool Original = true;
    std::unique_ptr<cImage> Stom;
    std::unique_ptr<cImage> Second;
    std::shared_ptr<cStomachPattern> CurPattern;
    std::string File;
};
