#pragma once
// Renders a pattern or its comparison data into a bitmap of its own and puts
// that into device contexts, each pattern pixel as a hard block.

#include <memory>

#include "DrawInterfaces.h"
#include "geometry.h"

class wxDC;
class wxImage;

class wxPatternDrawer : public IPatternDrawer {
public:
    wxPatternDrawer();
    ~wxPatternDrawer() override;
    wxPatternDrawer(const wxPatternDrawer&) = delete;
    wxPatternDrawer& operator=(const wxPatternDrawer&) = delete;

    // Only continuous patterns can be drawn: throws "Not implemented".
    void drawFullPattern(const cStomachPattern& pattern) override;
    // W x H picture: red where the pattern byte is 1, black where it is 0.
    void drawFullPattern(const cContinousPattern& pattern) override;
    // (W/4) x (H/4) picture, each cell (c, 0, 0) with c its comparison byte.
    void drawCmpData(const cContinousPattern& pattern) override;

    void setBitmap(const wxImage& image);
    // Stretches the last rendering into r (device pixels) without smoothing;
    // the DC's user scale is (1, 1) afterwards. Draws nothing before the
    // first rendering.
    void blitToDC(wxDC& dc, const sRect& r) const;

    void drawFullPattern(const cStomachPattern& pattern, wxDC& dc, const sRect& r);
    void drawCmpData(const cContinousPattern& pattern, wxDC& dc, const sRect& r);
    // Outlines of the striking areas in white, the pattern mapped onto r.
    static void drawStrikingAreas(const cContinousPattern& pattern, wxDC& dc, const sRect& r);

    // The last rendering at its own size, or null.
    const wxImage* GetImage() const { return Image.get(); }

private:
    std::unique_ptr<wxImage> Image;
};
