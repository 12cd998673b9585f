#pragma once
// The lizard's species configuration of the pattern-plugin template.

#include "IgnoredAreasStomImagePainter.h"
#include "LZPattern.h"
#include "PatPluginImplementation.h"

class LZ_PPIConfig : public PPIConfig_Base<LZPattern, IgnoredAreasStomImagePainter> {
public:
    static const char* Name() { return "LizardModule"; }
    static const char* Description() { return "Module for working with patterns of Lizards\nUses wxWidgets-2.8.3"; }
    static const char* Version() { return "v1.0"; }
    static const char* FileName() { return "LizardModule.so"; }
    // Relative to the program's folder; looked up in the catalogues first.
    static const char* HelpFile() { return "Help/en/lizards.pdf"; }
    // The only format that keeps the belly image's alpha plane, which holds
    // the ignored areas.
    static const char* ImageExtension() { return "png"; }
    // A new, independent chain on every call: outline, then painting.
    static AlgorithmChain Algorithm();
};
