#pragma once
// The measuring on the photograph without a window: a reference line and a
// chain of points in relative picture coordinates, and the length they give.

#include <string>
#include <vector>

#include "geometry.h"

enum MeasureMode { SetScale = 0, SetPoints = 1, DeletePoints = 2 };

class MeasureModel {
public:
    // Press at p (relative): in SetPoints the first press starts the chain
    // with two points, later presses add one.
    void Press(MeasureMode mode, const sPoint& p);
    // Drag with the left button held from press to current.
    void Drag(MeasureMode mode, const sPoint& press, const sPoint& current);
    // Release; false when nothing was done that changes the length label.
    bool Release(MeasureMode mode, const sPoint& press, const sPoint& release);

    // Chain length / reference length * the reference value, in the value's
    // unit; 0 without a usable reference or value. size: picture pixels.
    float GetLength(const sPoint& size, const std::string& referenceText) const;

    std::vector<sPoint> MeasurePoints;
    sLine RefLine;
    bool HasRefLine = false;
};

// The typed reference value, "," read as "." and independent of the locale;
// false unless the whole text is one finite number.
bool ParseReferenceValue(const std::string& text, double& value);

// Three significant digits, trailing zeros dropped ("%.3g" in the C locale).
std::string FormatLength(float length);
