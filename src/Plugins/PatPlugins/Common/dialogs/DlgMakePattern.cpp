/*
 * Hosts the extractor widget (the photograph and its marking) and an optional preview widget in
 * three columns. The radio box, the extra buttons, Reload and Undo are all forwarded to the
 * extractor. SetWidget must be called once before the dialog is shown: it reparents the widgets,
 * builds the controls, loads the photograph and selects action 0. OnPaint draws the comparison
 * data of the current pattern into an empty sizer slot, reusing a cached pattern until the belly
 * image's pixels change. OK ends the dialog with 4 only once a belly image exists.
 */
#include "DlgMakePattern.h"

#include <cstring>
#include <stdexcept>

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ExtractionWidgets.h"
#include "StomachPattern.h"
#include "Image.h"
#include "wxPatternDrawer.h"

namespace {

const int ActionBoxId = 1001;
const int ReloadButtonId = 1002;
const int UndoButtonId = 1003;

bool SamePixels(const cImage& a, const cImage& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    const auto& pa = a.GetvImage();
    const auto& pb = b.GetvImage();
    // The compared length is width times height elements of the first image; equal sizes are taken
    // to mean equal layouts.
    const size_t bytes = static_cast<size_t>(pa.width()) * pa.height() * sizeof(*pa.data());
    // A byte count of zero counts as equal, so two empty images match without their data being
    // read.
    return bytes == 0 || std::memcmp(pa.data(), pb.data(), bytes) == 0;
}

}  // namespace

