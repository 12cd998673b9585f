/*
 * Empty registrations: when linked in, these areas register nothing.
 */
#include "Registrations.h"
namespace bellyprint {
void RegisterArrays() {}
void RegisterThresholding() {}
void RegisterPatterns() {}
void RegisterSpecies() {}
void RegisterDrawer() {}
}
