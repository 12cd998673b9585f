/*
 * The frame holds a single picture widget that fills it through a vertical sizer. It loads the
 * file into that widget, shows itself, and then resizes to 1.2 times the picture's drawn size.
 */
#include "wxZoomedPicFrame.h"

#include <wx/sizer.h>

#include "wxZoomedPicWidget.h"

wxZoomedPicFrame::wxZoomedPicFrame(const std::string& file, wxWindow* parent, wxPoint pos, wxSize size,
                                   int style)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(file), pos, size, style | wxFULL_REPAINT_ON_RESIZE,
              wxFrameNameStr)
{
    Widget = new wxZoomedPicWidget(this, wxDefaultPosition, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Widget, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    Layout();
    Widget->SetPicture(file);
    Show();
    // SetPicture fitted the picture to the size Layout gave the widget. That fitted extent, for
    // example 500x400, then sets the frame to 600x480.
    const sPoint drawn = Widget->GetDrawnSize();
    SetSize(int(double(drawn.x) * 1.2), int(double(drawn.y) * 1.2));
}

std::string wxZoomedPicFrame::GetFileName() const
{
    return Widget->GetFileName();
}

void wxZoomedPicFrame::addExtraDrawer(std::shared_ptr<IwxExtraDrawer> drawer)
{
    Widget->addExtraDrawer(std::move(drawer));
}
