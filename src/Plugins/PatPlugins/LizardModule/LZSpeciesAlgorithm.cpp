/*
 * The lizard's species hook hands the cut image on unchanged, proposes a fixed ladder of ribs as
 * the outline and gives LZPattern's size for belly images.
 */
#include "LZSpeciesAlgorithm.h"

#include "Image.h"
#include "LZPattern.h"

cImage LZSpeciesAlgorithm::scaleImage(const cImage& image)
{
    return image;
}

ContourPair LZSpeciesAlgorithm::estimateContour(const cImage&)
{
    ContourPair contour;
    for (int i = 0; i < 15; ++i) {
        // In floats, as stored outlines were made.
        const float y = 0.2f + 0.04f * static_cast<float>(i);
        contour.first.push_back(sPoint(0.2f, y));
        contour.second.push_back(sPoint(0.6f, y));
    }
    return contour;
}

sPoint LZSpeciesAlgorithm::getPatternSize() const
{
    return LZPattern::GetLZPatternSize();
}
