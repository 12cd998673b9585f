#pragma once
// A horizontally scrolled row of pattern cells, numbered from 1 in the order
// of adding, one scroll unit per cell. It decides what the cells show, marks
// the selected cell and turns presses on a cell's pattern into a call of
// OnClickOnPattern with the cell's index.

#include <memory>
#include <string>
#include <vector>

#include <wx/scrolwin.h>

#include "CompViewLogic.h"

class StomImagePainter;
class cPatDisplay;
class wxBoxSizer;

class cWndScrolledPattern : public wxScrolledWindow {
public:
    enum {
        SHOW_FILENAME = 0x01,
        SHOW_ANIMALNAME = 0x02,
        SHOW_TITLE = 0x04,
        SHOW_SELECTION = 0x40,
        DEFAULT_DISPLAY = 0x4F,
    };

    cWndScrolledPattern(wxWindow* parent, int style, std::shared_ptr<StomImagePainter> painter);
    ~cWndScrolledPattern() override;

    // Any record with Filename, pattern (a shared pointer) and image, such as
    // the pattern database's; returns the new cell's index.
    template <class Record>
    int Add(const Record& record)
    {
        return AddPattern(record.Filename, record.pattern.get(), record.image);
    }
    // Lays the row out once for the whole list.
    template <class Record>
    void Add(const std::vector<Record>& records)
    {
        BeginFill();
        for (const Record& record : records)
            Add(record);
        EndFill();
    }
    int AddPattern(const std::string& file, const cStomachPattern* pattern, const cPixelCore* image);

    // While filling, adding cells neither lays out nor repaints; the last
    // EndFill does both once.
    void BeginFill();
    void EndFill();

    void SetAnimalName(int index, const std::string& name);
    void SetAnimalNames(int first, const std::vector<std::string>& names);
    // Removes every cell; the selection index stays.
    void Clear();

    void SetDisplay(int flags) { DisplayFlags = flags; }
    void AddDisplay(int bits) { DisplayFlags |= bits; }
    void RemoveDisplay(int bits) { DisplayFlags &= ~bits; }
    int GetDisplay() const { return DisplayFlags; }
    bool GetDisplayFlag(int bits) const { return (DisplayFlags & bits) != 0; }
    void DrawPatterns() { PatternMode = true; }
    void DrawImages() { PatternMode = false; }

    int GetCurrSelection() const { return CurrSelection; }
    void SetSelection(int index);
    int GetPatternAt(const sPoint& point) const;
    int GetPatternAt(const wxPoint& point) const;
    int GetCount() const { return int(Cells.size()); }
    cPatDisplay* GetCell(int index) const;

    void RecalcScrollbars();
    void UpdateDisplay();

    virtual void DrawSelection(wxDC& dc, const wxRect& rect);
    void OnDraw(wxDC& dc) override;
    virtual void OnClickOnPattern(int index, wxMouseEvent& event);

protected:
    void OnClick(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    sStripScroll ScrollSetup() const;
    // The pattern widget of the cell in unscrolled (drawing) coordinates.
    sBox WidgetBox(int index, bool unscrolled) const;

    std::vector<cPatDisplay*> Cells;
    int DisplayFlags = DEFAULT_DISPLAY;
    wxBoxSizer* RowSizer = nullptr;
    bool PatternMode = true;
    int CurrSelection = 0;
    std::shared_ptr<StomImagePainter> Painter;

private:
    int FillDepth = 0;
};
