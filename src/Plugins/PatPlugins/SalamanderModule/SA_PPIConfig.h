#pragma once
// The fire salamander's species configuration of the pattern-plugin template.

#include "PatPluginImplementation.h"
#include "SAPattern.h"
#include "StomImagePainter.h"

class SA_PPIConfig : public PPIConfig_Base<SAPattern, DefaultStomImagePainter> {
public:
    static const char* Name() { return "SalamanderModule"; }
    static const char* Description()
    {
        return "Module for working with patterns of SALAMANDRA SALAMANDRA\nUses wxWidgets-2.8.3";
    }
    static const char* Version() { return "v1.0"; }
    static const char* FileName() { return "SalamanderModule.so"; }
    // Relative to the program's folder; looked up in the catalogues first.
    static const char* HelpFile() { return "Help/en/salamandra.pdf"; }
    static const char* ImageExtension() { return "jpg"; }
    // A new, independent chain on every call.
    static AlgorithmChain Algorithm();
};
