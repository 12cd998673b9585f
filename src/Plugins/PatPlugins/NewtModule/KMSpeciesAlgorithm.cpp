/*
 * Supplies the newt specifics to the species algorithm: large photographs are scaled down, the
 * outline comes from a mask made by the built-in script, and the pattern size is reported.
 */
#include "KMSpeciesAlgorithm.h"

#include <sstream>

#include "ImageTransformation.h"
#include "KMPattern.h"
#include "NewtScript.h"
#include "image_algo.h"

KMContourEstimation::KMContourEstimation(int pointCount) : ContourEstimation_1(pointCount) {}

bool KMContourEstimation::locateAnimal(const cImage& in, cImage& mask)
{
    std::stringstream script(std::string(NewtScript), std::ios::in | std::ios::out);
    ImageTransformation transformation(script);
    // Channel 2 is blue; an image too small for the script's filters throws here, so true is
    // returned only on success.
    transformation.Apply(in, mask, 2);
    return true;
}

cImage KMSpeciesAlgorithm::scaleImage(const cImage& image)
{
    const sPoint size = image.GetSize();
    if (size.x >= 500.0f && size.y >= 1000.0f) {
        // The two ratios are averaged, e.g. 600 x 1200 gives (1000/1200 + 500/600) / 2 ≈ 0.833,
        // about 500 x 1000.
        const float f = (1000.0f / size.y + 500.0f / size.x) * 0.5f;
        return cImage(modimage::scaleImage(image, f));
    }
    return image;
}

ContourPair KMSpeciesAlgorithm::estimateContour(const cImage& image)
{
    KMContourEstimation estimation(20);
    return estimation.run(image);
}

sPoint KMSpeciesAlgorithm::getPatternSize() const
{
    return cKMPattern::GetKMPatternSize();
}
