// The strongly implicit procedures and P.CGS on the hand-checked 3 x 2 x 1 fixture of
// stkPoisson.h (Ap 8, Aw 1, Ae 2, As 0.5, An 1.5, Rp 1..6 X fastest from CV (2, 2)).
//
// The expected factors were worked by hand in exact fractions, CV by CV in the order of each
// factorisation, and the decimals below are those fractions rounded to double. The first ones:
//   SLVee(2,2) = 2/8 = 1/4, SLVnn(2,2) = 1.5/8 = 3/16, SLVbb(2,2) = 1/8;
//   at (3,2) the pivot is 8 - 1·1/4 = 31/4: SLVee = 8/31, SLVnn = 6/31, SLVbb = (2 + 1/8)/(31/4)
//   = 17/62; at (2,3) the pivot is 8 - 0.5·3/16 = 253/32: SLVee = 64/253, SLVbb = 130/253;
//   cgsD: 1/8, 1/(8 - 1/8) = 8/63, 1/(8 - 8/63) = 63/496, then 1/(8 - 0.25/8) = 32/255.
// With alfa 0 P.SIPSOL has no cancellation terms: its LPR is SIP_PHO's 1/pivot, UE = -SLVee,
// UN = -SLVnn, LW = -Aw, LS = -As.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "les/stkCGS.h"
#include "les/stkSIP.h"
#include "les/tests/stkPoisson.h"