cDlgMakePattern::cDlgMakePattern(wxWindow* parent, const std::string& pictureFile, const sPoint& patternSize)
    : wxDialog(parent, wxID_ANY, _("Creating the pattern"), wxDefaultPosition, wxSize(900, 680)),
      PictureFile(pictureFile), PatternSize(patternSize)
{
    // wxAutoBufferedPaintDC in OnPaint needs this background style; without it the background
    // erase flickers.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

cDlgMakePattern::~cDlgMakePattern() = default;

void cDlgMakePattern::SetWidget(ExtractorWidget* extractor, StomImageWidget* preview)
{
    // The check comes before any reparenting, so a refused call leaves the dialog unchanged.
    if (!extractor)
        throw std::runtime_error(std::string(_("Invalid extractor window!").utf8_str()));
    extractor->Reparent(this);
    if (preview)
        preview->Reparent(this);
    Extractor = extractor;
    Preview = preview;
    // SetupUI needs Extractor to list its actions. The algorithm is initialised only once the
    // controls exist. SetSelection sends no event, so action 0 is also passed to the extractor by
    // hand.
    SetupUI();
    Extractor->InitAlgorithm(PictureFile);
    ActionBox->SetSelection(0);
    Extractor->OnActionChange(0);
}

void cDlgMakePattern::SetupUI()
{
    MainSizer = new wxBoxSizer(wxHORIZONTAL);
    MainSizer->Add(Extractor, 2, wxALL | wxEXPAND, 5);

    wxBoxSizer* middle = new wxBoxSizer(wxVERTICAL);
    // An empty stretchable spacer; its rectangle is where OnPaint draws the comparison data.
    PreviewArea = middle->Add(0, 0, 1, wxALL | wxEXPAND, 5);
    if (Preview)
        middle->Add(Preview, 1, wxALL | wxEXPAND, 5);
    MainSizer->Add(middle, 1, wxALL | wxEXPAND, 5);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    right->Add(0, 20, 0, wxALL, 5);
    wxArrayString actions;
    for (const wxString& name : Extractor->GetActions())
        actions.Add(name);
    ActionBox = new wxRadioBox(this, ActionBoxId, _("Mouse actions"), wxDefaultPosition, wxDefaultSize, actions, 1,
                               wxRA_SPECIFY_COLS);
    right->Add(ActionBox, 0, wxALL | wxEXPAND, 5);
    AddExtraButtons(right);
    right->Add(0, 20, 0, wxALL, 5);
    ReloadButton = new wxButton(this, ReloadButtonId, _("Reload"));
    right->Add(ReloadButton, 0, wxALL | wxEXPAND, 5);
    UndoButton = new wxButton(this, UndoButtonId, _("Undo"));
    right->Add(UndoButton, 0, wxALL | wxEXPAND, 5);
    right->Add(0, 20, 0, wxALL, 5);
    wxStaticText* help = new wxStaticText(this, wxID_ANY, wxGetTranslation(Extractor->GetExtraText()));
    help->Wrap(200);
    right->Add(help, 0, wxALL | wxEXPAND, 5);
    right->Add(0, 0, 1, wxALL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxID_OK is bound to OnOK, which replaces the default OK handling. Cancel keeps the dialog's
    // own handling.
    OkButton = new wxButton(this, wxID_OK, _("OK"));
    buttons->Add(OkButton, 0, wxALL | wxALIGN_BOTTOM, 5);
    CancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(CancelButton, 0, wxALL | wxALIGN_BOTTOM, 5);
    right->Add(buttons, 1, wxEXPAND, 5);
    MainSizer->Add(right, 0, wxEXPAND, 5);

    SetSizer(MainSizer);
    Layout();
    Bind(wxEVT_BUTTON, &cDlgMakePattern::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &cDlgMakePattern::OnLoadNew, this, ReloadButtonId);
    Bind(wxEVT_BUTTON, &cDlgMakePattern::OnUndo, this, UndoButtonId);
    Bind(wxEVT_RADIOBOX, &cDlgMakePattern::OnActionChange, this, ActionBoxId);
    Bind(wxEVT_PAINT, &cDlgMakePattern::OnPaint, this);
    CentreOnScreen(wxBOTH);
}

void cDlgMakePattern::AddExtraButtons(wxBoxSizer* column)
{
    for (const auto& entry : Extractor->GetExtraButtons()) {
        wxButton* button = new wxButton(this, entry.second, entry.first);
        column->Add(button, 0, wxALL | wxEXPAND, 5);
        Bind(wxEVT_BUTTON, &cDlgMakePattern::OnExtraButton, this, entry.second);
    }
}

std::unique_ptr<cContinousPattern> cDlgMakePattern::GetPattern()
{
    return Preview ? Preview->getPattern() : nullptr;
}

const cImage* cDlgMakePattern::GetStomImage()
{
    return Preview ? Preview->getImage() : nullptr;
}

void cDlgMakePattern::SetCurrAction(int action)
{
    // The algorithm's actionChanged connection exists from the ExtractorWidget constructor on, so
    // this can run before SetupUI has created ActionBox.
    if (ActionBox)
        ActionBox->SetSelection(action);
    if (Extractor)
        Extractor->OnActionChange(action);
}

void cDlgMakePattern::OnActionChange(wxCommandEvent& event)
{
    Extractor->OnActionChange(event.GetInt());
}

void cDlgMakePattern::OnExtraButton(wxCommandEvent& event)
{
    Extractor->ExtraButton(event.GetId());
}

void cDlgMakePattern::OnLoadNew(wxCommandEvent&)
{
    if (Extractor)
        Extractor->Reload();
}

void cDlgMakePattern::OnUndo(wxCommandEvent&)
{
    if (Extractor)
        Extractor->Undo();
    // Repaints the dialog so that the preview follows the undone state.
    Refresh(true);
}

void cDlgMakePattern::OnOK(wxCommandEvent&)
{
    if (Extractor && Extractor->getStomImage()) {
        // The caller checks for 4, not for wxID_OK.
        EndModal(4);
        return;
    }
    wxMessageBox(_("You have to create the pattern first!"), _("Error"), wxOK | wxICON_EXCLAMATION, this);
}

wxRect cDlgMakePattern::GetPreviewArea() const
{
    return PreviewArea ? PreviewArea->GetRect() : wxRect();
}

sRect cDlgMakePattern::PreviewTarget(const wxRect& r, int w, int h)
{
    // For r = (10, 20, 300 x 200) and a 100 x 50 pattern: left = 10 + 100 = 110, top = 20 + 75 =
    // 95, which gives the rectangle (110,95)-(209,144). A pattern larger than the area gets
    // negative offsets and overflows to the left and top.
    const int left = r.x + (r.width - w) / 2;
    const int top = r.y + (r.height - h) / 2;
    return sRect(sPoint(left, top), sPoint(left + w - 1, top + h - 1));
}

const cContinousPattern* cDlgMakePattern::PreviewPattern()
{
    const cImage* image = Extractor ? Extractor->getStomImage() : nullptr;
    if (!image || !Preview) {
        // Both caches are dropped, so a stale pattern cannot reappear once a belly image returns.
        CachedPattern.reset();
        CachedImage.reset();
        return nullptr;
    }
    // Repaints come with every mouse move of a drag; thresholding the belly
    // image again is only needed when the image itself changed.
    const cImage* current = Preview->getImage();
    if (!current)
        return nullptr;
    if (!CachedImage || !SamePixels(*CachedImage, *current)) {
        CachedPattern = Preview->getPattern();
        // The image is copied because the comparison is by pixels: a change in place behind the
        // same pointer must still be detected.
        CachedImage.reset(new cImage(*current));
    }
    return CachedPattern.get();
}

void cDlgMakePattern::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Clearing on every paint removes the old preview once no pattern is left.
    dc.Clear();
    const cContinousPattern* pattern = PreviewPattern();
    if (!pattern)
        return;
    const int w = static_cast<int>(pattern->GetSize().x);
    const int h = static_cast<int>(pattern->GetSize().y);
    wxPatternDrawer drawer;
    drawer.drawCmpData(*pattern, dc, PreviewTarget(GetPreviewArea(), w, h));
}
