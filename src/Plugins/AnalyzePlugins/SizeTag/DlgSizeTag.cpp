/*
 * MeasureWidget sits over the zoomed picture and turns mouse events into MeasureModel calls, using
 * the mode chosen in the owning dialog. After each change it recomputes the length and writes it
 * to the dialog's label. DlgSizeTag holds the mode buttons, the reference text and that label. On
 * OK it stores the measured length in the plugin's one column of the pattern and keeps the
 * reference text in the module settings for the next dialog.
 */
#include "DlgSizeTag.h"

#include <wx/dc.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ISettings.h"
#include "Image.h"
#include "Sketchwork.h"
#include "StomachPattern.h"
#include "SizeTag.h"

MeasureWidget::MeasureWidget(DlgSizeTag* owner) : wxZoomedPicWidget(owner), OwnerDialog(owner) {}

// Returns 0 until a picture is loaded; otherwise the model scales its relative points by the
// picture size in pixels.
float MeasureWidget::GetLength() const
{
    if (!Picture)
        return 0.0f;
    return Model.GetLength(Picture->GetSize(), OwnerDialog->GetReferenceText());
}

// Without a picture the label is left as it is.
void MeasureWidget::UpdateLength()
{
    if (Picture)
        OwnerDialog->SetLengthLabel(FormatLength(GetLength()));
}

// The base handler runs first; the model then reads the press position from Selection.tl.
void MeasureWidget::OnLDown(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnLDown(event);
    const MeasureMode mode = OwnerDialog->GetMode();
    // Only SetPoints presses reach the model; MeasureModel::Press would ignore the other modes
    // anyway.
    if (mode == SetPoints) {
        Model.Press(mode, Selection.tl);
        UpdateLength();
    }
    Refresh(false);
}

void MeasureWidget::OnMove(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnMove(event);
    // Moves without the left button only update the base widget.
    if (!event.LeftIsDown())
        return;
    Model.Drag(OwnerDialog->GetMode(), Selection.tl, Selection.br);
    UpdateLength();
    Refresh(false);
}

void MeasureWidget::OnLUp(wxMouseEvent& event)
{
    wxZoomedPicWidget::OnLUp(event);
    const MeasureMode mode = OwnerDialog->GetMode();
    // Release returns false for a drag in DeletePoints mode, and then the label is not touched.
    // After a reference line is drawn, the mode switches to SetPoints so the next click starts the
    // chain.
    if (Model.Release(mode, Selection.tl, Selection.br)) {
        if (mode == SetScale)
            OwnerDialog->SetMode(SetPoints);
        UpdateLength();
    }
    Refresh(false);
}

// The reference line is drawn in red only once one has been set; the chain is drawn in green as
// lines and dots.
void MeasureWidget::DoDraw(wxDC& dc)
{
    wxZoomedPicWidget::DoDraw(dc);
    if (Model.HasRefLine)
        Sketchwork::DrawZoomedLineVector({Model.RefLine.Start, Model.RefLine.End}, dc, DrawnRect, ZoomRect,
                                         *wxRED_PEN, 1);
    Sketchwork::DrawZoomedLineVector(Model.MeasurePoints, dc, DrawnRect, ZoomRect, *wxGREEN_PEN, 1);
    Sketchwork::DrawZoomedPointVector(Model.MeasurePoints, dc, DrawnRect, ZoomRect, sPoint(5, 5), *wxGREEN_BRUSH);
}

DlgSizeTag::DlgSizeTag(piSizeTag* plugin, wxWindow* parent, cStomachPattern& pattern, const std::string& pictureFile)
    : cAnalysisDialog(parent, plugin->Identity(), pictureFile), Pattern(pattern), Plugin(plugin)
{
    auto* controls = new wxBoxSizer(wxVERTICAL);
    // The button order must match the MeasureMode values 0, 1 and 2, because GetMode casts the
    // selection index directly.
    const wxString modes[] = {_("Set scale"), _("Set measuring points"), _("Delete measuring points")};
    Action = new wxRadioBox(this, wxID_ANY, _("Action"), wxDefaultPosition, wxDefaultSize, 3, modes, 1);
    controls->Add(Action, 0, wxEXPAND | wxALL, 5);
    controls->Add(0, 20, 0, wxEXPAND);

    auto* lengthBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Length"));
    wxWindow* box = lengthBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2);
    grid->Add(new wxStaticText(box, wxID_ANY, _("Marked\nLength")), 0, wxALL, 5);
    // ID_REFERENCE ties this field to OnMeasureChange, so every edit recomputes the length.
    Reference = new wxTextCtrl(box, ID_REFERENCE, "10", wxDefaultPosition, wxSize(60, -1));
    grid->Add(Reference, 0, wxALL, 5);
    grid->Add(new wxStaticText(box, wxID_ANY, _("Length of\nmeasuring points:")), 0, wxALL, 5);
    LengthLabel = new wxStaticText(box, wxID_ANY, wxEmptyString);
    LengthLabel->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    grid->Add(LengthLabel, 0, wxALL, 5);
    lengthBox->Add(grid, 0, wxEXPAND);
    controls->Add(lengthBox, 0, wxEXPAND | wxALL, 5);

    Measure = new MeasureWidget(this);
    BuildFrame(Measure, controls);
    Bind(wxEVT_BUTTON, &DlgSizeTag::OnOK, this, wxID_OK);
    Bind(wxEVT_TEXT, &DlgSizeTag::OnMeasureChange, this, ID_REFERENCE);

    // Measure is created and the text event is bound before SetValue, because SetValue sends
    // wxEVT_TEXT and OnMeasureChange calls Measure.
    LoadPicture();
    // Filling the field counts as a change: the label shows the length at once.
    ISettings& settings = Plugin->Settings();
    Reference->SetValue(
        FromUtf8(settings.GetOptionString(settings.GetModuleSettingsFileName(), "SizeTag/LastRefLen", "10")));
}

// Only valid while the radio box order matches MeasureMode.
MeasureMode DlgSizeTag::GetMode() const
{
    return MeasureMode(Action->GetSelection());
}

void DlgSizeTag::SetMode(MeasureMode mode)
{
    // Because no event is sent, the new mode is seen only when the next mouse event calls GetMode.
    Action->SetSelection(mode);  // sends no selection event
}

std::string DlgSizeTag::GetReferenceText() const
{
    return ToUtf8(Reference->GetValue());
}

void DlgSizeTag::SetLengthLabel(const std::string& text)
{
    LengthLabel->SetLabel(FromUtf8(text));
}

void DlgSizeTag::OnMeasureChange(wxCommandEvent&)
{
    Measure->UpdateLength();
}

// With no usable length, the user may close the dialog without writing anything. In that case the
// reference text is not saved either.
void DlgSizeTag::OnOK(wxCommandEvent&)
{
    const float length = Measure->GetLength();
    // Written as a negation so that NaN also counts as "no length".
    if (!(length > 0.0f)) {
        const int answer = wxMessageBox(_("You did not measure the animal length! Do you want to close the dialog "
                                          "and leave the length field empty?"),
                                        _("Really close dialog?"), wxYES_NO | wxICON_QUESTION, this);
        if (answer == wxYES)
            EndModal(wxID_OK);
        return;
    }
    // The length is stored as a float in the plugin's single column. The reference text is
    // remembered only after a successful measurement.
    Pattern.GetProperties_nonconst().Set(Plugin->GetColumnName(), sVariant(length));
    ISettings& settings = Plugin->Settings();
    settings.SetOption(settings.GetModuleSettingsFileName(), "SizeTag/LastRefLen", GetReferenceText());
    EndModal(wxID_OK);
}
