// The SPKT solvers in a serial run on the structured grid: each method against the dense direct
// solve, the listing block and the preconditioning setting, the work array shared by several
// methods, the reported failures (a Krylov status -4, a failed factorisation), the limit of a
// MaxIter of 0 and the count of solver calls in LESIter.
#include "les/acSPARSKIT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "les/tests/csrTest.h"

namespace {

using csrtest::CsrRun;
using csrtest::i32;
using Lines = std::vector<std::string>;

struct Spkt : CsrRun {
  hc::AcSPARSKIT k;
  float SpeedRES = 1e-12f;
  void init(std::string_view method) {
    hc::acSPARSKITInit(k, csr, d(), hc::acCSRStkSizes(S.L), method, SpeedRES);
  }
  void solve(std::string_view method) { hc::acSPARSKITSolve(k, csr, d(), sys(), cur, method); }
};

lestest::Problem poisson(bool fixedAndCyclic) {
  lestest::Problem P = lestest::problem({9, 8, 7});
  if (fixedAndCyclic) {
    P.fixed = {{{3, 4, 3}, 1.2}, {{6, 2, 5}, -0.5}};
    P.cyclic = {false, true, false};
  }
  return P;
}

// Sets up the problem with a tight absolute tolerance and solves it with the method.
void run(Spkt& r, const lestest::Problem& P, std::string_view method, i32 MaxIter = 500) {
  r.drv.real("SPKT.TOL", 1e-14f);
  csrtest::setup(r, P);
  r.variable("T", MaxIter, 0, 1);
  r.init(method);
  r.solve(method);
}

TEST(AcSPARSKIT, EveryMethodReachesTheDirectSolve) {
  // CG on the symmetric problem, the others with fixed CVs and a periodic direction.
  const struct {
    const char* method;
    bool fixedAndCyclic;
  } cases[] = {{"GMRES", true}, {"BCGSTAB", true}, {"FGMRES", true}, {"FOM", true}, {"CG", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const lestest::Problem P = poisson(c.fixedAndCyclic);
    Spkt r;
    run(r, P, c.method);
    EXPECT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktConverged);
    EXPECT_LT(lestest::relError(r.S.L, lestest::denseSolve(P)), 1e-8);
    EXPECT_EQ(r.phi.LESIter > 2, true);
    EXPECT_TRUE(r.drv.errors.empty());
  }
}

// Left-preconditioned CG calls the solver once for the start, once for the first
// preconditioner solve, twice per iteration and once for the end: with k iterations (k + 1
// products) 2k + 3 calls.
TEST(AcSPARSKIT, LESIterCountsTheSolverCalls) {
  Spkt r;
  run(r, poisson(false), "CG");
  ASSERT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktConverged);
  const i32 k = r.k.mIPAR(hc::kIpCount) - 1;
  EXPECT_GT(k, 1);
  EXPECT_EQ(r.phi.LESIter, 2 * k + 3);
  EXPECT_EQ(r.phi.BegRes, -1.0);  // not touched
  EXPECT_EQ(r.phi.EndRes, -1.0);
}

// Hand-checked: the 16-character title centred in (40 - 16 + 2) / 2 = 13 dashes on each side,
// items dotted to 40 characters; mIWK = (2·24 + 2)(9 + 1) = 20·24 + 20 for 4 x 3 x 2 rows.
TEST(AcSPARSKIT, ListingBlockAndPreconditioning) {
  const std::string header =
      "  " + std::string(13, '-') + "(Солвер SparsKit2)" + std::string(13, '-');
  const auto item = csrtest::listingItem;
  const struct {
    std::optional<i32> key;
    i32 mode;
    const char* text;
  } cases[] = {{std::nullopt, 1, "left only"},
               {2, 2, "right only"},
               {0, 0, "no"},
               {1, 1, "left only"},
               {3, 1, "left only"},
               {-1, 1, "left only"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.value_or(99));
    Spkt r;
    if (c.key) r.drv.integer("SPKT.PRECOND", *c.key);
    r.SpeedRES = 0.5f;
    csrtest::setup(r, lestest::problem({6, 5, 4}));
    r.init("BCGSTAB");
    EXPECT_EQ(r.k.mIPAR(hc::kIpPrecond), c.mode);
    EXPECT_EQ(r.csr.ilu.mIWK, 20 * 24 + 20);
    EXPECT_EQ(r.k.mNWork, 20 * 24 + 20);  // above 8n
    EXPECT_EQ(r.k.mIPAR(hc::kIpWorkLen), r.k.mNWork);
    EXPECT_EQ(r.k.mIPAR(hc::kIpKrylov), 15);
    EXPECT_EQ(r.k.mIPAR(hc::kIpStopKind), 1);
    EXPECT_EQ(r.k.mFPAR(hc::kFpRtol), 0.5);
    EXPECT_EQ(r.k.mFPAR(hc::kFpAtol), 1e-8);
    EXPECT_EQ(r.drv.listing(),
              (Lines{"", header, item(1, "SPKT.LFIL", "9"), item(2, "SPKT.TOL", "1.00000000E-08  "),
                     item(3, "Status of the preconditioning", c.text)}));
  }
}

