#pragma once
// Workbench's embedded Python interpreter: started once, on request, with its
// standard streams routed to the process's own through the built-in module
// "PythonEmbed", and the scripting module imported into it. The interpreter
// is never shut down; only the main thread ever enters it.

#include <string>

class cApp;

// Starts the interpreter (once per process), then imports the scripting
// module "bellyprint". When the import fails, prints the traceback and throws
// std::runtime_error("Error in Python initialization").
void InitPythonAPI(cApp* app);

namespace pythonembed {

// The folders appended to the interpreter's module path, in this order:
// where the scripting module is installed beside the program's folder, and
// its site-packages. No trailing slash.
std::string ModuleFolder();
std::string SitePackagesFolder();

}  // namespace pythonembed
