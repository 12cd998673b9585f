#pragma once
// Least-squares polynomial fit and evaluation, in double precision, for the
// salamander's spine and body edges. Eigen stays inside polyfit.cpp.

#include <vector>

namespace polyfit {

// The degree + 1 coefficients of the least-squares polynomial through the
// points (x[i], y[i]), highest power first. Throws std::runtime_error
// "Non-Equal size in polyfit!" when x and y differ in length.
std::vector<float> polyfit(const std::vector<float>& x, const std::vector<float>& y, int degree);

// The polynomial at every x (Horner's scheme); throws std::runtime_error for
// an empty coefficient list.
std::vector<float> polyval(const std::vector<float>& coefficients, const std::vector<float>& x);

}  // namespace polyfit
