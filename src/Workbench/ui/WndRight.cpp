/*
 * Shows the ranked results of the compare view's last search as a scrolled strip of cells, each
 * animal's data loaded through Loads while it is shown. UpdateContent empties the strip, then
 * fills it between BeginFill and EndFill, then opens a floating frame with the selected
 * candidate's photograph. Left and right presses select a cell. A right press also offers to
 * associate the current picture with that cell's animal, which runs after the mouse event is over.
 * Drawing follows the view's display mode, rings the leftmost visible cell in green, and then lets
 * the base class draw the red selection.
 */
#include "WndRight.h"

#include <cstdio>
#include <stdexcept>

#include <vigra/error.hxx>
#include <wx/dc.h>
#include <wx/menu.h>

#include "CompView.h"
#include "DBViewLogic.h"
#include "Globals.h"
#include "ILog.h"
#include "Log.h"
#include "PatDisplay.h"
#include "PatWidget.h"
#include "TranslatedFormat.h"
#include "wxZoomedPicFrame.h"

namespace {

void LogError(const std::string& text)
{
    if (ILog* log = HostLog())
        log->Error(text, "");
}

}  // namespace

// The strip has style 0 and no image painter.
cWndRight::cWndRight(wxWindow* parent) : cWndScrolledPattern(parent, 0, nullptr)
{
    Bind(wxEVT_MENU, &cWndRight::OnAssocPicWithAnimal, this, ID_ASSOCIATE);
    // Every kind of scroll triggers a repaint, so the green mark follows the leftmost visible
    // cell.
    for (const wxEventTypeTag<wxScrollWinEvent>& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &cWndRight::OnScrollEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &cWndRight::OnMouseWheel, this);
    InheritAttributes();
    Layout();
}

void cWndRight::SetView(cCompView* view)
{
    if (!view)
        throw std::runtime_error(_("WndRight: Passed view is invalid!").utf8_string());
    View = view;
}

void cWndRight::UpdateContent()
{
    stackLogger scope("cWndRight::UpdateContent");
    Release();
    // SetView must have been called, since View is used here without a check. With no results the
    // strip stays empty, and UpdateCurrPicFrame finds no selected cell.
    const std::vector<PatternID>& results = View->GetResults();
    if (!results.empty()) {
        IAnimalLoads* db = View->GetAnimalLoads();
        if (!db)
            throw std::runtime_error(_("No pattern database is open!").utf8_string());
        // One layout for the whole list, however long it is.
        BeginFill();
        try {
            // Each loaded pattern becomes a cell, and the index returned by Add names it.
            Loads.Fill(*db, results, [this](const sShownPattern& pattern, const std::string& name) {
                SetAnimalName(Add(pattern), name);
            });
        } catch (...) {
            // The fill is ended on failure too, so the strip is not left frozen with layout
            // suppressed.
            EndFill();
            throw;
        }
        EndFill();
    }
    UpdateCurrPicFrame();
}

void cWndRight::Release()
{
    stackLogger scope("cWndRight::Release");
    // The cells borrow the database's patterns and images: empty the strip
    // before the loads go back.
    Clear();
    // LogError is handed over so that problems during the release go to the host log.
    Loads.Release(LogError);
    CurrPicFrame.Destroy();
}

wxZoomedPicFrame* cWndRight::GetCurrPicFrame() const
{
    return CurrPicFrame.Get();
}

