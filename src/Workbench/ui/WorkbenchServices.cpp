/*
 * Keeps one process-wide services pointer that the setter replaces and the getter returns.
 */
#include "WorkbenchServices.h"

namespace {
IWorkbenchServices* Current = nullptr;
}

IWorkbenchServices* WorkbenchServices() { return Current; }

void SetWorkbenchServices(IWorkbenchServices* services) { Current = services; }