namespace {

using lestest::i32;
using lestest::System;
using Six = std::array<double, 6>;

// The six CVs of the fixture, X fastest.
constexpr std::array<std::array<i32, 2>, 6> kCV{{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}};

void expectValues(const cf::Array3<double>& a, const Six& want, const char* what) {
  for (std::size_t i = 0; i < kCV.size(); ++i) {
    const double got = a(kCV[i][0], kCV[i][1], 1);
    EXPECT_NEAR(got, want[i], 1e-14 * std::abs(want[i])) << what << " at CV " << i + 1;
  }
}

const Six kSLVee{0.25,
                 0.25806451612903225,
                 0.25833333333333336,
                 0.25296442687747034,
                 0.2614289761837303,
                 0.26172200435175097};
const Six kSLVnn{0.1875,
                 0.1935483870967742,
                 0.19375,
                 0.18972332015810275,
                 0.19607173213779772,
                 0.19629150326381326};
const Six kSLVbb{0.125,
                 0.27419354838709675,
                 0.42291666666666666,
                 0.5138339920948617,
                 0.7386585223579607,
                 0.9094992569752074};

Six negated(const Six& a) {
  Six r;
  std::ranges::transform(a, r.begin(), [](double v) { return -v; });
  return r;
}

TEST(StkSIPPHO, FirstPassFactorsOfTheFixture) {
  System S;
  lestest::fixture3x2(S);
  hc::StkSIPPHO s;
  ASSERT_EQ(hc::stkSIPPHOAlloc(s, S.L), "");
  EXPECT_TRUE(s.SLVhh.empty());  // NZ = 1: no Z arrays
  hc::stkSIPPHOSolve(s, S.L, lestest::current(-1, 0, 1));
  expectValues(s.SLVee, kSLVee, "SLVee");
  expectValues(s.SLVnn, kSLVnn, "SLVnn");
  expectValues(s.SLVbb, kSLVbb, "SLVbb");
}

struct SipsolFactors {
  double alfa;
  Six LW, LS, LPR, UE, UN;
};

TEST(StkSIPSOL, FactorsOfTheFixtureWithAndWithoutCancellation) {
  const Six lpr0{0.125,
                 0.12903225806451613,
                 0.12916666666666668,
                 0.12648221343873517,
                 0.13071448809186514,
                 0.13086100217587548};
  const std::vector<SipsolFactors> table{
      {0.0, Six{-1, -1, -1, -1, -1, -1}, Six{-0.5, -0.5, -0.5, -0.5, -0.5, -0.5}, lpr0,
       negated(kSLVee), negated(kSLVnn)},
      // The single-precision 0.9 widened: 0.8999999761581421.
      {hc::kSIPSOLAlfa,
       Six{-1.0, -1.2030075123273833, -1.2406303399573886, -1.0, -1.2022716224861543,
           -1.2410101465051377},
       Six{-0.5, -0.5, -0.5, -0.6451612853606956, -0.6474864415831235, -0.6468995246245374},
       Six{0.125, 0.12654614660481991, 0.1261569162892, 0.12462311564050285, 0.12676186994597188,
           0.12645377076152148},
       Six{-0.25, -0.25309229320963983, -0.2523138325784, -0.2673366829330357, -0.27221939701869785,
           -0.2714835403348907},
       Six{-0.1875, -0.2155090383240907, -0.21959255608844605, -0.18693467346075426,
           -0.21578313402230842, -0.22015729795964364}},
  };
  for (const SipsolFactors& f : table) {
    SCOPED_TRACE("alfa " + std::to_string(f.alfa));
    System S;
    lestest::fixture3x2(S);
    hc::StkSIPSOL s;
    ASSERT_EQ(hc::stkSIPSOLAlloc(s, S.L), "");
    EXPECT_TRUE(s.iluUH.empty() && s.iluLL.empty());
    hc::stkSIPSOLSolve(s, S.L, lestest::current(-1, 0, 1), f.alfa);
    expectValues(s.iluLW, f.LW, "iluLW");
    expectValues(s.iluLS, f.LS, "iluLS");
    expectValues(s.iluLPR, f.LPR, "iluLPR");
    expectValues(s.iluUE, f.UE, "iluUE");
    expectValues(s.iluUN, f.UN, "iluUN");
  }
}

// Residual sum and maximum of the current correction of S.
std::array<double, 2> residualOf(const System& S) {
  double sum = 0, max = 0;
  hc::stkCalcResidual(S.L, sum, max);
  return {max, sum};
}

double largest(const System& S) {
  double m = 0;
  lestest::forRange(
      S.L, [&](i32 ix, i32 iy, i32 iz) { m = std::max(m, std::abs(S.L.FCOR(ix, iy, iz))); });
  return m;
}

// Iteration k's stop test sees the residual before k's update and the correction after it.
TEST(StkSIPSOL, StopTestSeesTheResidualBeforeTheUpdate) {
  System one, two;
  lestest::fixture3x2(one);
  lestest::fixture3x2(two);
  hc::StkSIPSOL s1, s2;
  ASSERT_EQ(hc::stkSIPSOLAlloc(s1, one.L), "");
  ASSERT_EQ(hc::stkSIPSOLAlloc(s2, two.L), "");
  lestest::StopLog log1, log2;
  hc::stkSIPSOLSolve(s1, one.L, lestest::recording(-1, log1), hc::kSIPSOLAlfa);
  hc::stkSIPSOLSolve(s2, two.L, lestest::recording(-2, log2), hc::kSIPSOLAlfa);
  ASSERT_EQ(log1.size(), 1u);
  ASSERT_EQ(log2.size(), 2u);
  // Start correction 0: the residual is Rp = 1..6.
  EXPECT_EQ(log1[0][0], 6.0);
  EXPECT_EQ(log1[0][1], 21.0);
  EXPECT_EQ(log1[0][2], largest(one));
  const auto [max1, sum1] = residualOf(one);
  EXPECT_NEAR(log2[1][0], max1, 1e-13);
  EXPECT_NEAR(log2[1][1], sum1, 1e-13);
  EXPECT_EQ(log2[1][2], largest(two));
  EXPECT_LT(log2[1][1], 0.1 * log2[0][1]);
}

TEST(StkCGS, PivotsAndFirstDirectionOfTheFixture) {
  System S;
  lestest::fixture3x2(S);
  hc::StkCGS c;
  ASSERT_EQ(hc::stkCGSAlloc(c, S.L), "");
  lestest::StopLog log;
  hc::stkCGSSolve(c, S.L, lestest::recording(-1, log));
  expectValues(c.cgsD,
               {0.125, 0.12698412698412698, 0.12701612903225806, 0.12549019607843137,
                0.12750607171770084, 0.1275389839812267},
               "cgsD");

  // The first direction is the preconditioned residual z = M⁻¹·Rp. Undo the two sweeps on it:
  // backward t = z/D - Ae·z(E) - An·z(N), forward u = t·D, r = t - Aw·u(W) - As·u(S) must give
  // back Rp.
  const auto& D = c.cgsD;
  const auto& z = c.cgsPK;
  cf::Array3<double> u({1, 1, 1}, {5, 4, 1});
  for (const auto& [ix, iy] : kCV) {
    double t = z(ix, iy, 1) / D(ix, iy, 1);
    if (ix < 4) t -= 2 * z(ix + 1, iy, 1);
    if (iy < 3) t -= 1.5 * z(ix, iy + 1, 1);
    u(ix, iy, 1) = t * D(ix, iy, 1);
    double r = t;
    if (ix > 2) r -= u(ix - 1, iy, 1);
    if (iy > 2) r -= 0.5 * u(ix, iy - 1, 1);
    EXPECT_NEAR(r, S.set.Rp(ix, iy, 1), 1e-13) << "CV " << ix << "," << iy;
  }
  // The stop test sees the residual after the update: the recurrence equals the true one.
  ASSERT_EQ(log.size(), 1u);
  const auto [max1, sum1] = residualOf(S);
  EXPECT_NEAR(log[0][0], max1, 1e-13);
  EXPECT_NEAR(log[0][1], sum1, 1e-13);
  EXPECT_EQ(log[0][2], largest(S));
}

}  // namespace
