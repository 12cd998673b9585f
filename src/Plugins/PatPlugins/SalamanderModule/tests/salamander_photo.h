#pragma once
// Generated pictures of a fire salamander's belly: a dark grey body on a
// darker background, with yellow spots placed in body coordinates from a
// seed, so one seed is one animal at any position and scale, and a white
// label beside the tail (the brightest part of the picture).

#include "PixelCore.h"

struct SalamanderBody {
    int width = 140;
    int height = 420;
    float centreX = 70.0f;     // of the spine at the head and the tail
    float bend = 0.0f;         // sideways shift of the spine at mid-body
    float top = 14.0f;         // first body row
    float length = 392.0f;
    float halfWidth = 44.0f;   // along the flat middle of the body
    unsigned animal = 1;
    int spots = 26;            // 0: a body without yellow
    float labelWidth = 16.0f;  // 0: no label
};

// The body's spine column and half width at a row (half width 0 off the body).
float SpineAt(const SalamanderBody& body, float row);
float HalfWidthAt(const SalamanderBody& body, float row);

cPixelCore DrawSalamander(const SalamanderBody& body);
