/*
 * Keeps the measuring state in relative picture coordinates and turns it into a length. Press,
 * Drag and Release follow one left-button gesture, and each acts only in its mode. GetLength
 * scales points by the picture size, divides the chain by the reference line and multiplies by the
 * parsed reference value.
 */
#include "MeasureModel.h"

#include <charconv>
#include <cmath>

void MeasureModel::Press(MeasureMode mode, const sPoint& p)
{
    if (mode != SetPoints)
        return;
    // The first press pushes the same point twice: a fixed start, and an end that Drag and Release
    // then move.
    if (MeasurePoints.empty())
        MeasurePoints.push_back(p);
    MeasurePoints.push_back(p);
}

void MeasureModel::Drag(MeasureMode mode, const sPoint& press, const sPoint& current)
{
    if (mode == SetScale) {
        RefLine = BuildLine(press, current);
        HasRefLine = true;
    } else if (mode == SetPoints && !MeasurePoints.empty()) {
        MeasurePoints.back() = current;
    }
}

bool MeasureModel::Release(MeasureMode mode, const sPoint& press, const sPoint& release)
{
    switch (mode) {
    case SetScale:
        RefLine = BuildLine(press, release);
        HasRefLine = true;
        return true;
    case SetPoints:
        if (!MeasurePoints.empty())
            MeasurePoints.back() = release;
        return true;
    case DeletePoints: {
        // The threshold is in relative coordinates. With a 1000-pixel-wide picture, moving 95
        // pixels is 0.095 and still counts as a click; moving 150 pixels is 0.15, a drag.
        if (PointPointDistance(press, release) >= 0.1f)
            return false;  // a drag, not a click
        // 999 is larger than any distance between relative points, so any point can be the
        // nearest. With no points, nothing is erased and true is still returned.
        float best = 999.0f;
        auto nearest = MeasurePoints.end();
        for (auto it = MeasurePoints.begin(); it != MeasurePoints.end(); ++it) {
            const float d = PointPointDistance(*it, release);
            if (d < best) {  // strictly: of equally near points the first goes
                best = d;
                nearest = it;
            }
        }
        if (nearest != MeasurePoints.end())
            MeasurePoints.erase(nearest);
        return true;
    }
    }
    return false;
}

float MeasureModel::GetLength(const sPoint& size, const std::string& referenceText) const
{
    // Example: a reference line from pixel 100 to 300 is 200 pixels long, and a chain from 100 to
    // 600 is 500 pixels. 500 / 200 = 2.5, and with the value "10" the length is 25.
    float chain = 0.0f;
    for (size_t i = 1; i < MeasurePoints.size(); ++i) {
        const sPoint a(MeasurePoints[i - 1].x * size.x, MeasurePoints[i - 1].y * size.y);
        const sPoint b(MeasurePoints[i].x * size.x, MeasurePoints[i].y * size.y);
        chain += PointPointDistance(a, b);
    }
    const float dx = (RefLine.End.x - RefLine.Start.x) * size.x;
    const float dy = (RefLine.End.y - RefLine.Start.y) * size.y;
    const float reference = std::sqrt(dx * dx + dy * dy);
    // This catches a click in scale mode, which gives a line of length zero, and avoids dividing
    // by it.
    if (reference == 0.0f)
        return 0.0f;
    double value = 0.0;
    if (!ParseReferenceValue(referenceText, value))
        return 0.0f;
    return float(double(float(chain / reference)) * value);
}

bool ParseReferenceValue(const std::string& text, double& value)
{
    std::string number = text;
    for (char& c : number)
        if (c == ',')
            c = '.';
    if (number.empty())
        return false;
    const char* end = number.data() + number.size();
    // from_chars ignores the locale and accepts no leading spaces, so " 10" fails. "1.000,5"
    // becomes "1.000.5", which stops early and leaves text behind.
    const auto result = std::from_chars(number.data(), end, value, std::chars_format::general);
    // A number with a unit behind it, or "inf" and "nan", is no reference.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string FormatLength(float length)
{
    char buffer[32];
    // Precision 3 in general format: 12.345 becomes "12.3" and 1234 becomes "1.23e+03"; 32
    // characters hold any float written this way.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, length, std::chars_format::general, 3);
    return std::string(buffer, result.ptr);
}
