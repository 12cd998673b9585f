#pragma once
// The modal dialog in which the user turns a photograph into a new pattern:
// the photograph with the marking on the left, the comparison data and the
// straightened belly image in the middle, the mouse actions and commands on
// the right. It knows nothing of the species: everything comes from the
// algorithms behind its two widgets. It ends with 4 once a belly image exists.

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "geometry.h"

class ExtractorWidget;
class StomImageWidget;
class cContinousPattern;
class cImage;
class wxButton;
class wxBoxSizer;
class wxCommandEvent;
class wxPaintEvent;
class wxRadioBox;
class wxSizerItem;

class cDlgMakePattern : public wxDialog {
public:
    cDlgMakePattern(wxWindow* parent, const std::string& pictureFile, const sPoint& patternSize);
    ~cDlgMakePattern() override;

    // Builds the controls and loads the photograph; called once before the
    // dialog is shown. The widgets stay their creator's.
    void SetWidget(ExtractorWidget* extractor, StomImageWidget* preview);

    // A new pattern from the current belly image, or null without one.
    std::unique_ptr<cContinousPattern> GetPattern();
    // Owned by the algorithms: copy it while they exist.
    const cImage* GetStomImage();
    cImage* GetImage() { return nullptr; }

    // Follows the algorithm's own action changes.
    void SetCurrAction(int action);

    // Where the comparison-data preview of a pattern of width w and height h
    // goes for a preview area r: centred, at the pattern's own size.
    static sRect PreviewTarget(const wxRect& area, int w, int h);
    wxRect GetPreviewArea() const;

private:
    void SetupUI();
    void AddExtraButtons(wxBoxSizer* column);
    void OnActionChange(wxCommandEvent& event);
    void OnExtraButton(wxCommandEvent& event);
    void OnLoadNew(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The pattern the preview shows, rebuilt only when the belly image differs
    // from the one it was made from.
    const cContinousPattern* PreviewPattern();

    std::string PictureFile;
    sPoint PatternSize;
    wxRadioBox* ActionBox = nullptr;
    wxButton* ReloadButton = nullptr;
    wxButton* UndoButton = nullptr;
    wxButton* OkButton = nullptr;
    wxButton* CancelButton = nullptr;
    ExtractorWidget* Extractor = nullptr;
    StomImageWidget* Preview = nullptr;
    wxSizerItem* PreviewArea = nullptr;
    wxBoxSizer* MainSizer = nullptr;

    std::unique_ptr<cContinousPattern> CachedPattern;
    std::unique_ptr<cImage> CachedImage;  // the belly image CachedPattern was made from
};