void cWndRight::UpdateCurrPicFrame()
{
    // A selection outside the strip, including an empty strip, leaves any existing frame
    // untouched.
    cPatDisplay* selected = GetCell(CurrSelection);
    if (!selected)
        return;
    const wxRect first = Cells.front()->GetWidget()->GetScreenRect();
    wxWindow* main = MainWindowOf(this);
    // The frame box is computed from the first cell widget's bottom edge in screen coordinates,
    // the strip's height, and the main window's width, or 0 without one.
    const sBox box = CandidateFrameBox(first.y + first.height, GetSize().y, main ? main->GetSize().x : 0);
    const std::string file = selected->GetFileName();
    if (wxZoomedPicFrame* frame = GetCurrPicFrame()) {
        // The same photograph is not reopened when the same candidate is clicked again.
        if (frame->GetFileName() == file)
            return;
    }
    CurrPicFrame.Destroy();
    try {
        CheckPictureFile(file);
        // The frame's parent is the strip's parent, not the strip.
        auto* frame = new wxZoomedPicFrame(file, GetParent(), wxPoint(box.x, box.y), wxSize(box.w, box.h),
                                           PicFrameStyle);
        CurrPicFrame.Set(frame);
        frame->SetTitle(wxString::FromUTF8(selected->GetAnimalName()));
        if (main)
            main->Raise();
    } catch (const vigra::PreconditionViolation&) {
        CurrPicFrame.Destroy();
        LogMessage("F555");
        LogError(FormatTranslated("Image %s could not be loaded! Does the file exist?", wxString::FromUTF8(file))
                     .utf8_string());
    } catch (const std::exception& e) {
        CurrPicFrame.Destroy();
        LogError(e.what());
    }
}

void cWndRight::OnClickOnPattern(int index, wxMouseEvent& event)
{
    // Middle presses, which the base class also delivers, are ignored here.
    if (!event.LeftDown() && !event.RightDown())
        return;
    // The selection changes before the popup, so the association applies to the cell that was
    // right-clicked.
    CurrSelection = index;
    UpdateCurrPicFrame();
    Refresh();
    if (event.RightDown()) {
        wxMenu popup;
        popup.Append(ID_ASSOCIATE, _("Associate with this animal..."), wxEmptyString);
        PopupMenu(&popup);
    }
}

void cWndRight::OnAssocPicWithAnimal(wxCommandEvent&)
{
    std::uint32_t animal = 0;
    // A cell without a known animal gives no association.
    if (!Loads.AnimalOfCell(CurrSelection, animal))
        return;
    // The association empties this strip, whose cell is still inside its
    // own mouse event here: store once that event is over.
    cCompView* view = View;
    // The weak reference turns into null if the strip is destroyed before the deferred call runs,
    // and the call is then skipped.
    wxWeakRef<cWndRight> self(this);
    CallAfter([view, self, animal]() {
        if (self)
            view->AssociateCurrent(animal);
    });
}

void cWndRight::OnScrollEvent(wxScrollWinEvent& event)
{
    Refresh();
    event.Skip();  // the scrolled window's own handler scrolls only what is skipped
}

void cWndRight::OnMouseWheel(wxMouseEvent& event)
{
    std::puts("Mousewheel!");
    std::fflush(stdout);
    // Zero or positive rotation scrolls one line back and negative scrolls forward. The synthetic
    // horizontal event runs through this window's own handlers, so OnScrollEvent repaints it and
    // the scrolled window moves it.
    const wxEventType type = event.GetWheelRotation() >= 0 ? wxEVT_SCROLLWIN_LINEUP : wxEVT_SCROLLWIN_LINEDOWN;
    wxScrollWinEvent scroll(type, 0, wxHORIZONTAL);
    scroll.SetEventObject(this);
    GetEventHandler()->ProcessEvent(scroll);
    Refresh();
}

void cWndRight::OnDraw(wxDC& dc)
{
    if (View && View->ShowsOriginal())
        DrawImages();
    else
        DrawPatterns();
    // With one scroll unit per cell, the horizontal position is the index of the leftmost visible
    // cell.
    const int first = GetScrollPos(wxHORIZONTAL);
    if (first >= 0 && first < GetCount()) {
        // The green 8 pixel ring is drawn before the base class's 5 pixel red selection band, so a
        // selected leftmost cell shows red inside green.
        const sBox mark = Around(WidgetBox(first, true), 8);
        dc.SetBrush(wxBrush(wxColour(0, 128, 0), wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(mark.x, mark.y, mark.w, mark.h);
    }
    cWndScrolledPattern::OnDraw(dc);
}
