#pragma once
// The marking chain both toad modules build: a turned rectangle over the
// cut-out animal, followed by the belly-image preview with the species'
// pattern factory.

#include <memory>

#include "PatPluginImplementation.h"
#include "RectRegionZoomedWidgetAlgorithm.h"
#include "StomImageAlgorithm.h"
#include "StomImagePainter.h"

template <class PatternT>
AlgorithmChain RectRegionChain(std::shared_ptr<SpeciesAlgorithm> species) {
    auto rect = std::make_shared<RectRegionZoomedWidgetAlgorithm>(species);
    auto stom = std::make_shared<DefaultStomImageAlgorithm>(
        rect, PatternFactory(&PPIConfig_Base<PatternT, DefaultStomImagePainter>::patternFromImage));
    return AlgorithmChain(rect, stom);
}
