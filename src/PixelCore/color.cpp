/*
 * Formats colours as text and compares them channel by channel. The channels are widened to int,
 * so they print as numbers and subtract without wrapping.
 */
#include "color.h"

#include <cstdlib>

std::ostream& operator<<(std::ostream& os, const sColor& c)
{
    return os << int(c.r) << '.' << int(c.g) << '.' << int(c.b);
}

bool colorsInRange(const sColor& a, const sColor& b, int tolerance)
{
    if (std::abs(int(a.r) - int(b.r)) > tolerance) return false;
    if (std::abs(int(a.g) - int(b.g)) > tolerance) return false;
    if (std::abs(int(a.b) - int(b.b)) > tolerance) return false;
    return true;
}
