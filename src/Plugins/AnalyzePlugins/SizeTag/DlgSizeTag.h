/*
 * Declares the SizeTag measuring dialog and the picture widget inside it. The widget holds the
 * MeasureModel and calls back into its owner for the mode, the reference text and the label. The
 * dialog creates the widget itself.
 */
#pragma once
// The measuring dialog: the photograph in a MeasureWidget, the mode, the
// reference value and the current length.

#include "AnalysisPlugin.h"
#include "MeasureModel.h"
#include "wxZoomedPicWidget.h"

class DlgSizeTag;
class piSizeTag;
class cStomachPattern;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

class MeasureWidget : public wxZoomedPicWidget {
public:
    explicit MeasureWidget(DlgSizeTag* owner);

    float GetLength() const;
    void UpdateLength();

    void OnLDown(wxMouseEvent& event) override;
    void OnLUp(wxMouseEvent& event) override;
    void OnMove(wxMouseEvent& event) override;
    void DoDraw(wxDC& dc) override;

private:
    MeasureModel Model;
    // Not owned; the dialog is the widget's parent window.
    DlgSizeTag* OwnerDialog;
};

class DlgSizeTag : public cAnalysisDialog {
public:
    // Window id used to bind the reference field's text event.
    enum { ID_REFERENCE = 1000 };

    DlgSizeTag(piSizeTag* plugin, wxWindow* parent, cStomachPattern& pattern, const std::string& pictureFile);

    MeasureMode GetMode() const;
    void SetMode(MeasureMode mode);
    std::string GetReferenceText() const;
    void SetLengthLabel(const std::string& text);

    void OnOK(wxCommandEvent& event);
    void OnMeasureChange(wxCommandEvent& event);

private:
    cStomachPattern& Pattern;
    piSizeTag* Plugin;
    MeasureWidget* Measure = nullptr;
    wxRadioBox* Action = nullptr;
    wxTextCtrl* Reference = nullptr;
    wxStaticText* LengthLabel = nullptr;
};
