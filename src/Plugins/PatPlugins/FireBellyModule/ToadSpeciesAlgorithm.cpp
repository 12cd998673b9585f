/*
 * The toads' species hook hands the cut image on unchanged and proposes no outline;
 * RUSpeciesAlgorithm takes its pattern size from cRUPattern.
 */
#include "ToadSpeciesAlgorithm.h"

#include "Image.h"
#include "RUPattern.h"

cImage ToadSpeciesAlgorithm::scaleImage(const cImage& image) {
    return image;
}

ContourPair ToadSpeciesAlgorithm::estimateContour(const cImage&) {
    return ContourPair();
}

RUSpeciesAlgorithm::RUSpeciesAlgorithm() : ToadSpeciesAlgorithm(cRUPattern::GetRUPatternSize()) {}
