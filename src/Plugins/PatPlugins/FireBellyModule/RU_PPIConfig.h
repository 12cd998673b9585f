#pragma once
// The fire-bellied toad's species configuration of the pattern-plugin template.

#include "PatPluginImplementation.h"
#include "RUPattern.h"
#include "StomImagePainter.h"

class RU_PPIConfig : public PPIConfig_Base<cRUPattern, DefaultStomImagePainter> {
public:
    static const char* Name() { return "FireBellyModule"; }
    static const char* Description() { return "Module for working with patterns of BOMBINA BOMBINA\nUses wxWidgets-2.8.3"; }
    static const char* Version() { return "v1.0"; }
    static const char* FileName() { return "FireBellyModule.so"; }
    // Relative to the program's folder; looked up in the catalogues first.
    static const char* HelpFile() { return "Help/en/rotbauchunken.pdf"; }
    static const char* ImageExtension() { return "jpg"; }
    // A new, independent chain on every call.
    static AlgorithmChain Algorithm();
};
