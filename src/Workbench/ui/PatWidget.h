#pragma once
// A small window that paints one pattern, or the belly image beside it, at the
// pattern plugin's pattern size, centred. It takes no mouse input itself: every
// mouse event goes on to the parent in the parent's client coordinates.

#include <memory>

#include <wx/window.h>

class StomImagePainter;
class cImage;
class cPixelCore;
class cStomachPattern;

class cPatWidget : public wxWindow {
public:
    // painter may be empty: the first image paint makes a default one.
    cPatWidget(wxWindow* parent, int id, const wxSize& size, std::shared_ptr<StomImagePainter> painter);
    ~cPatWidget() override;

    // Both borrowed (either may be null); no repaint.
    void SetData(const cStomachPattern* pattern, const cPixelCore* image);
    void DrawPattern() { ImageMode = false; }
    void DrawImage() { ImageMode = true; }

    // What a paint draws, into any device context of the widget's size.
    void Paint(wxDC& dc);

    bool IsImageMode() const { return ImageMode; }
    const cStomachPattern* GetPattern() const { return Pattern; }
    const cPixelCore* GetImage() const { return Image; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    bool ImageMode = false;
    const cStomachPattern* Pattern = nullptr;
    const cPixelCore* Image = nullptr;
    const cImage* Drawable = nullptr;           // Image, or Converted
    std::unique_ptr<const cImage> Converted;  // only for an image that cannot draw itself
    std::shared_ptr<StomImagePainter> Painter;
};
