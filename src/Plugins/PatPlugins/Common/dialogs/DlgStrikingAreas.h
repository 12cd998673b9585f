#pragma once
// The modal dialog in which the user marks striking areas on a pattern's
// belly image (left drag adds, right click removes) and chooses whether the
// comparison looks at the whole pattern or only at the marked areas
// ("__LookForAreas"). Every change goes to the pattern at once; both buttons
// end the dialog with 4 and the close box does nothing.

#include <memory>

#include <wx/dialog.h>

#include "geometry.h"
#include "wxZoomedPicWidget.h"

class IApp;
class StomImagePainter;
class cContinousPattern;
class cImage;
class wxButton;
class wxCloseEvent;
class wxCommandEvent;

class cDlgStrikingAreas : public wxDialog {
public:
    class cStrAreaWidget : public wxZoomedPicWidget {
    public:
        // Drags shorter than this (widget pixels) add no area.
        static constexpr float MinDragLength = 10.0f;

        cStrAreaWidget(cDlgStrikingAreas* dialog, const sPoint& patternSize);

        void SetData(cImage* image, cContinousPattern* pattern);
        void setPainter(std::shared_ptr<StomImagePainter> painter);

        void OnLUp(wxMouseEvent& event) override;
        void OnMove(wxMouseEvent& event) override;
        void OnRUp(wxMouseEvent& event) override;
        void DoDraw(wxDC& dc) override;

    private:
        cImage* BellyImage = nullptr;
        cContinousPattern* Pattern = nullptr;
        std::shared_ptr<StomImagePainter> Painter;
    };

    static const int WholePatternId = 6000;
    static const int MarkedAreasId = 6001;

    cDlgStrikingAreas(IApp* app, wxWindow* parent, cImage* bellyImage, cContinousPattern* pattern,
                      std::shared_ptr<StomImagePainter> painter);
    ~cDlgStrikingAreas() override;

    cStrAreaWidget* GetAreaWidget() const { return AreaWidget; }

private:
    void SetupUI();
    void OnLookForAll(wxCommandEvent& event);
    void OnLookForAreas(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void log(const char* text);

    cStrAreaWidget* AreaWidget = nullptr;
    wxButton* WholePatternButton = nullptr;
    wxButton* MarkedAreasButton = nullptr;
    cImage* BellyImage = nullptr;
    cContinousPattern* Pattern = nullptr;
    IApp* App = nullptr;
};
