// The diffusion coefficients of the unstructured assembly by variable: PF none, the velocity
// components one viscosity per sweep, TS's conductivities in the TG pass, the structure axes
// with their names, the unit Schmidt number.
#include "core/equation/uskDiffCoef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

constexpr float kOld = -7.0f;

hc::MgUnstructSpec box(i32 nz) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 2, nz};
  sp.refine = false;
  sp.solidX = 1;
  return sp;
}

void prefill(Box& b) {
  for (auto* t : {&b.GamG, &b.GamS(0), &b.GamS(1), &b.GamS(2)})
    std::fill(t->span().begin(), t->span().end(), kOld);
}

// PF: nothing. The first velocity component computes ρν; the others of the sweep reuse it.
TEST(UskCalcDiffCoef, PressureNothingVelocityOncePerSweep) {
  Box b(box(2), {"PF", "UGX", "UGY"});
  hc::HcContext& c = b.c;
  hc::UskDiffCoef g = hc::uskDiffCoefOf(c.uskWork);
  c.cas.PhiIdx.IPF = 1;
  c.cas.PhiIdx.IUGX = 2;
  c.cas.PhiIdx.IUGY = 3;
  b.flow(2.0f, 0.25f);
  prefill(b);
  b.make(1);
  hc::uskCalcDiffCoef(c, g);
  EXPECT_TRUE(std::ranges::all_of(b.GamG.span(), [](float v) { return v == kOld; }));
  b.make(2);
  hc::uskCalcDiffCoef(c, g);
  EXPECT_TRUE(c.loop.sweep.IsGamVelDone);
  for (i32 k = b.grid().IpCVF; k <= b.grid().IpCVL; ++k)
    EXPECT_EQ(b.GamG(k, 1), b.grid().usmatf(k) != 0 ? 0.5f : kOld) << k;
  c.marr.u.NuG(1, 1) = 1.0f;
  b.make(3);
  hc::uskCalcDiffCoef(c, g);
  EXPECT_EQ(b.GamG(1, 1), 0.5f);
}

// TG with TS: the TS conductivities (and the contact resistances) in the TG pass; TS's own pass
// of the sweep recomputes the conductivities but leaves the contact resistances.
TEST(UskCalcDiffCoef, StructureConductivitiesInTheTemperaturePass) {
  Box b(box(2), {"TG", "TS"});
  hc::HcContext& c = b.c;
  hc::UskDiffCoef g = hc::uskDiffCoefOf(c.uskWork);
  c.cas.PhiIdx.ITG = 1;
  c.cas.PhiIdx.ITS = 2;
  b.flow(1.0f, 1e-3f);
  b.materials({{-1, "CondS", proprows::constant(3.0f)}});
  b.phi(2).Phase = 5;
  b.phi(2).NamDiffX = "CondS";
  c.fields.IsContRes = true;
  cf::Array<float, 2>& contRes = c.uskWork.fcContRes;
  ASSERT_TRUE(contRes.allocated());
  for (i32 k = 1; k <= b.grid().IpCVL; ++k) c.marr.u.LamdaG(k, 1) = 0.025f;
  prefill(b);
  std::fill(contRes.span().begin(), contRes.span().end(), 9.0f);
  b.make(1);
  hc::uskCalcDiffCoef(c, g);
  EXPECT_TRUE(c.loop.sweep.IsGamTSDone);
  for (i32 k = 1; k <= b.grid().IpCVL; ++k) {
    const bool solid = b.grid().usmats(k) != 0, flow = b.grid().usmatf(k) != 0;
    EXPECT_EQ(b.GamG(k, 1), flow ? 0.025f : kOld) << k;
    for (int d = 0; d < 3; ++d) EXPECT_EQ(b.GamS(d)(k, 1), solid ? 3.0f : kOld) << k;
  }
  EXPECT_EQ(contRes(1, 1), 0.0f);  // rebuilt: no contact-resistance source
  prefill(b);
  std::fill(contRes.span().begin(), contRes.span().end(), 9.0f);
  b.make(2);
  hc::uskCalcDiffCoef(c, g);
  EXPECT_TRUE(g.IsIsoDiff);
  EXPECT_EQ(b.GamS(0)(4, 1), 3.0f);
  EXPECT_EQ(contRes(1, 1), 9.0f);
}

// A structure variable: blank NamDiffY and NamDiffZ give three equal arrays and keep the
// isotropy switch; a distinct NamDiffY clears it; one finest column along Z fills no clGamSZ.
TEST(UskCalcGamAniso, AxesByName) {
  for (const i32 nz : {2, 1})
    for (const bool distinct : {false, true}) {
      Box b(box(nz), {"W"});
      hc::HcContext& c = b.c;
      hc::UskDiffCoef g = hc::uskDiffCoefOf(c.uskWork);
      b.materials(
          {{-1, "CondX", proprows::constant(3.0f)}, {-1, "CondY", proprows::constant(4.0f)}});
      hc::TPhiInfo& p = b.phi(1);
      p.Phase = 5;
      p.NamDiffX = "CondX";
      p.NamDiffY = distinct ? "CondY" : "";
      prefill(b);
      b.make(1);
      hc::uskCalcDiffCoef(c, g);
      EXPECT_EQ(g.IsIsoDiff, !distinct);
      const i32 solid = 4;
      ASSERT_NE(b.grid().usmats(solid), 0);
      EXPECT_EQ(b.GamS(0)(solid, 1), 3.0f);
      EXPECT_EQ(b.GamS(1)(solid, 1), distinct ? 4.0f : 3.0f);
      // One finest column along Z: no clGamSZ of its own, the X array stands for it.
      EXPECT_EQ(&b.GamS(2) == &b.GamS(0), nz == 1) << nz;
      EXPECT_EQ(b.GamS(2)(solid, 1), 3.0f) << nz;
    }
}

// TypeDiff 2 with "#turb": ρν over every local cell.
TEST(UskCalcGamScalar, UnitSchmidtNumberIsTheViscosity) {
  Box b(box(2), {"C"});
  hc::HcContext& c = b.c;
  hc::UskDiffCoef g = hc::uskDiffCoefOf(c.uskWork);
  b.flow(2.0f, 0.125f);
  hc::TPhiInfo& p = b.phi(1);
  p.TypeDiff = 2;
  p.NamDiffX = "#turb";
  prefill(b);
  b.make(1);
  hc::uskCalcDiffCoef(c, g);
  for (i32 k = b.grid().IpCVF; k <= b.grid().IpCVL; ++k) EXPECT_EQ(b.GamG(k, 1), 0.25f);
}

}  // namespace
