/*
 * Keeps a horizontal row of cPatDisplay cells in a box sizer inside a scrolled window, numbered in
 * the order they were added. AddPattern appends a cell and recomputes the scroll range. BeginFill
 * and EndFill nest through FillDepth: while it is above zero the window is frozen and scroll
 * recalculation and size handling are skipped. OnSize keeps the scroll position within the new
 * range. Clicks are mapped to a cell index through the cells' widget boxes, and each paint pushes
 * the display flags and mode into every cell.
 */
#include "WndScrolledPattern.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/sizer.h>

#include "Globals.h"
#include "PatDisplay.h"
#include "PatWidget.h"

cWndScrolledPattern::cWndScrolledPattern(wxWindow* parent, int style, std::shared_ptr<StomImagePainter> painter)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, wxPanelNameStr),
      Painter(std::move(painter))
{
    InheritAttributes();
    RowSizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(RowSizer, true);
    // The row's own minimum would replace the scroll range at every size
    // change: the range comes from the cells alone, and the row is laid out
    // when cells come and go.
    SetAutoLayout(false);
    Bind(wxEVT_SIZE, &cWndScrolledPattern::OnSize, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN})
        Bind(type, &cWndScrolledPattern::OnClick, this);
    Layout();
}

cWndScrolledPattern::~cWndScrolledPattern()
{
    // With FillDepth at 1, the RecalcScrollbars call inside Clear returns early.
    FillDepth = 1;  // no layout of a window on its way out
    Clear();
}

int cWndScrolledPattern::AddPattern(const std::string& file, const cStomachPattern* pattern, const cPixelCore* image)
{
    auto* cell = new cPatDisplay(RowSizer, this, wxID_ANY, Painter);
    cell->SetFilename(file);
    cell->SetImage(pattern, image);
    LogMessage("F56");
    // The title is the count before the push plus one: the third cell added is titled "3".
    cell->SetTitle(std::to_string(Cells.size() + 1));
    Cells.push_back(cell);
    RecalcScrollbars();
    return int(Cells.size()) - 1;
}

void cWndScrolledPattern::BeginFill()
{
    // Only the outermost BeginFill freezes. A nested Add of a vector inside an open fill moves the
    // depth from 1 to 2 without a second freeze.
    if (FillDepth++ == 0)
        Freeze();
}

void cWndScrolledPattern::EndFill()
{
    // An EndFill without a matching BeginFill is ignored, and only the one that brings the depth
    // back to 0 thaws and recalculates.
    if (FillDepth <= 0 || --FillDepth > 0)
        return;
    Thaw();
    RecalcScrollbars();
}

void cWndScrolledPattern::SetAnimalName(int index, const std::string& name)
{
    if (cPatDisplay* cell = GetCell(index))
        cell->SetAnimalName(name);
}

void cWndScrolledPattern::SetAnimalNames(int first, const std::vector<std::string>& names)
{
    // names[k] goes to cell first + k, and indexes past the last cell are ignored by GetCell.
    for (size_t k = 0; k < names.size(); ++k)
        SetAnimalName(first + int(k), names[k]);
}

void cWndScrolledPattern::Clear()
{
    for (cPatDisplay* cell : Cells) {
        cell->Destroy();
        delete cell;
    }
    Cells.clear();
    // Clear(false) detaches the sizer's entries without deleting any window.
    RowSizer->Clear(false);
    RecalcScrollbars();
}

cPatDisplay* cWndScrolledPattern::GetCell(int index) const
{
    // Negative or too large indexes give null.
    return index >= 0 && index < int(Cells.size()) ? Cells[size_t(index)] : nullptr;
}

void cWndScrolledPattern::SetSelection(int index)
{
    CurrSelection = index;
    Refresh();
}

