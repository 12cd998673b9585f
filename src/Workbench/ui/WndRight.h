#pragma once
// The compare view's right pane: the ranked candidates of the last search as
// a strip of cells, each candidate animal loaded from the pattern database
// while it is shown. The selected candidate's photograph floats in a frame
// beside the new picture's; a green frame marks the leftmost visible cell.

#include "CompView.h"
#include "CompViewLogic.h"
#include "WndScrolledPattern.h"


class cWndRight : public cWndScrolledPattern {
public:
    explicit cWndRight(wxWindow* parent);

    void SetView(cCompView* view);
    void UpdateContent();
    void Release();
    void UpdateCurrPicFrame();

    void OnDraw(wxDC& dc) override;
    void OnClickOnPattern(int index, wxMouseEvent& event) override;
    void OnAssocPicWithAnimal(wxCommandEvent& event);
    void OnScrollEvent(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    // Null also when the window system closed the frame.
    wxZoomedPicFrame* GetCurrPicFrame() const;
    bool AnimalOfCell(int index, std::uint32_t& id) const { return Loads.AnimalOfCell(index, id); }

private:
    cCompView* View = nullptr;
    cCandidateLoads Loads;
    cPicFrameRef CurrPicFrame;
};
