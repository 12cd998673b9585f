#pragma once
// The compare view's left pane: the new picture's pattern (or belly image),
// its file name, and a floating zoomable frame with the photograph.

#include <wx/panel.h>

#include "CompView.h"

class cPatWidget;
class wxStaticText;

class cWndLeft : public wxPanel {
public:
    cWndLeft(wxWindow* parent, int id, wxPoint pos, wxSize size, int style);

    void SetView(cCompView* view);
    void UpdateContent();
    void UpdatePatWidget();
    void UpdatePicName();
    void UpdateOrigPicFrame();
    void Release();
    // The widget draws what the view's display mode asks; each paint applies it.
    void ApplyDisplayMode();

    cPatWidget* GetPatWidget() const { return PatWidget; }
    wxStaticText* GetPicName() const { return PicName; }
    // Null also when the window system closed the frame.
    wxZoomedPicFrame* GetOrigPicFrame() const;

protected:
    virtual void OnPaint(wxPaintEvent& event);

private:
    cPatWidget* PatWidget = nullptr;
    wxStaticText* PicName = nullptr;
    cCompView* View = nullptr;
    cPicFrameRef OrigPicFrame;
};
