// Prints the score that a pattern plugin library gives two pattern files,
// as a hexadecimal float, so that the module's tests can hold the module's
// comparison against the plugin's.
#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "PatPlugin.h"
#include "StomachPattern.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plugin_score <plugin library> <pattern file> <pattern file>\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto factory = reinterpret_cast<cPatPlugin* (*)()>(dlsym(library, "GetPatPlugin"));
    if (!factory) {
        std::fprintf(stderr, "no GetPatPlugin in %s\n", argv[1]);
        return 1;
    }
    cPatPlugin* plugin = factory();
    int status = 0;
    try {
        std::unique_ptr<cStomachPattern> a = plugin->GetPattern(argv[2]);
        std::unique_ptr<cStomachPattern> b = plugin->GetPattern(argv[3]);
        std::printf("%a\n", double(plugin->ComparePatterns(*a, *b)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    plugin->Shutdown();
    return status;
}
