/*
 * Prints the comparison settings as labelled lines, X before Y where a setting has two values, and
 * returns the stream so calls can chain.
 */
#include "CompareParameters.h"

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
    // The scale origin is printed as its integer value.
    os << "scaleOrigin:  " << static_cast<int>(p.scaleOrigin) << "\n";
    return os;
}
