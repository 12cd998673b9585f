/*
 * Window-free decisions of the compare view: pixel geometry for painting patterns, scrolling the
 * strip and placing floating frames, plus the short file name, the candidates' load bookkeeping
 * and the picture state. cCandidateLoads pairs each successful LoadAnimal in Fill with one
 * FreeAnimal in Release. cCompViewState owns the images and shares the pattern until Drop hands
 * the pattern to a callback.
 */
#include "CompViewLogic.h"

#include <algorithm>
#include <stdexcept>

#include "Image.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"

std::string BaseName(const std::string& path)
{
    // Either separator counts: "C:\a/b.jpg" gives "b.jpg", and a path that ends in a separator
    // gives "".
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

sRect PatternTarget(int patW, int patH, int winW, int winH)
{
    // Integer division puts the odd pixel right: a 3-wide pattern in a 10-wide window gets x0 = 3
    // and columns 3 to 5, with 3 pixels free on the left and 4 on the right. A pattern larger than
    // the window gets a negative origin.
    const int x0 = (winW - patW) / 2;
    const int y0 = (winH - patH) / 2;
    return sRect(sPoint(float(x0), float(y0)), sPoint(float(x0 + patW - 1), float(y0 + patH - 1)));
}

sStripScroll StripScroll(int cellW, int cellH, int cells, int clientW, int rowW)
{
    sStripScroll s;
    // Also all zero for a cell without height.
    if (cells <= 0 || cellW <= 0 || cellH <= 0)
        return s;  // a cell without width scrolls nowhere
    s.pixelsX = cellW;
    s.pixelsY = cellH;
    const int wider = std::max(rowW - cells * cellW, 0);
    // With cellW 100, 5 cells, clientW 250 and rowW 600: wider = 100, so unitsX = 4 + 2 + 1 = 7.
    // With the default rowW of 0, wider is 0.
    s.unitsX = cells - 1 + std::max(clientW, 0) / cellW + (wider + cellW - 1) / cellW;
    s.unitsY = 1;
    return s;
}

sBox Around(const sBox& box, int margin)
{
    return sBox{box.x - margin, box.y - margin, box.w + 2 * margin, box.h + 2 * margin};
}

int BoxAt(const std::vector<sBox>& boxes, const sPoint& point)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const sBox& b = boxes[i];
        // Corners are inclusive: a box with x 10 and w 5 spans columns 10 to 14.
        const sRect r(sPoint(float(b.x), float(b.y)), sPoint(float(b.x + b.w - 1), float(b.y + b.h - 1)));
        if (PointHitsRect(point, r))
            return int(i);
    }
    return -1;
}

namespace {

sBox FrameBox(int x, int y, int paneHeight, int mainWidth)
{
    const int half = mainWidth / 2;
    // The pane may be lower than the point below its label: a frame still
    // needs a size the window system accepts.
    return sBox{x, y, std::max(half, 1), std::max(paneHeight - y, 1)};
}

}  // namespace

sBox LeftFrameBox(int labelScreenBottom, int paneHeight, int mainWidth)
{
    return FrameBox(10, labelScreenBottom + 49, paneHeight, mainWidth);
}

sBox CandidateFrameBox(int patternScreenBottom, int paneHeight, int mainWidth)
{
    return FrameBox(mainWidth / 2, patternScreenBottom + 64, paneHeight, mainWidth);
}

void cCandidateLoads::Fill(IAnimalLoads& db, const std::vector<PatternID>& results, const AddCell& addCell)
{
    // Db is remembered for Release; a second Fill without a Release in between adds to the held
    // loads.
    Db = &db;
    for (const PatternID& result : results) {
        const sShownAnimal animal = db.LoadAnimal(result.AnimalID);
        // Recorded as soon as the load succeeds and before the index check, so an animal whose
        // pattern index is out of range is still freed by Release, although it gets no cell.
        Held.push_back(result.AnimalID);
        if (result.PatternIndex < 0 || size_t(result.PatternIndex) >= animal.patterns.size())
            throw std::runtime_error(
                FormatTranslated("Animal %s has no pattern %d!", wxString::FromUTF8(animal.Name),
                                 int(result.PatternIndex))
                    .utf8_string());
        addCell(animal.patterns[size_t(result.PatternIndex)], animal.Name);
        // Pushed only after addCell returns; if addCell throws, the load stays held but no cell
        // names it.
        CellAnimals.push_back(result.AnimalID);
    }
}

void cCandidateLoads::Release(const ReportError& report)
{
    std::vector<std::uint32_t> held;
    // Held is emptied before any free runs, so a report callback or a second Release never frees
    // the same load twice.
    held.swap(Held);
    CellAnimals.clear();
    for (std::uint32_t id : held) {
        try {
            Db->FreeAnimal(id);
        } catch (const std::exception& e) {
            // Without a report callback, a failing free is passed over and the rest continue.
            if (report)
                report(e.what());
        }
    }
}

bool cCandidateLoads::AnimalOfCell(int index, std::uint32_t& id) const
{
    // A negative or past-the-end index returns false and leaves id unchanged.
    if (index < 0 || size_t(index) >= CellAnimals.size())
        return false;
    id = CellAnimals[size_t(index)];
    return true;
}

// Defined here, where Image.h and StomachPattern.h make the types complete, because the unique_ptr
// and shared_ptr members need complete types to be destroyed and the header only declares them.
cCompViewState::~cCompViewState() = default;

void cCompViewState::SetPicture(std::shared_ptr<cStomachPattern> pattern, std::unique_ptr<cImage> stomImage,
                                std::unique_ptr<cImage> secondImage, const std::string& file)
{
    CurPattern = std::move(pattern);
    Stom = std::move(stomImage);
    Second = std::move(secondImage);
    File = file;
}

void cCompViewState::Drop(const std::function<void(std::shared_ptr<cStomachPattern>)>& freePattern)
{
    // The images go before the pattern is handed on.
    Second.reset();
    Stom.reset();
    std::shared_ptr<cStomachPattern> pattern;
    // The swap empties CurPattern before the callback runs, so during the callback the state
    // already holds no pattern.
    pattern.swap(CurPattern);
    if (freePattern)
        freePattern(std::move(pattern));
}

bool cCompViewState::SetShowOriginal(bool original)
{
    // Original starts as true, so the first SetShowOriginal(true) reports no change.
    const bool changed = original != Original;
    Original = original;
    return changed;
}
