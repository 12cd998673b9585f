#pragma once
// Generated photographs of a toad's belly: a dark, roughly oval body with
// bright orange blotches on a greenish background. The blotches are placed in
// belly coordinates from a seed, so one seed is one animal, photographed at
// any position and size.

#include <string>

#include "geometry.h"

struct ToadPhoto {
    int width = 640;
    int height = 480;
    // The belly, an axis-parallel box in pixels of the photograph.
    float left = 170.0f;
    float top = 130.0f;
    float bellyWidth = 300.0f;
    float bellyHeight = 210.0f;
    unsigned animal = 1;
};

struct ToadPhotoMarks {
    sRect cut;    // around the animal, relative to the photograph
    sRect belly;  // relative to the photograph
};

// Writes the photograph (format by extension) and tells where to mark it.
ToadPhotoMarks WriteToadPhoto(const ToadPhoto& photo, const std::string& file);
