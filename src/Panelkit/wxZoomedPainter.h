#pragma once
// Draws overlays in relative picture coordinates for one paint of a zoomable
// picture widget: through the zoom rectangle onto the drawn rectangle.

#include <map>
#include <vector>

#include <wx/brush.h>
#include <wx/pen.h>

#include "DrawInterfaces.h"
#include "geometry.h"

class wxDC;
class wxZoomedPicWidget;

class wxZoomedPainter : public IZoomedPainter {
public:
    // Widget and DC must outlive the painter. Rectangles and lines go through
    // the widget; without one (null) through the painter's own rectangles.
    wxZoomedPainter(wxZoomedPicWidget* widget, wxDC& dc, const sRect& drawnRect, const sRect& zoomRect);

    void DrawRect(const sRect& r, Color c) override;
    void DrawLine(const sRect& r, Color c) override;
    // Only the brush is set: the marks are outlined with the DC's current pen.
    void DrawPointVector(const std::vector<sPoint>& points, const sPoint& size, Color c) override;
    void DrawLineVector(const std::vector<sPoint>& points, Color c) override;

    // Widget pixel of a relative point, truncated.
    sPoint Map(const sPoint& p) const;

protected:
    void createPens();
    void createBrushs();

private:
    std::map<Color, wxPen> Pens;
    std::map<Color, wxBrush> Brushes;
    wxZoomedPicWidget* Widget;
    wxDC& DC;
    sRect DrawnRect;
    sRect ZoomRect;
};
