#include "vididev/lsLowess.h"

#include <algorithm>
#include <cmath>

namespace ls {

namespace {

// Weights this close to the fit's abscissa (or to 0 residual) are 1, beyond this fraction of
// the bandwidth (or of the residual scale) 0.
constexpr double kNear = 1.0e-6, kFar = 0.999999;
// The slope term is used when the weighted spread of x exceeds this fraction of its range.
constexpr double kSpread = 1.0e-7;

}  // namespace

void lsSortReal8(std::span<double> a) {
  std::sort(a.begin(), a.end());
}

bool lsLowessFit(std::span<const double> x, std::span<const double> y, double xs, double& ys,
                 int nleft, int nright, std::span<double> w, bool userw,
                 std::span<const double> rw) {
  const int n = static_cast<int>(x.size());
  // 0-based here: points lo .. of the 1-based window nleft .. nright.
  const double* X = x.data();
  const double* Y = y.data();
  const double* RW = rw.data();
  double* W = w.data();
  const int lo = nleft - 1;
  const double range = X[n - 1] - X[0];
  const double h = std::max(xs - X[lo], X[nright - 1] - xs);
  const double h9 = kFar * h, h1 = kNear * h, invh = h > 0 ? 1 / h : 0;
  // The weights and their sums with x, y and x y in one pass: the fit below is the weighted
  // line, ys = (Sy + b (Sxy - a Sy)) / A with a the weighted mean of x.
  double A = 0, Sx = 0, Sy = 0, Sxy = 0;
  int end = lo;  // past the last point examined that did not end the loop
  // Not bounded by nright: points right of the window within h9 are taken too.
  for (int j = lo; j < n; ++j) {
    const double r = std::fabs(X[j] - xs);
    double wj = 0;
    if (r <= h9) {
      if (r <= h1) {
        wj = 1;
      } else {
        const double q = r * invh;
        const double t = 1 - q * q * q;
        wj = t * t * t;
      }
      if (userw) wj *= RW[j];
      A += wj;
      Sx += wj * X[j];
      Sy += wj * Y[j];
      Sxy += wj * X[j] * Y[j];
    } else if (X[j] > xs) {
      break;
    }
    W[j] = wj;
    end = j + 1;
  }
  if (A <= 0) return false;
  if (h > 0) {
    const double a = Sx / A;
    double c = 0;
    for (int j = lo; j < end; ++j) c += W[j] * (X[j] - a) * (X[j] - a);
    c /= A;
    if (std::sqrt(c) > kSpread * range) {
      const double b = (xs - a) / c;
      ys = (Sy + b * (Sxy - a * Sy)) / A;
      return true;
    }
  }
  ys = Sy / A;
  return true;
}

void lsLowess(std::span<const double> x, std::span<const double> y, double f, int nsteps,
              double delta, std::span<double> ys, std::span<double> rw, std::span<double> res) {
  const int n = static_cast<int>(x.size());
  if (n < 2) {
    if (n == 1) ys[0] = y[0];
    return;
  }
  const auto X = [&](int j) { return x[static_cast<std::size_t>(j - 1)]; };
  const auto YS = [&](int j) -> double& { return ys[static_cast<std::size_t>(j - 1)]; };
  int ns = static_cast<int>(n * f);
  ns = ns > n ? n : std::max(ns, 2);
  if (nsteps < 0) return;
  for (int iteration = 1; iteration <= nsteps + 1; ++iteration) {
    int nleft = 1, nright = ns, last = 0, i = 1;
    do {
      while (nright < n && X(i) - X(nleft) > X(nright + 1) - X(i)) ++nleft, ++nright;
      double fit = 0;
      if (!lsLowessFit(x, y, X(i), fit, nleft, nright, res, iteration > 1, rw))
        fit = y[static_cast<std::size_t>(i - 1)];
      YS(i) = fit;
      if (last < i - 1) {
        // The points skipped within delta: interpolated between the two fits.
        const double denom = X(i) - X(last);
        for (int j = last + 1; j <= i - 1; ++j) {
          const double alpha = (X(j) - X(last)) / denom;
          YS(j) = alpha * YS(i) + (1 - alpha) * YS(last);
        }
      }
      last = i;
      const double cut = X(last) + delta;
      for (i = last + 1; i <= n && X(i) <= cut; ++i)
        if (X(i) == X(last)) {
          YS(i) = YS(last);
          last = i;
        }
      i = std::max(last + 1, i - 1);
    } while (last < n);
    for (int k = 0; k < n; ++k)
      res[static_cast<std::size_t>(k)] =
          y[static_cast<std::size_t>(k)] - ys[static_cast<std::size_t>(k)];
    if (iteration > nsteps) break;
    // Residuals that are all round-off of an exact fit carry no robustness information: their
    // weights, drawn from the noise, would drop points at random. The fit stands.
    double resmax = 0, ymax = 0;
    for (int k = 0; k < n; ++k) {
      resmax = std::max(resmax, std::fabs(res[static_cast<std::size_t>(k)]));
      ymax = std::max(ymax, std::fabs(y[static_cast<std::size_t>(k)]));
    }
    if (resmax <= 1e-12 * ymax) {
      std::fill(rw.begin(), rw.end(), 1.0);
      break;
    }
    for (int k = 0; k < n; ++k)
      rw[static_cast<std::size_t>(k)] = std::fabs(res[static_cast<std::size_t>(k)]);
    lsSortReal8(rw);
    const int m1 = n / 2 + 1, m2 = n - m1 + 1;
    const double cmad =
        3 * (rw[static_cast<std::size_t>(m1 - 1)] + rw[static_cast<std::size_t>(m2 - 1)]);
    for (int k = 0; k < n; ++k) {
      const double r = std::fabs(res[static_cast<std::size_t>(k)]);
      double& wk = rw[static_cast<std::size_t>(k)];
      if (r <= kNear * cmad) {
        wk = 1;
      } else if (r <= kFar * cmad) {
        const double q = r / cmad;
        wk = (1 - q * q) * (1 - q * q);
      } else {
        wk = 0;
      }
    }
  }
}

}  // namespace ls
