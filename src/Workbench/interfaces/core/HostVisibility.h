#pragma once
// Interfaces that cross a library boundary keep default visibility, so that
// their type information stays one type for dynamic_cast and catch clauses
// even when a plugin is built with hidden symbols.
#ifndef BP_VISIBLE
#define BP_VISIBLE __attribute__((visibility("default")))
#endif
