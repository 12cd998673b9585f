#include "TransformIterator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Counting from start to end by step gets stuck when adding the step no
// longer changes some value on the way. The spacing of floats grows with
// their magnitude, so the largest magnitude in the range decides.
bool stepStalls(float start, float end, float step)
{
    if (!(start <= end))
        return false;  // a reversed range yields one value
    const float m = std::max(std::fabs(start), std::fabs(end));
    const float spacing = std::nextafter(m, INFINITY) - m;
    return !(step > 0.5f * spacing);
}

// One dimension of the odometer: the start, then the accumulated sums that
// do not pass the end (the same float arithmetic as NextTransform).
bool axisValues(float start, float end, float step, std::vector<float>& out, size_t limit)
{
    out.assign(1, start);
    float v = start;
    for (;;) {
        v += step;
        if (v > end)
            return true;
        if (out.size() >= limit)
            return false;
        out.push_back(v);
    }
}

}  // namespace

TransformIterator::TransformIterator(const CompareParameters& p)
    : TransX(static_cast<float>(p.TransX)), TransY(static_cast<float>(p.TransY)), TransStep(p.TransStep),
      ScaleX(p.ScaleX), ScaleY(p.ScaleY), ScaleStep(p.ScaleStep), Rotation(p.Rotation),
      // A negative rotation range counts upwards too, so that it yields the
      // single value at its start instead of running away.
      RotationStep(p.Rotation != 0.0f ? std::fabs(p.Rotation) : 1.0f)
{
    const bool scaleRange = ScaleX != 0.0f || ScaleY != 0.0f;
    const bool transRange = TransX != 0.0f || TransY != 0.0f;
    if (!(ScaleStep > 0.0f) && scaleRange)
        throw std::runtime_error("ScaleStep must be larger than zero!");
    if (!(TransStep > 0) && transRange)
        throw std::runtime_error("TransStep must be larger than zero!");

    // A pair without range yields its single value whatever its step; step 1
    // gets there also for a step too small to move the value.
    if (!transRange)
        TransStep = 1;
    if (!scaleRange)
        ScaleStep = 1.0f;

    if (!std::isfinite(ScaleX) || !std::isfinite(ScaleY) || !std::isfinite(ScaleStep) || !std::isfinite(Rotation))
        throw std::runtime_error("Scale and rotation ranges must be finite numbers!");
    const float ts = static_cast<float>(TransStep);
    if (stepStalls(-TransX, TransX, ts) || stepStalls(-TransY, TransY, ts))
        throw std::runtime_error("TransStep is too small for the translation range!");
    if (stepStalls(1.0f - ScaleX, 1.0f + ScaleX, ScaleStep) || stepStalls(1.0f - ScaleY, 1.0f + ScaleY, ScaleStep))
        throw std::runtime_error("ScaleStep is too small for the scale range!");
}

void TransformIterator::Reset()
{
    Started = false;
    HasMore = true;
}

bool TransformIterator::NextTransform(sMatrix* out)
{
    if (!HasMore)
        return false;
    if (!Started) {
        Started = true;
        CurTrans = sPoint(-TransX, -TransY);
        CurScale = sPoint(1.0f - ScaleX, 1.0f - ScaleY);
        CurRotation = -Rotation;
    } else {
        bool carry = true;
        CurRotation += RotationStep;
        if (!(CurRotation > Rotation)) {
            carry = false;
        } else {
            CurRotation = -Rotation;
        }
        if (carry) {
            CurTrans.y += TransStep;
            if (!(CurTrans.y > TransY))
                carry = false;
            else
                CurTrans.y = -TransY;
        }
        if (carry) {
            CurTrans.x += TransStep;
            if (!(CurTrans.x > TransX))
                carry = false;
            else
                CurTrans.x = -TransX;
        }
        if (carry) {
            CurScale.x += ScaleStep;
            if (!(CurScale.x > 1.0f + ScaleX))
                carry = false;
            else
                CurScale.x = 1.0f - ScaleX;
        }
        if (carry) {
            CurScale.y += ScaleStep;
            if (CurScale.y > 1.0f + ScaleY) {
                HasMore = false;
                return false;
            }
        }
    }
    if (out) {
        Current = MatScale(CurScale) * MatRotation(sPoint(0.0f, 0.0f), CurRotation) * MatTranslation(CurTrans);
        *out = Current;
    }
    return true;
}

bool TransformIterator::AxisValues(std::vector<float>& transX, std::vector<float>& transY, std::vector<float>& scaleX,
                                   std::vector<float>& scaleY, size_t limit) const
{
    const float ts = static_cast<float>(TransStep);
    if (!axisValues(-TransY, TransY, ts, transY, limit) || !axisValues(-TransX, TransX, ts, transX, limit) ||
        !axisValues(1.0f - ScaleX, 1.0f + ScaleX, ScaleStep, scaleX, limit) ||
        !axisValues(1.0f - ScaleY, 1.0f + ScaleY, ScaleStep, scaleY, limit))
        return false;
    const double combinations = static_cast<double>(transY.size()) * transX.size() * scaleX.size() * scaleY.size();
    return combinations <= static_cast<double>(limit);
}
