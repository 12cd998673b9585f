#pragma once
// A top-level window showing one picture file zoomable, sized to the picture.

#include <memory>
#include <string>

#include <wx/frame.h>

#include "DrawInterfaces.h"

class wxZoomedPicWidget;

class wxZoomedPicFrame : public wxFrame {
public:
    // The picture's load error passes out of the constructor.
    wxZoomedPicFrame(const std::string& file, wxWindow* parent, wxPoint pos = wxDefaultPosition,
                     wxSize size = wxDefaultSize, int style = wxDEFAULT_FRAME_STYLE);

    std::string GetFileName() const;
    void addExtraDrawer(std::shared_ptr<IwxExtraDrawer> drawer);
    wxZoomedPicWidget* GetWidget() const { return Widget; }

private:
    wxZoomedPicWidget* Widget = nullptr;
};
