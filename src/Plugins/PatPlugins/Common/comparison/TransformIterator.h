#pragma once
// Enumerates every combination of rotation, translation and scale that a
// set of comparison parameters allows, like an odometer: rotation innermost,
// then the vertical translation, the horizontal translation, the horizontal
// scale, and the vertical scale outermost. Values are accumulated by adding
// the step to the stored float, so both ends are included when reached.

#include <cstddef>
#include <vector>

#include "CompareParameters.h"
#include "geometry.h"

class TransformIterator {
public:
    // Throws std::runtime_error for a step that cannot enumerate its range.
    explicit TransformIterator(const CompareParameters& p);

    // Advances to the next transform; false once the enumeration has run out.
    // The matrix is only built when out is given (the comparison passes null
    // and reads CurTrans and CurScale directly).
    bool NextTransform(sMatrix* out);
    void Reset();

    // The values each dimension runs through, in the order produced: the
    // transforms are every combination of them, each repeated once per
    // rotation. False when there are more than limit combinations.
    bool AxisValues(std::vector<float>& transX, std::vector<float>& transY, std::vector<float>& scaleX,
                    std::vector<float>& scaleY, size_t limit) const;

    sMatrix Current;

private:
    float TransX;
    float TransY;
    int TransStep;
    float ScaleX;
    float ScaleY;
    float ScaleStep;
    float Rotation;
    float RotationStep;

public:
    sPoint CurTrans;
    sPoint CurScale;
    float CurRotation = 0.0f;

private:
    bool Started = false;
    bool HasMore = true;
};
