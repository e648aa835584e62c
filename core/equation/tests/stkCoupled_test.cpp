// The gas and structure temperatures tied across an interface patch and in porous CVs: a
// composite wall (fluid at rest beside a solid slab) solved by the explicit interface
// exchange, by the one coupled system and by the partial elimination of the pair, each against
// the series-resistance profile; the relaxation of the two temperatures of a porous box against
// its exponential; the coupled system's arrays and correction; the pair solve's stops.
#include "core/equation/stkCoupled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/equation/acSolvePHI.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkPair.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcouplebox.h"

namespace {

using namespace hc;
using couplebox::PairBox;
using i32 = std::int32_t;

// ---- composite wall ----------------------------------------------------------------------------

using couplebox::WallSpec;

MgStructSpec wallSpec() {
  return couplebox::wallGrid(WallSpec{});
}

void wall(PairBox& b) {
  couplebox::setWall(b, WallSpec{});
}

// The profile against the series resistances; equal fluxes on both sides, and one interface
// temperature seen from each side.
void expectWall(PairBox& b, const char* path) {
  const WallSpec w;
  const auto T = [&](i32 ix) { return couplebox::wallTemp(b, w, ix); };
  for (i32 ix = 2; ix <= 9; ++ix)
    EXPECT_NEAR(T(ix), couplebox::wallExact(w, ix), 1e-5) << path << " CV " << ix;
  const double dx = couplebox::kWallDx;
  const double qf = 1.0 * (T(5) - T(2)) / (3 * dx);
  const double qs = 4.0 * (T(9) - T(6)) / (3 * dx);
  EXPECT_NEAR(qf / qs, 1.0, 1e-5) << path;
  const double Tif = T(5) + qf * 0.5 * dx / 1.0;
  const double Tis = T(6) - qs * 0.5 * dx / 4.0;
  const double q = 1.0 / (3.5 * dx / 1.0 + 3.5 * dx / 4.0);
  EXPECT_NEAR(Tif, q * 3.5 * dx, 1e-5) << path;
  EXPECT_NEAR(Tif, Tis, 1e-5) << path;
}

TEST(CompositeWall, ExplicitInterfaceSolvedInTurn) {
  PairBox b(wallSpec());
  wall(b);
  b.c.fields.IsCoupledSolveTGS = false;
  for (int sweep = 0; sweep < 200; ++sweep) {
    acSolvePHI(b.c, 1);
    acSolvePHI(b.c, 2);
  }
  expectWall(b, "explicit");
}

TEST(CompositeWall, OneCoupledSystem) {
  PairBox b(wallSpec());
  wall(b);
  b.c.fields.IsCoupledSolveTGS = true;
  for (int sweep = 0; sweep < 2; ++sweep) stkSolveCoupled_TGS(b.c);
  expectWall(b, "coupled");
  // Both fields take the same value everywhere after the coupled correction.
  for (i32 ix = 2; ix <= 9; ++ix) EXPECT_EQ(b.phi(1, ix, 1), b.phi(2, ix, 1)) << ix;
  EXPECT_EQ(b.c.solve.iCurPHI, 1);
  EXPECT_TRUE(b.var(2).IsSolvedEarly);
  EXPECT_EQ(b.var(2).RefTot, b.var(1).RefTot);
}

// Each temperature starts in its own material only (the other CVs hold another value): the
// first coupled solve corrects each CV from the temperature of its own equation and gives the
// profile at once.
TEST(CompositeWall, OneCoupledSolveFromSeparateStarts) {
  PairBox b(wallSpec());
  wall(b);
  const WallSpec w;
  for (i32 ix = b.c.les.IDF[0]; ix <= b.c.les.IDL[0]; ++ix) b.phi(w.fluid(ix) ? 2 : 1, ix) = -7.0;
  b.c.fields.IsCoupledSolveTGS = true;
  stkSolveCoupled_TGS(b.c);
  expectWall(b, "one coupled solve");
}

// The pair by partial elimination, chosen by a porous model: the stub exchanges heat between
// the gas and the (unconnected) structure temperature of fluid CV 3, which leaves the profile.
TEST(CompositeWall, PartialEliminationWithAPorousModel) {
  PairBox b(wallSpec());
  couplebox::stub = {};
  couplebox::stub.stage[12] = {5.0f, 0.0f};
  b.porousModel({3, 1, 1}, {3, 1, 1});
  wall(b);
  b.c.fields.IsCoupledSolveTGS = false;
  for (int sweep = 0; sweep < 200; ++sweep) acSolvePairPHI(b.c, 1, 2);
  expectWall(b, "PEA");
  EXPECT_NEAR(b.phi(2, 3, 1), b.phi(1, 3, 1), 1e-9);
  EXPECT_EQ(b.c.solve.iCurPHI, 2);
}

// ---- two-temperature relaxation ----------------------------------------------------------------

// A uniform porous box (porosity 0.4, gas ρc 1.2·1000, structure ρc 2·500) whose model gives only
// the exchange coefficient A: TG − TS decays as exp(−λt), λ = A·(1/(φ(ρc)g) + 1/((1 − φ)(ρc)s)),
// within 1 % at t = 1/λ after 100 implicit steps, and the total enthalpy stays.
TEST(PorousRelaxation, TemperaturesDecayExponentially) {
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  PairBox b(sp);
  b.shareStructure({2, 1, 1}, {3, 1, 1});
  b.porousModel({2, 1, 1}, {3, 1, 1});
  const double A = 50.0, phi = double{0.4f}, rcg = double{1.2f} * 1000.0, rcs = 2.0 * 500.0;
  couplebox::stub = {};
  couplebox::stub.stage[12] = {static_cast<float>(A), 0.0f};
  AcStkModelArrays& m = b.c.marr.s;
  for (cf::Array3<float>* a : {&m.Porous, &m.PorousOld})
    std::fill(a->span().begin(), a->span().end(), static_cast<float>(phi));
  for (cf::Array3<float>* a : {&m.RhoG, &m.RhoGold})
    std::fill(a->span().begin(), a->span().end(), 1.2f);
  std::fill(m.CpG.span().begin(), m.CpG.span().end(), 1000.0f);
  acInitVariant(b.c.cas.MatPropValue.e.at(1), 2.0f);    // "Dens"
  acInitVariant(b.c.cas.MatPropValue.e.at(2), 500.0f);  // "CP"
  const double lambda = A * (1.0 / (phi * rcg) + 1.0 / ((1.0 - phi) * rcs));
  b.c.cas.Main.isSteady = false;
  b.c.model.TemporalSheme = TimeScheme::TTS_IMPLICIT;
  b.c.solver.A = 1.0f;
  b.c.solver.B = 0.0f;
  b.c.solver.AmB = 1.0f;
  b.c.tgrid.dTime = 1.0 / lambda / 100.0;
  for (i32 ix = 1; ix <= 4; ++ix) {
    b.phi(1, ix) = 1.0;
    b.phi(2, ix) = 0.0;
  }
  const auto enthalpy = [&] { return phi * rcg * b.phi(1, 2) + (1.0 - phi) * rcs * b.phi(2, 2); };
  const double H0 = enthalpy();
  for (int step = 0; step < 100; ++step) {
    b.c.fields.F8OLD = b.c.fields.F8;
    for (int sweep = 0; sweep < 2; ++sweep) acSolvePairPHI(b.c, 1, 2);
  }
  for (i32 ix = 2; ix <= 3; ++ix)
    EXPECT_NEAR((b.phi(1, ix) - b.phi(2, ix)) / std::exp(-1.0), 1.0, 0.01) << ix;
  EXPECT_NEAR(enthalpy() / H0, 1.0, 1e-9);
}

// ---- stops -------------------------------------------------------------------------------------

// Any pair but (TG, TS) stops with the named stop; the pair reached through the sweep's
// partner of a variable stops alike.
TEST(AcSolvePairPHI, OnlyTheTemperaturePair) {
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  PairBox b(sp, {"UGX"});
  b.c.cas.PhiIdx.IUGX = 3;
  for (const std::pair<i32, i32>& pq : {std::pair<i32, i32>{3, 2}, {2, 1}, {1, 3}}) {
    const hctest::Ended e = hctest::run([&] { acSolvePairPHI(b.c, pq.first, pq.second); });
    EXPECT_EQ(e.code, 777) << pq.first << "," << pq.second;
    EXPECT_EQ(e.console, (std::vector<std::string>{
                             "C1", "C19", ":PEA method FOR ANY PHI in acSolvePAIR", "!!!"}))
        << pq.first << "," << pq.second;
  }
}

// A NaN in the coupled correction is written into both temperatures before the stop.
TEST(StkAddCoupledCOR, NaNWritesBothThenStops) {
  PairBox b(wallSpec());
  b.c.loop.iSweep = 7;
  b.c.les.FCOR(4, 1, 1) = std::nan("");
  b.c.les.FCOR(3, 1, 1) = 2.0;
  const hctest::Ended e = hctest::run([&] { stkAddCoupledCOR(b.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console,
            (std::vector<std::string>{"C1", " Correction NAN detected!", " PHI=TG", "iSWEEP= 7"}));
  EXPECT_TRUE(std::isnan(b.phi(1, 4)));
  EXPECT_TRUE(std::isnan(b.phi(2, 4)));
  EXPECT_EQ(b.phi(1, 3), 2.0);
  EXPECT_EQ(b.phi(2, 3), 2.0);
}

// The coupled correction clips by TG's limits in flow CVs and by TS's in structure CVs.
TEST(StkAddCoupledCOR, LimitsByMaterial) {
  PairBox b(wallSpec());
  b.var(1).MaxValue = 1.0;
  b.var(2).MaxValue = 3.0;
  for (i32 ix = 2; ix <= 9; ++ix) b.c.les.FCOR(ix, 1, 1) = 5.0;
  stkAddCoupledCOR(b.c);
  for (i32 ix = 2; ix <= 9; ++ix) {
    EXPECT_EQ(b.phi(1, ix), ix <= 5 ? 1.0 : 3.0) << ix;
    EXPECT_EQ(b.phi(2, ix), b.phi(1, ix)) << ix;
  }
  EXPECT_EQ(b.c.res.CurMaxCor, 5.0);
}

}  // namespace
