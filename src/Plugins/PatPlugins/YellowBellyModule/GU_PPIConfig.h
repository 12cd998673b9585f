#pragma once
// The yellow-bellied toad's species configuration of the pattern-plugin template.

#include "GUPattern.h"
#include "PatPluginImplementation.h"
#include "StomImagePainter.h"

class GU_PPIConfig : public PPIConfig_Base<cGUPattern, DefaultStomImagePainter> {
public:
    static const char* Name() { return "YellowBellyModule"; }
    static const char* Description() { return "Module for working with patterns of BOMBINA VARIEGETA\nUses wxWidgets-2.8.3"; }
    static const char* Version() { return "v1.0"; }
    static const char* FileName() { return "YellowBellyModule.so"; }
    // The fire-bellied toad's manual serves both toads.
    static const char* HelpFile() { return "Help/en/rotbauchunken.pdf"; }
    static const char* ImageExtension() { return "jpg"; }
    // A new, independent chain on every call.
    static AlgorithmChain Algorithm();
};
