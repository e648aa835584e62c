// Robust local regression: the edge cases of its windows and weights, linear data reproduced,
// and a scatter with an outlier against an independent transcription of the published
// algorithm (lowess_reference.py, beside this file, printed the values below).
#include "vididev/lsLowess.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Smoothed {
  std::vector<double> ys, rw, res;
};

Smoothed Smooth(const std::vector<double>& x, const std::vector<double>& y, double f,
                int nsteps = 2, double delta = 0) {
  Smoothed s{std::vector<double>(x.size(), -99), std::vector<double>(x.size(), -99),
             std::vector<double>(x.size(), -99)};
  ls::lsLowess(x, y, f, nsteps, delta, s.ys, s.rw, s.res);
  return s;
}

TEST(LsLowess, SmallAndDegenerateScatters) {
  EXPECT_EQ(Smooth({2}, {7}, 0.5).ys[0], 7);  // n 1: y(1)
  // n 2 (f below 2/n still fits 2 points): the line through both.
  const Smoothed two = Smooth({0, 1}, {1, 3}, 0.1);
  EXPECT_NEAR(two.ys[0], 1, 1e-12);
  EXPECT_NEAR(two.ys[1], 3, 1e-12);
  // Equal abscissas share the value of the first of them.
  const Smoothed ties = Smooth({0, 1, 1, 1, 2, 3}, {0, 1, 5, -2, 2, 3}, 0.5);
  EXPECT_EQ(ties.ys[2], ties.ys[1]);
  EXPECT_EQ(ties.ys[3], ties.ys[1]);
  // A window at one abscissa (h 0): weight 1 for its points, no slope term: their mean.
  const Smoothed flat = Smooth({1, 1, 1}, {3, 4, 8}, 1, 0);
  EXPECT_NEAR(flat.ys[0], 5, 1e-12);
  // nsteps below 0 changes nothing.
  EXPECT_EQ(Smooth({0, 1, 2}, {1, 2, 3}, 1, -1).ys[1], -99);
}

TEST(LsLowess, LinearDataIsReproduced) {
  std::vector<double> x, y;
  for (int k = 0; k < 30; ++k) {
    x.push_back(0.1 * k * k);
    y.push_back(2.5 - 0.75 * x.back());
  }
  for (const double f : {0.1, 0.3, 1.0, 3.0}) {
    const Smoothed s = Smooth(x, y, f);
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(s.ys[k], y[k], 1e-12) << f << " " << k;
  }
  // Points within delta of a fitted one are interpolated between fits: exact too.
  const Smoothed skipped = Smooth(x, y, 0.3, 2, 5.0);
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(skipped.ys[k], y[k], 1e-12) << k;
  // Every residual 0: the robustness weights all 1.
  for (const double w : Smooth(x, y, 0.3, 1).rw) EXPECT_EQ(w, 1);
}

TEST(LsLowess, AgreesWithTheReferenceTranscription) {
  const std::vector<double> x = {0.0, 0.3, 0.7, 1.1, 1.6, 2.0, 2.2, 2.9, 3.3, 3.8,
                                 4.0, 4.6, 5.1, 5.5, 6.0, 6.4, 7.1, 7.5, 8.2, 9.0};
  const std::vector<double> y = {1.2, 0.8, 1.9, 2.6, 2.2, 3.9, 3.1, 4.4, 9.5, 5.0,
                                 5.7, 5.2, 6.9, 6.1, 7.4, 7.0, 8.3, 7.9, 9.6, 9.1};
  const double want[] = {
      0.9291480187843071, 1.3047953225797615, 1.7749090166367487, 2.224569022480012,
      2.8140344756800046, 3.209059830557543,  3.4680377851487774, 4.294825031651397,
      4.723656531815846,  5.161484944339277,  5.312323793332483,  5.817093066022546,
      6.161658427260026,  6.574103350055197,  6.980368749072724,  7.376746694570182,
      7.9690253261613115, 8.439774601416744,  8.875855038387181,  9.382777505622078};
  const Smoothed s = Smooth(x, y, 0.3);
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(s.ys[k], want[k], 1e-12) << k;
  EXPECT_LT(s.rw[8], 0.5);  // the outlier at 3.3 counts for little
}

}  // namespace
