/*
 * Shows the compare view's current picture in a pattern widget, its file name below, and the
 * photograph in a separate zoomable frame. SetView must supply a non-null view before the Update
 * methods run, because they use View without checking it. UpdateContent first clears everything
 * through Release, then refills the widget, the label and the frame in that order. The frame comes
 * last because its position is taken from the label's screen rectangle. Each paint picks image or
 * pattern drawing from the view's ShowsOriginal.
 */
#include "WndLeft.h"

#include <stdexcept>

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "CompView.h"
#include "CompViewLogic.h"
#include "Globals.h"
#include "ILog.h"
#include "Image.h"
#include "Log.h"
#include "PatPlugin.h"
#include "PatWidget.h"
#include "wxZoomedPicFrame.h"

cWndLeft::cWndLeft(wxWindow* parent, int id, wxPoint pos, wxSize size, int style)
    : wxPanel(parent, id, pos, size, style, wxPanelNameStr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Without a pattern plugin, the widget takes the size of a default-constructed sPoint.
    const sPoint patSize = g_PatPlugin ? g_PatPlugin->GetPatSize() : sPoint();
    PatWidget = new cPatWidget(this, -1, wxSize(int(patSize.x), int(patSize.y)), nullptr);
    // The widget gets a 40 pixel margin on the left, right and top; the name label gets 10 on
    // every side.
    sizer->Add(PatWidget, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 40);
    PicName = new wxStaticText(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(PicName, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizer(sizer);
    Layout();
    Bind(wxEVT_PAINT, &cWndLeft::OnPaint, this);
}

void cWndLeft::SetView(cCompView* view)
{
    if (!view)
        throw std::runtime_error(_("WndLeft: View is invalid!").utf8_string());
    View = view;
}

void cWndLeft::UpdateContent()
{
    stackLogger scope("cWndLeft::UpdateContent");
    if (!View)
        return;
    // Release runs first, so a picture without a file name leaves the label empty rather than
    // keeping the previous name.
    Release();
    UpdatePatWidget();
    UpdatePicName();
    // The frame must come after the label, since its position is derived from the label's bottom
    // edge.
    UpdateOrigPicFrame();
    Layout();
}

void cWndLeft::UpdatePatWidget()
{
    PatWidget->SetData(View->GetCurrentPattern(), View->GetCurrentStomImage());
}

void cWndLeft::UpdatePicName()
{
    const std::string file = View->GetCurrentFileName();
    if (file.empty())
        return;
    PicName->SetLabelText(wxString::FromUTF8(BaseName(file)));
}

wxZoomedPicFrame* cWndLeft::GetOrigPicFrame() const
{
    return OrigPicFrame.Get();
}

void cWndLeft::UpdateOrigPicFrame()
{
    try {
        const wxRect label = PicName->GetScreenRect();
        const wxWindow* main = MainWindowOf(this);
        // The box is computed from the label's bottom edge in screen coordinates, this pane's
        // height, and the main window's width, or 0 when no main window is found.
        const sBox box = LeftFrameBox(label.y + label.height, GetSize().y, main ? main->GetSize().x : 0);
        // The old frame goes before the new one is stored, so at most one original frame exists.
        OrigPicFrame.Destroy();
        OrigPicFrame.Set(new wxZoomedPicFrame(View->GetCurrentFileName(), this, wxPoint(box.x, box.y),
                                              wxSize(box.w, box.h), PicFrameStyle));
    } catch (const std::exception& e) {
        if (ILog* log = HostLog())
            log->Error(e.what(), "");
    }
}

void cWndLeft::Release()
{
    stackLogger scope("cWndLeft::Release");
    OrigPicFrame.Destroy();
    PatWidget->SetData(nullptr, nullptr);
    PicName->SetLabel(wxEmptyString);
}

void cWndLeft::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The paint DC is created even though it is never drawn with, as the toolkit requires in a
    // paint handler.
    ApplyDisplayMode();
}

void cWndLeft::ApplyDisplayMode()
{
    if (View && View->ShowsOriginal())
        PatWidget->DrawImage();
    else
        PatWidget->DrawPattern();
}
