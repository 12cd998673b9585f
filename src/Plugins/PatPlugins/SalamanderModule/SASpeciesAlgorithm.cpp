/*
 * Scales a cut region and outlines the salamander in it. scaleImage first rejects regions below 70
 * x 210 with checkImageSize, then rescales by calcScalingFactor. estimateContour runs a fresh
 * SAContourEstimation on the image, and getPatternSize forwards the pattern class's size.
 */
#include "SASpeciesAlgorithm.h"

#include <stdexcept>

#include "Image.h"
#include "SAContourEstimation.h"
#include "SAPattern.h"
#include "image_algo.h"

bool SASpeciesAlgorithm::checkImageSize(const sPoint& size) const
{
    return size.x >= 70.0f && size.y >= 210.0f;
}

float SASpeciesAlgorithm::calcScalingFactor(const sPoint& size) const
{
    // Example: a 280 x 420 region gives (0.5 + 1.0) / 2 = 0.75, so 210 x 315. The aspect ratio is
    // kept, and only the mean factor is matched.
    return (140.0f / size.x + 420.0f / size.y) * 0.5f;
}

cImage SASpeciesAlgorithm::scaleImage(const cImage& image)
{
    const sPoint size = image.GetSize();
    if (!checkImageSize(size))
        throw std::runtime_error(TooSmallText);
    return cImage(modimage::scaleImage(image, calcScalingFactor(size)));
}

ContourPair SASpeciesAlgorithm::estimateContour(const cImage& image)
{
    SAContourEstimation estimation;
    return estimation.run(image);
}

sPoint SASpeciesAlgorithm::getPatternSize() const
{
    return SAPattern::GetSAPatternSize();
}
