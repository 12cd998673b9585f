/*
 * Fits and evaluates polynomials from float inputs with double-precision arithmetic inside.
 * polyfit builds a design matrix of powers of x and solves it by column-pivoted Householder QR. It
 * returns the coefficients highest power first, which is the order polyval's Horner loop expects.
 */
#include "polyfit.h"

#include <stdexcept>

#include <Eigen/Dense>

namespace polyfit {

std::vector<float> polyfit(const std::vector<float>& x, const std::vector<float>& y, int degree)
{
    if (x.size() != y.size())
        throw std::runtime_error("Non-Equal size in polyfit!");
    if (degree < 0)
        throw std::runtime_error("polyfit: the degree must not be negative!");
    const Eigen::Index rows = static_cast<Eigen::Index>(x.size());
    const Eigen::Index cols = degree + 1;
    // With no points the fit returns degree + 1 zeros instead of solving an empty system.
    if (rows == 0)
        return std::vector<float>(static_cast<size_t>(cols), 0.0f);  // nothing to fit
    Eigen::MatrixXd design(rows, cols);
    Eigen::VectorXd values(rows);
    for (Eigen::Index r = 0; r < rows; ++r) {
        const double xr = static_cast<double>(x[size_t(r)]);
        double power = 1.0;
        // Columns fill from the right, so column cols - 1 holds x^0 and column 0 holds x^degree;
        // e.g. degree 2 at x = 3 gives the row 9, 3, 1.
        for (Eigen::Index c = cols - 1; c >= 0; --c) {
            design(r, c) = power;
            power *= xr;
        }
        values(r) = static_cast<double>(y[size_t(r)]);
    }
    // For more points than coefficients, solve gives the least-squares solution of the
    // overdetermined system.
    const Eigen::VectorXd solution = design.colPivHouseholderQr().solve(values);
    std::vector<float> coefficients(static_cast<size_t>(cols));
    for (Eigen::Index c = 0; c < cols; ++c)
        coefficients[size_t(c)] = static_cast<float>(solution(c));
    return coefficients;
}

std::vector<float> polyval(const std::vector<float>& coefficients, const std::vector<float>& x)
{
    if (coefficients.empty())
        throw std::runtime_error("polyval: no coefficients!");
    std::vector<float> out;
    out.reserve(x.size());
    for (float xi : x) {
        double v = 0.0;
        for (float c : coefficients)
            v = v * static_cast<double>(xi) + static_cast<double>(c);
        out.push_back(static_cast<float>(v));
    }
    return out;
}

}  // namespace polyfit
