/*
 * Test helpers. Canvas draws through a memory DC into a 24-bit bitmap cleared to black and reads
 * the result back as a wxImage. The free functions test and count pixel colours, and PlainPattern
 * is a continuous pattern filled from a function.
 */
#pragma once
// A black bitmap in a memory DC, read back as pixels after drawing.

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "StomachPattern.h"

struct CompareParameters {};

class Canvas {
public:
    Canvas(int w, int h) : Bitmap(w, h, 24)
    {
        DC.SelectObject(Bitmap);
        DC.SetBackground(*wxBLACK_BRUSH);
        DC.Clear();
    }
    wxMemoryDC& dc() { return DC; }
    // Pixels as drawn so far.
    wxImage Snapshot()
    {
        // The bitmap leaves the DC for the conversion and is selected again afterwards, so drawing
        // after a snapshot still lands on it.
        DC.SelectObject(wxNullBitmap);
        wxImage img = Bitmap.ConvertToImage();
        DC.SelectObject(Bitmap);
        return img;
    }

private:
    wxBitmap Bitmap;
    wxMemoryDC DC;
};

inline bool IsColour(const wxImage& img, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    return img.GetRed(x, y) == r && img.GetGreen(x, y) == g && img.GetBlue(x, y) == b;
}
inline bool IsBlack(const wxImage& img, int x, int y) { return IsColour(img, x, y, 0, 0, 0); }
// Any colour other than pure black counts as lit.
inline bool IsLit(const wxImage& img, int x, int y) { return !IsBlack(img, x, y); }
inline int LitCount(const wxImage& img)
{
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            n += IsLit(img, x, y);
    return n;
}

// A species-less continuous pattern for drawing.
class PlainPattern : public cContinousPattern {
public:
    explicit PlainPattern(sPoint size)
    {
        ResetMembers();
        SetSize(size);
        ReserveMemory();
    }
    CompareParameters GetCompareParameters() const override { return {}; }
    template <typename F>
    void Fill(F f)
    {
        for (int x = 0; x < int(GetSize().x); ++x)
            for (int y = 0; y < int(GetSize().y); ++y)
                DataAt(x, y) = static_cast<unsigned char>(f(x, y));
        // Recomputed after every fill so that the comparison data follows the new bytes.
        recalcCmpData();
    }
};