sBox cWndScrolledPattern::WidgetBox(int index, bool unscrolled) const
{
    // No range check here: callers pass a valid index.
    const wxWindow* widget = Cells[size_t(index)]->GetWidget();
    wxPoint at = widget->GetPosition();
    if (unscrolled)
        at = CalcUnscrolledPosition(at);
    const wxSize size = widget->GetSize();
    return sBox{at.x, at.y, size.x, size.y};
}

int cWndScrolledPattern::GetPatternAt(const sPoint& point) const
{
    std::vector<sBox> boxes;
    // The boxes are in client coordinates, matching a mouse event's position. A negative result
    // from BoxAt means no cell, which OnClick filters out.
    for (size_t i = 0; i < Cells.size(); ++i)
        boxes.push_back(WidgetBox(int(i), false));
    return BoxAt(boxes, point);
}

int cWndScrolledPattern::GetPatternAt(const wxPoint& point) const
{
    return GetPatternAt(sPoint(float(point.x), float(point.y)));
}

sStripScroll cWndScrolledPattern::ScrollSetup() const
{
    // An empty strip uses a default-constructed setup.
    if (Cells.empty())
        return sStripScroll();
    const wxSize cell = Cells.front()->GetSize();
    // The setup is computed from the first cell's size, the cell count, the client width and the
    // row's minimum width.
    return StripScroll(cell.x, cell.y, int(Cells.size()), GetClientSize().x, RowSizer->CalcMin().x);
}

void cWndScrolledPattern::RecalcScrollbars()
{
    if (FillDepth > 0)
        return;
    const sStripScroll s = ScrollSetup();
    // Every recalculation puts the scroll position back at the start.
    SetScrollbars(s.pixelsX, s.pixelsY, s.unitsX, s.unitsY, 0, 0);
    Layout();
    Refresh();
}

void cWndScrolledPattern::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (FillDepth > 0)
        return;
    // A new client width changes how far the row scrolls, not where it stands.
    const sStripScroll s = ScrollSetup();
    // The old position is clamped to the last unit. Example: position 7 with unitsX now 5 gives 4,
    // and unitsX 0 gives 0.
    const int position = std::min(GetScrollPos(wxHORIZONTAL), std::max(s.unitsX - 1, 0));
    SetScrollbars(s.pixelsX, s.pixelsY, s.unitsX, s.unitsY, position, 0, true);
    // Cells added while the strip had no width yet (filled before its view
    // was shown) were laid out into that width, all but the first squeezed
    // to nothing: the row is laid out again in the new range.
    Layout();
}

void cWndScrolledPattern::UpdateDisplay()
{
    for (cPatDisplay* cell : Cells) {
        // Pattern mode means cells do not draw the image.
        cell->DrawImage(!PatternMode);
        cell->ShowFileName(GetDisplayFlag(SHOW_FILENAME));
        cell->ShowAnimalName(GetDisplayFlag(SHOW_ANIMALNAME));
        cell->ShowTitle(GetDisplayFlag(SHOW_TITLE));
    }
}

void cWndScrolledPattern::DrawSelection(wxDC& dc, const wxRect& rect)
{
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawRectangle(rect);
}

void cWndScrolledPattern::OnDraw(wxDC& dc)
{
    UpdateDisplay();
    // The red 5 pixel band is drawn only when SHOW_SELECTION is set and the selection names an
    // existing cell.
    if (GetDisplayFlag(SHOW_SELECTION) && GetCell(CurrSelection)) {
        const sBox band = Around(WidgetBox(CurrSelection, true), 5);
        DrawSelection(dc, wxRect(band.x, band.y, band.w, band.h));
    }
}

void cWndScrolledPattern::OnClickOnPattern(int index, wxMouseEvent& event)
{
    // The base class selects only on a left press.
    if (event.LeftDown()) {
        CurrSelection = index;
        Refresh();
    }
}

void cWndScrolledPattern::OnClick(wxMouseEvent& event)
{
    const int index = GetPatternAt(event.GetPosition());
    if (index >= 0)
        OnClickOnPattern(index, event);
}
