#pragma once
// Overlay of a pattern's outline on the photograph it was made from: the crop
// rectangle and the two contours inside it, joined at both ends.

#include <vector>

#include "DrawInterfaces.h"
#include "geometry.h"

class wxContourDrawer : public IwxExtraDrawer {
public:
    // rect in relative picture coordinates; the contours relative to rect.
    wxContourDrawer(const sRect& rect, const std::vector<sPoint>& contour1,
                    const std::vector<sPoint>& contour2);

    void Draw(IZoomedPainter& painter) override;

private:
    sRect Rect;
    std::vector<sPoint> Contour1;
    std::vector<sPoint> Contour2;
};
