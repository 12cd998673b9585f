/*
 * Turns CompareParameters into text: a labelled dump of eight lines for diagnostics, and the
 * one-line parameter string, whose floats go through fixed6 so that they print alike under every
 * locale.
 */
#include "CompareParameters.h"

#include <charconv>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const CompareParameters& p)
{
    os << "Numparts:     " << p.NumPartsX << " " << p.NumPartsY << "\n";
    os << "PartStep:     " << p.PartStepX << " " << p.PartStepY << "\n";
    os << "Trans:        " << p.TransX << " " << p.TransY << "\n";
    os << "TransStep:    " << p.TransStep << "\n";
    os << "ScaleY(Step): " << p.ScaleY << " (" << p.ScaleStep << ")\n";
    os << "Rotation:     " << p.Rotation << "\n";
    os << "Margins:      " << p.MarginLeftRight << " " << p.MarginTopBottom << "\n";
    // The cast makes the enum print as its number, 0 or 1.
    os << "scaleOrigin:  " << static_cast<int>(p.scaleOrigin) << "\n";
    return os;
}

namespace {

// "%f" without the locale: six decimals and always a point.
std::string fixed6(float v)
{
    char buf[64];
    // Even the largest float in fixed notation with six decimals takes under 50 characters, so 64
    // suffice; 0.05f gives "0.050000".
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string ParameterString(const CompareParameters& p)
{
    // Ints go through std::to_string. Scale reports ScaleY, not ScaleX.
    return "npx: " + std::to_string(p.NumPartsX) + ", npy: " + std::to_string(p.NumPartsY) +
           ", psx: " + std::to_string(p.PartStepX) + ", psy: " + std::to_string(p.PartStepY) +
           ", TransX: " + std::to_string(p.TransX) + ", TransY: " + std::to_string(p.TransY) +
           ", Scale: " + fixed6(p.ScaleY) + ", Rotation: " + fixed6(p.Rotation);
}
