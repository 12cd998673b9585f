#pragma once
// SizeTag: the animal's body length, measured on the photograph against a
// reference line of known length.

#include "AnalysisPlugin.h"

class piSizeTag : public cOneColumnPlugin {
public:
    explicit piSizeTag(IApp* app);
    void Execute(cStomachPattern& pattern, const cImage& image, std::string pictureFile) override;
};
