#pragma once
// The yellow-bellied toad's species hook: the toads' own, with its pattern size.

#include "GUPattern.h"
#include "ToadSpeciesAlgorithm.h"

class GUSpeciesAlgorithm : public ToadSpeciesAlgorithm {
public:
    GUSpeciesAlgorithm() : ToadSpeciesAlgorithm(cGUPattern::GetGUPatternSize()) {}
};
