#pragma once
// The module's registrations, one function per area, called in this order
// by the module start (Module.cpp). Each area lives in a file of its own;
// a new area adds its declaration here and its call to the start.

namespace bellyprint {

void RegisterErrors();        // bellyprint.FileNotFound and its translators
void RegisterArrays();        // numpy arrays <-> OpenCV matrices (converters only)
void RegisterThresholding();  // thresh_* on numpy arrays
void RegisterGeometry();      // sCoords, sRect, sLine and the distance functions
void RegisterImages();        // sColor, cPixelCore, cImage, ImageEquality
void RegisterProperties();    // sVariant, Properties
void RegisterLists();         // StringList, PointList, StringMap, pairs of point lists
void RegisterPatterns();      // comparison parameters, pattern bases, PatternList, patternEquality
void RegisterSpecies();       // the species pattern classes
void RegisterDrawer();        // savePatternData, savePatternCmpData

// Areas defined in files of their own, registered after RegisterDrawer.
void RegisterAllAgainstAll();  // compareAllPatterns
void RegisterDatabase();       // the pattern database
void RegisterWindows();        // picture frame and marking dialog classes
void RegisterTestData();       // the test-data marking tool

}  // namespace bellyprint
