/*
 * Paints a belly image into its rectangle with cImage::Draw.
 */
#include "StomImagePainter.h"

#include "Image.h"

void DefaultStomImagePainter::paint(wxDC& dc, const cImage& image, const sRect& rect) const
{
    image.Draw(dc, rect, false);
}
