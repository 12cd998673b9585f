#pragma once
// Generated photographs of a newt's belly: an elongated light body with dark
// spots on a dark background. The spots are placed in body coordinates from a
// seed, so one seed is one animal, photographed at any position and scale.

#include <string>

#include "geometry.h"

struct NewtPhoto {
    int width = 400;
    int height = 800;
    float centreX = 200.0f;
    float centreY = 400.0f;
    float halfWidth = 60.0f;
    float halfLength = 300.0f;
    unsigned animal = 1;
};

// Writes the photograph (format by extension) and returns the body's
// bounding box with a margin, in relative coordinates of the photograph.
sRect WriteNewtPhoto(const NewtPhoto& photo, const std::string& file);
