/*
 * Shows a pattern's belly image in a non-zooming widget one and a half times the pattern's size. A
 * left drag there adds a striking area and a right click deletes one, both written straight into
 * the pattern. Two buttons set "__LookForAreas" in the pattern's properties to 0 or 1 and end the
 * dialog with 4, and the close box is ignored. The constructor checks its pointers before the
 * window exists, then builds the controls and hands the painter to the widget.
 */
#include "DlgStrikingAreas.h"

#include <stdexcept>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/pen.h>
#include <wx/sizer.h>

#include "IApp.h"
#include "ILog.h"
#include "StomImagePainter.h"
#include "StomachPattern.h"
#include "Image.h"
#include "wxPatternDrawer.h"

namespace {

std::runtime_error NullPointerError()
{
    return std::runtime_error(std::string(_("PatPlugin: Passed NULL-Pointer!").utf8_str()));
}

}  // namespace

cDlgStrikingAreas::cStrAreaWidget::cStrAreaWidget(cDlgStrikingAreas* dialog, const sPoint& patternSize)
    : wxZoomedPicWidget(dialog, wxDefaultPosition,
                        wxSize(static_cast<int>(1.5 * patternSize.x), static_cast<int>(1.5 * patternSize.y)))
{
    CanZoom(false);
}

void cDlgStrikingAreas::cStrAreaWidget::SetData(cImage* image, cContinousPattern* pattern)
{
    BellyImage = image;
    Pattern = pattern;
    if (!image || !pattern)
        throw NullPointerError();
    SetPicture(*image, false);
}

void cDlgStrikingAreas::cStrAreaWidget::setPainter(std::shared_ptr<StomImagePainter> painter)
{
    Painter = std::move(painter);
}

void cDlgStrikingAreas::cStrAreaWidget::OnMove(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnMove(event);
    // Repainting during a drag makes the white selection rectangle follow the mouse; false skips
    // the background erase.
    if (LeftDown)
        Refresh(false);
}

void cDlgStrikingAreas::cStrAreaWidget::OnLUp(wxMouseEvent& event)
{
    // A release whose press happened elsewhere (a double click that closed
    // another window above us) would add an area from a stale press point.
    const bool pressedHere = LeftDown;
    wxZoomedPicWidget::OnLUp(event);
    // Positions are in widget pixels. A drag of 6 right and 6 down has a length of about 8.5,
    // below 10, so it adds no area.
    if (pressedHere && Pattern && VectorLen(CurrentPos - ClickPos) > MinDragLength)
        Pattern->AddStrikingArea(Selection);
    Refresh(true);
}

void cDlgStrikingAreas::cStrAreaWidget::OnRUp(wxMouseEvent& event)
{
    // The release point, Selection.br, is passed to the pattern, which decides which area to
    // delete.
    if (Pattern)
        Pattern->DeleteStrikingArea(Selection.br);
    Refresh(true);
    wxZoomedPicWidget::OnRUp(event);
}

void cDlgStrikingAreas::cStrAreaWidget::DoDraw(wxDC& dc)
{
    // Without a painter there is nothing to paint the image with; the areas
    // are still shown.
    if (Painter && BellyImage)
        Painter->paint(dc, *BellyImage, DrawnRect);
    if (Pattern)
        wxPatternDrawer::drawStrikingAreas(*Pattern, dc, DrawnRect);
    if (LeftDown)
        DrawRect(dc, Selection, *wxWHITE_PEN);
}

cDlgStrikingAreas::cDlgStrikingAreas(IApp* app, wxWindow* parent, cImage* bellyImage, cContinousPattern* pattern,
                                     std::shared_ptr<StomImagePainter> painter)
{
    // Checked before the window exists, so a refused call leaves nothing behind.
    if (!bellyImage || !pattern)
        throw NullPointerError();
    // The base is default-constructed and created here, so the null check above runs before any
    // window exists.
    Create(parent, wxID_ANY, _("Mark special areas"));
    App = app;
    BellyImage = bellyImage;
    Pattern = pattern;
    SetupUI();
    // The painter is handed over only now, because AreaWidget exists only after SetupUI.
    AreaWidget->setPainter(std::move(painter));
}

cDlgStrikingAreas::~cDlgStrikingAreas() = default;

void cDlgStrikingAreas::SetupUI()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    AreaWidget = new cStrAreaWidget(this, Pattern->GetSize());
    row->Add(AreaWidget, 0, wxALL | wxEXPAND, 25);
    row->Add(50, 0, 0, wxEXPAND, 0);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(0, 0, 1, wxEXPAND);
    WholePatternButton = new wxButton(this, WholePatternId, _("Compare complete\npattern"));
    column->Add(WholePatternButton, 0, wxALL | wxEXPAND, 5);
    MarkedAreasButton = new wxButton(this, MarkedAreasId, "Look for\nmarked areas");
    column->Add(MarkedAreasButton, 0, wxALL | wxEXPAND, 5);
    column->Add(0, 20, 0, wxEXPAND);
    row->Add(column, 0, wxEXPAND, 5);

    AreaWidget->SetData(BellyImage, Pattern);

    // The dialog's size is fitted to the widget's fixed size and the button column.
    SetSizerAndFit(row);
    Layout();
    Bind(wxEVT_BUTTON, &cDlgStrikingAreas::OnLookForAll, this, WholePatternId);
    Bind(wxEVT_BUTTON, &cDlgStrikingAreas::OnLookForAreas, this, MarkedAreasId);
    Bind(wxEVT_CLOSE_WINDOW, &cDlgStrikingAreas::OnClose, this);
}

void cDlgStrikingAreas::log(const char* text)
{
    // Without an app or a log, the message is dropped silently.
    if (App && App->GetLog())
        App->GetLog()->Message(text, "PatPlugin");
}

void cDlgStrikingAreas::OnLookForAll(wxCommandEvent&)
{
    if (Pattern) {
        log("Setting LookForAll-Property");
        Pattern->GetProperties_nonconst().Set("__LookForAreas", sVariant(0));
    }
    log("Should look for entire pattern");
    EndModal(4);
}

void cDlgStrikingAreas::OnLookForAreas(wxCommandEvent&)
{
    if (!Pattern)
        return;
    // Without any area, the dialog stays open after the message box.
    if (Pattern->GetStrikingAreas().empty()) {
        wxMessageBox(_("You have to specify at least one special area!"), _("Error"), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    log("Should look for marked areas");
    Pattern->GetProperties_nonconst().Set("__LookForAreas", sVariant(1));
    EndModal(4);
}

// Neither Skip nor Destroy is called, so a close request has no effect.
void cDlgStrikingAreas::OnClose(wxCloseEvent&)
{
    // The dialog ends only through its two buttons.
}
