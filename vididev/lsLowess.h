// Robust locally weighted linear regression of a scatter y(x) given in ascending order of x:
// at every abscissa a straight line fitted by weighted least squares to the nearest points
// with tricube weights by distance, repeated with bisquare robustness weights from the
// residuals of the fit before. Arrays are 0-based here; the text numbers points from 1.
#pragma once

#include <span>

namespace ls {

// Smooths y into ys: f the fraction of the points in each local fit, nsteps the robustness
// iterations (below 0: nothing is changed), delta the distance within which points are not
// fitted but interpolated. rw receives the robustness weights, res the residuals. x, y, ys,
// rw and res have n entries; x is ascending.
void lsLowess(std::span<const double> x, std::span<const double> y, double f, int nsteps,
              double delta, std::span<double> ys, std::span<double> rw, std::span<double> res);

// One local fit at xs over the points nleft..nright (1-based) and the points right of them
// that lie within the bandwidth; w is the work list (n). False when every weight is 0.
bool lsLowessFit(std::span<const double> x, std::span<const double> y, double xs, double& ys,
                 int nleft, int nright, std::span<double> w, bool userw,
                 std::span<const double> rw);

// Sorts a ascending.
void lsSortReal8(std::span<double> a);

}  // namespace ls
