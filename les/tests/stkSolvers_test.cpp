// Every structured solver against the dense direct solution of the same Poisson problems:
// two- and three-dimensional, with fixed CVs, with and without a cyclic direction, and with the
// coefficients that point out of the solve range set to 1e30 (never read, so nothing changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "les/stkATDMA.h"
#include "les/stkCGS.h"
#include "les/stkKIVA.h"
#include "les/stkSIP.h"
#include "les/tests/stkPoisson.h"

namespace {

using lestest::A3;
using lestest::Problem;
using lestest::System;

enum class Kind { ATDMA, SIPPHO, SIPSOL0, SIPSOL9, CGS, KIVA0, KIVA1, KIVA3 };

std::string name(Kind k) {
  switch (k) {
    case Kind::ATDMA:
      return "ATDMA";
    case Kind::SIPPHO:
      return "SIP_PHO";
    case Kind::SIPSOL0:
      return "P.SIPSOL alfa 0";
    case Kind::SIPSOL9:
      return "P.SIPSOL alfa 0.9";
    case Kind::CGS:
      return "P.CGS";
    case Kind::KIVA0:
      return "KIVA NoJacobi 0";
    case Kind::KIVA1:
      return "KIVA NoJacobi 1";
    case Kind::KIVA3:
      return "KIVA NoJacobi 3";
  }
  return "?";
}

// Allocates the solver for the system, zeroes the correction and solves once.
void solve(Kind k, System& S, const hc::LesCurrent& cur) {
  std::ranges::fill(S.L.FCOR.span(), 0.0);
  switch (k) {
    case Kind::ATDMA: {
      hc::StkATDMA a;
      ASSERT_EQ(hc::stkATDMAAlloc(a, S.L), "");
      hc::stkATDMASolve(a, S.L, cur);
      hc::stkATDMAFree(a);
      break;
    }
    case Kind::SIPPHO: {
      hc::StkSIPPHO s;
      ASSERT_EQ(hc::stkSIPPHOAlloc(s, S.L), "");
      hc::stkSIPPHOSolve(s, S.L, cur);
      break;
    }
    case Kind::SIPSOL0:
    case Kind::SIPSOL9: {
      hc::StkSIPSOL s;
      ASSERT_EQ(hc::stkSIPSOLAlloc(s, S.L), "");
      hc::stkSIPSOLSolve(s, S.L, cur, k == Kind::SIPSOL0 ? 0.0 : hc::kSIPSOLAlfa);
      break;
    }
    case Kind::CGS: {
      hc::StkCGS c;
      ASSERT_EQ(hc::stkCGSAlloc(c, S.L), "");
      hc::stkCGSSolve(c, S.L, cur);
      break;
    }
    case Kind::KIVA0:
    case Kind::KIVA1:
    case Kind::KIVA3: {
      hc::StkKIVA v;
      ASSERT_EQ(hc::stkKIVAAlloc(v, S.L), "");
      hc::stkKIVASolve(v, S.L, cur, k == Kind::KIVA0 ? 0 : k == Kind::KIVA1 ? 1 : 3);
      break;
    }
  }
}

struct Case {
  std::string name;
  Problem P;
  std::vector<Kind> solvers;
};

const std::vector<Kind> kAll{Kind::ATDMA, Kind::SIPPHO, Kind::SIPSOL0, Kind::SIPSOL9,
                             Kind::CGS,   Kind::KIVA0,  Kind::KIVA1,   Kind::KIVA3};
// The strongly implicit procedures do not take cyclic directions.
const std::vector<Kind> kCyclic{Kind::ATDMA, Kind::CGS, Kind::KIVA0, Kind::KIVA1, Kind::KIVA3};

std::vector<Case> cases() {
  Problem p2 = lestest::problem({12, 9, 1});
  p2.fixed = {{{4, 5, 1}, 0.7}, {{9, 3, 1}, -0.4}};
  Problem p3 = lestest::problem({8, 7, 6});
  p3.fixed = {{{3, 4, 3}, 1.2}, {{6, 2, 5}, -0.5}};
  Problem p2c = p2;
  p2c.cyclic = {true, false, false};
  Problem p3c = p3;
  p3c.cyclic = {false, false, true};
  Problem p3y = p3;
  p3y.cyclic = {false, true, false};
  Problem p3u = p3;  // the faces of a velocity component along X
  p3u.Ppoint = 1;
  return {{"2-D", p2, kAll},
          {"3-D X faces", p3u, kAll},
          {"3-D", p3, kAll},
          {"2-D cyclic X", p2c, kCyclic},
          {"3-D cyclic Z", p3c, kCyclic},
          {"3-D cyclic Y", p3y, kCyclic}};
}

TEST(StkSolvers, ReachTheDirectSolution) {
  for (const Case& c : cases()) {
    lestest::BlockField oracle = lestest::denseSolve(c.P);
    System S;
    lestest::setup(S, c.P, lestest::serialSplit(c.P));
    for (Kind k : c.solvers) {
      SCOPED_TRACE(c.name + ", " + name(k));
      solve(k, S, lestest::current(2000, 1e-14, lestest::refRes(c.P)));
      EXPECT_LT(lestest::relError(S.L, oracle), 1e-8);
    }
  }
}

// Coefficients toward the boundary CVs at the ends of the range are outside the system, and so
// are the Z coefficients of a 2-D case: set to 1e30 they change no number of the result.
TEST(StkSolvers, NeverReadOutwardCoefficients) {
  for (Case c : cases()) {
    System S, T;
    lestest::setup(S, c.P, lestest::serialSplit(c.P));
    c.P.outward = 1e30;
    lestest::setup(T, c.P, lestest::serialSplit(c.P));
    // A direction of one CV takes no part: its coefficients are not read anywhere.
    if (c.P.N[2] == 1) {
      std::ranges::fill(T.set.Al.span(), 1e30);
      std::ranges::fill(T.set.Ah.span(), 1e30);
    }
    for (Kind k : c.solvers) {
      // With cancellation P.SIPSOL's factors take them in, as the procedure defines; with
      // alfa 0 they drop out.
      if (k == Kind::SIPSOL9) continue;
      SCOPED_TRACE(c.name + ", " + name(k));
      const hc::LesCurrent cur = lestest::current(-5, 0, 1);
      solve(k, S, cur);
      solve(k, T, cur);
      EXPECT_TRUE(std::ranges::equal(S.L.FCOR.span(), T.L.FCOR.span()));
    }
  }
}

}  // namespace
