// P.CGS and KIVA read the upper coefficients of a symmetric system through the lower ones of
// the next CV: the test that decides it, and P.CGS giving the same bits on either path.
#include "les/stkCGS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "les/stkStencil.h"
#include "les/tests/stkPoisson.h"

namespace {

using lestest::A3;
using lestest::i32;
using lestest::Problem;
using lestest::System;

// The face between CV at and the next CV along d carries no coupling: the lower coefficient of
// the next CV is +0 and the upper one of at is upper (+0 or -0: the same value, other bits).
void decouple(System& S, A3 at, int d, double upper) {
  A3 next = at;
  ++next[d];
  hc::StkCoefSet& s = S.set;
  const std::array<cf::Array3<double>*, 3> lo{&s.Aw, &s.As, &s.Al}, hi{&s.Ae, &s.An, &s.Ah};
  (*hi[d])(at[0], at[1], at[2]) = upper;
  (*lo[d])(next[0], next[1], next[2]) = 0.0;
}

bool symmetric(const System& S) {
  const hc::stk::Stencil st = hc::stk::stencil(S.L, false, true);
  hc::stk::SymmetryCheck check{st};
  hc::stk::forEachRow(st, [&](const hc::stk::Row& r) { check.row(r); });
  return check.symmetric();
}

bool symmetric(const Problem& P) {
  System S;
  lestest::setup(S, P, lestest::serialSplit(P));
  return symmetric(S);
}

// Only the in-range pairs count: the coefficients toward the boundary CVs at the ends of the
// range and the wrap of a cyclic direction are never compared.
TEST(StkSymmetryCheck, ComparesTheBitsOfEveryInRangePair) {
  Problem p2 = lestest::problem({9, 7, 1});
  Problem p3 = lestest::problem({6, 5, 6});
  p3.cyclic = {false, false, true};
  Problem outward = p3;
  outward.outward = 4;
  Problem skewed = p2;
  skewed.skew = 0.4;
  EXPECT_TRUE(symmetric(p2));
  EXPECT_TRUE(symmetric(p3));
  EXPECT_TRUE(symmetric(outward));
  EXPECT_FALSE(symmetric(skewed));
  for (int d : {0, 1, 2}) {
    SCOPED_TRACE("zero coupling along " + std::to_string(d));
    System plus, minus;
    lestest::setup(plus, p3, lestest::serialSplit(p3));
    lestest::setup(minus, p3, lestest::serialSplit(p3));
    decouple(plus, {3, 3, 4}, d, 0.0);
    decouple(minus, {3, 3, 4}, d, -0.0);
    EXPECT_TRUE(symmetric(plus));
    EXPECT_FALSE(symmetric(minus));
  }
}

// A symmetric system, and the same system whose one zero coupling has -0 as its upper
// coefficient, so that P.CGS reads the upper coefficients themselves: the correction over the
// held CVs and every argument of the stop test hold the same values after a fixed number of
// iterations and when converged.
TEST(StkCGS, SymmetricSystemGivesTheBitsOfTheUpperCoefficients) {
  Problem p2 = lestest::problem({12, 9, 1});
  p2.fixed = {{{4, 5, 1}, 0.7}, {{9, 3, 1}, -0.4}};
  Problem p3 = lestest::problem({8, 7, 6});
  p3.fixed = {{{3, 4, 3}, 1.2}};
  p3.cyclic = {false, false, true};
  Problem p2c = p2;
  p2c.cyclic = {true, false, false};
  Problem p3u = lestest::problem({8, 5, 6});
  p3u.Ppoint = 1;
  p3u.cyclic = {false, true, false};
  p3u.outward = 3;
  struct Case {
    const char* name;
    Problem P;
    A3 at;
    int d;
  };
  const Case cases[] = {{"2-D, fixed CVs, along Y", p2, {6, 4, 1}, 1},
                        {"3-D cyclic Z, along Z", p3, {4, 3, 2}, 2},
                        {"2-D cyclic X, along X", p2c, {5, 6, 1}, 0},
                        {"X faces, cyclic Y, along X", p3u, {4, 2, 3}, 0}};
  for (const Case& c : cases)
    for (i32 MaxIter : {-1, -4, 500}) {
      SCOPED_TRACE(std::string(c.name) + ", MaxIter " + std::to_string(MaxIter));
      System S, T;
      lestest::setup(S, c.P, lestest::serialSplit(c.P));
      lestest::setup(T, c.P, lestest::serialSplit(c.P));
      decouple(S, c.at, c.d, 0.0);
      decouple(T, c.at, c.d, -0.0);
      ASSERT_TRUE(symmetric(S));
      ASSERT_FALSE(symmetric(T));
      std::array<lestest::StopLog, 2> log;
      std::array<System*, 2> sys{&S, &T};
      for (int k = 0; k < 2; ++k) {
        hc::StkCGS cgs;
        ASSERT_EQ(hc::stkCGSAlloc(cgs, sys[k]->L), "");
        const hc::LesCurrent cur = MaxIter < 0
                                       ? lestest::recording(MaxIter, log[k])
                                       : lestest::current(MaxIter, 1e-10, lestest::refRes(c.P));
        hc::stkCGSSolve(cgs, sys[k]->L, cur);
      }
      EXPECT_EQ(log[0], log[1]);
      if (MaxIter < 0) {
        EXPECT_EQ(log[0].size(), static_cast<std::size_t>(-MaxIter));
      }
      EXPECT_TRUE(std::ranges::equal(S.L.FCOR.span(), T.L.FCOR.span()));
      EXPECT_TRUE(std::ranges::any_of(S.L.FCOR.span(), [](double v) { return v != 0; }));
    }
}

}  // namespace