TEST(AcSPARSKIT, NoPreconditioningStillFactorises) {
  Spkt r;
  r.drv.integer("SPKT.PRECOND", 0);
  const lestest::Problem P = poisson(true);
  run(r, P, "GMRES");
  EXPECT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktConverged);
  EXPECT_LT(lestest::relError(r.S.L, lestest::denseSolve(P)), 1e-8);
  EXPECT_EQ(r.drv.prof, (Lines{"start TSparsKit::FillCSR. 3", "stop TSparsKit::FillCSR.",
                               "start TSparsKit::ilut. 3", "stop TSparsKit::ilut.",
                               "start TSparsKit::RUN. 3", "stop TSparsKit::RUN."}));
}

// FGMRES needs 32n + 167; CG set up after it must not shrink the work array.
TEST(AcSPARSKIT, LaterSetUpNeverShrinksTheWork) {
  Spkt r;
  r.drv.real("SPKT.TOL", 1e-14f);
  r.drv.integer("SPKT.LFIL", 0);  // mIWK 2n + 2, below every method's need
  const lestest::Problem P = poisson(true);
  csrtest::setup(r, P);
  r.variable("T", 500, 0, 1);
  r.init("FGMRES");
  const i32 n = 7 * 6 * 5;
  EXPECT_EQ(r.k.mNWork, 32 * n + 167);
  r.init("CG");
  EXPECT_EQ(r.k.mNWork, 32 * n + 167);
  EXPECT_EQ(r.k.mIPAR(hc::kIpWorkLen), 32 * n + 167);
  EXPECT_EQ(r.csr.mWORK.v.size(), static_cast<std::size_t>(32 * n + 167));
  r.solve("FGMRES");
  EXPECT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktConverged);
  EXPECT_LT(lestest::relError(r.S.L, lestest::denseSolve(P)), 1e-8);
  EXPECT_EQ(hc::spktMethodWork(hc::SpktMethod::GMRES, n), 17 * n + 171);
  EXPECT_EQ(hc::spktMethodWork(hc::SpktMethod::FOM, n), 17 * n + 171);
  EXPECT_EQ(hc::spktMethodWork(hc::SpktMethod::BCGSTAB, n), 8 * n);
}

// SpeedRES 1 is a relative tolerance out of range: status -4, no correction, and the run stops
// with Solver 480 (the test catalogue's text "C480").
TEST(AcSPARSKIT, StatusMinusFourStopsTheRun) {
  Spkt r;
  r.SpeedRES = 1.0f;
  csrtest::setup(r, poisson(true));
  r.variable("PF", 50, 0, 1);
  r.init("GMRES");
  EXPECT_THROW(r.solve("GMRES"), ft::StopError);
  EXPECT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktBadTolerance);
  ASSERT_EQ(r.drv.errors.size(), 1u);
  EXPECT_EQ(r.drv.errors[0], (hypretest::Parts{"C480", "SPKT.GMRES", "Status = -4"}));
  EXPECT_TRUE(std::ranges::all_of(r.S.L.FCOR.span(), [](double v) { return v == 0; }));
}

// MaxIter 0 gives a limit of one product: GMRES ends after its first Arnoldi step with -1.
TEST(AcSPARSKIT, MaxIterZeroIsALimitOfOne) {
  Spkt r;
  run(r, poisson(true), "GMRES", 0);
  EXPECT_EQ(r.k.mIPAR(hc::kIpLimit), 1);
  EXPECT_EQ(r.k.mIPAR(hc::kIpReq), hc::kSpktLimit);
  EXPECT_EQ(r.k.mIPAR(hc::kIpCount), 2);
  EXPECT_TRUE(r.drv.errors.empty());
}

TEST(AcSPARSKIT, FailedFactorisationStopsTheRun) {
  Spkt r;
  lestest::Problem P = lestest::problem({5, 5, 1});
  csrtest::setup(r, P);
  csrtest::isolate(r.S.set, 3, 3, 1);
  r.variable("T", 50, 0, 1);
  r.init("BCGSTAB");
  EXPECT_THROW(r.solve("BCGSTAB"), ft::StopError);
  ASSERT_EQ(r.drv.errors.size(), 1u);
  EXPECT_EQ(r.drv.errors[0], (hypretest::Parts{"ERROR of SparsKit2:iLUT, RetCode = -5", " ", " "}));
}

TEST(AcSPARSKIT, MethodNames) {
  EXPECT_EQ(hc::spktMethod("GMRES   "), hc::SpktMethod::GMRES);
  EXPECT_EQ(hc::spktMethod("CG"), hc::SpktMethod::CG);
  EXPECT_EQ(hc::spktMethod("gmres"), std::nullopt);
  EXPECT_EQ(hc::spktMethod("QMR"), std::nullopt);
  Spkt r;
  csrtest::setup(r, lestest::problem({4, 4, 1}));
  EXPECT_THROW(r.init("QMR"), ft::StopError);
}

}  // namespace
