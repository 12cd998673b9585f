#pragma once
// The newt's species configuration of the pattern-plugin template.

#include "KMPattern.h"
#include "PatPluginImplementation.h"
#include "StomImagePainter.h"

class KM_PPIConfig : public PPIConfig_Base<cKMPattern, DefaultStomImagePainter> {
public:
    static const char* Name() { return "NewtModule"; }
    static const char* Description()
    {
        return "Module for working with patterns of TRITURUS CRISTATUS\nUses wxWidgets-2.8.3";
    }
    static const char* Version() { return "v1.1"; }
    static const char* FileName() { return "NewtModule.so"; }
    // Relative to the program's folder; looked up in the catalogues first.
    static const char* HelpFile() { return "Help/en/revuvarod.pdf"; }
    static const char* ImageExtension() { return "jpg"; }
    // A new, independent chain on every call.
    static AlgorithmChain Algorithm();
};
