// The face-balanced body forces: the balancing on a refined 2-D box and on uniform boxes, the
// face coefficient and the kept coefficients, the collection of body-force sources with the
// right-hand side they give, and the switches of the set-up.
#include "core/equation/uskBodyForce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/uskSrc.h"
#include "core/testing/uskbodybox.h"

namespace {

using hc::i32;
using uskbody::constant;
using uskbody::V3;

constexpr double kTol = 1e-6;

// A flat box of two coarse cells 2 × 2 along Y, the lower one refined: one cell 2h × 2h over
// four cells h × h, h = 0.5.
uskbody::Box hanging() {
  return uskbody::Box(uskbody::flat(1, 2, 0.5f));
}

TEST(UskBodyForce, UniformForceAcrossHangingFaces) {
  const double g = 3.0;
  uskbody::Box b = hanging();
  const hc::UskGrid& m = b.grid();
  ASSERT_EQ(m.NoCells, 5);
  ASSERT_EQ(m.NFZ, 1);
  // F⁺ = (g, 0, 7): X balances to g everywhere; Y stays 0 also in the two fine cells beside
  // the coarse cell, whose centre line leans out of the hanging faces' normal (only the normal
  // part of the force and of the separation make a face's share); Z, one column, keeps its
  // value.
  b.set(constant({g, 0, 7}), constant({0, 0, 0}), constant({0, 0, 0}));
  hc::uskBalanceBodyForces(b.c);
  for (i32 k = 1; k <= m.NoCells; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const V3 f = b.plus(k);
    EXPECT_NEAR(f[0], g, kTol * g);
    EXPECT_NEAR(f[1], 0.0, kTol * g);
    EXPECT_EQ(f[2], 7.0);
  }
  // The face values are F along the centre line per normal distance, F·d/(d·n): F·n where the
  // line runs along the normal, ±g/3 at the two hanging faces under the coarse cell, whose
  // line leans by h/2 across 3h/2 (the face flux takes the pressure difference of the cells
  // so, and F·n left the force along the face unbalanced there).
  for (i32 f = 1; f <= m.IFXYZ_L; ++f) {
    const hc::UskFaceXYZ& r = m.facexyz(f);
    const hc::UskVec3& P = m.cells(std::abs(r.POS)).Centre;
    const hc::UskVec3& N = m.cells(std::abs(r.NEG)).Centre;
    const bool leans = std::abs(P[0] - N[0]) > 1e-6 && std::abs(r.Normal[0]) < 0.5;
    const double want = leans ? g * (P[0] - N[0]) / (P[1] - N[1]) : g * r.Normal[0];
    EXPECT_NEAR(b.w.fcForcePLUS_FACE(f, 1), want, kTol * g) << "face " << f;
    if (leans) {
      EXPECT_NEAR(std::abs(want), g / 3, kTol * g) << "face " << f;
    }
  }

  // Along the centre lines of the hanging faces: unchanged.
  b.set(constant({0, g, 0}), constant({0, 0, 0}), constant({0, 0, 0}));
  hc::uskBalanceBodyForces(b.c);
  for (i32 k = 1; k <= m.NoCells; ++k) {
    const V3 f = b.plus(k);
    EXPECT_NEAR(f[0], 0.0, kTol * g) << k;
    EXPECT_NEAR(f[1], g, kTol * g) << k;
  }

  // A uniform coefficient with a uniform flow along X stays as it is, also where u is 0.
  const double cf = 2.5, U = 0.4;
  b.set(constant({0, 0, 0}), constant({cf, cf, cf}), constant({U, 0, 0}));
  hc::uskBalanceBodyForces(b.c);
  for (i32 k = 1; k <= m.NoCells; ++k) {
    const V3 f = b.minus(k);
    for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(f[d], cf, kTol * cf) << k << " " << d;
  }
}

// Every uniform F⁺ balances back to itself where the grid is uniform: a flat box (Z one
// column, kept) and a 3-D box with every direction balanced.
TEST(UskBodyForce, UniformGridsGiveUniformForcesBack) {
  const V3 F{1.5, -2.0, 0.75};
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat" : "3-D");
    hc::MgUnstructSpec sp = flat ? uskbody::flat(4, 3, 0.25f, false) : uskeq::line(3, 3);
    if (!flat) {
      sp.coarse = {3, 3, 3};
      sp.extent = {3, 3, 3};
    }
    uskbody::Box b(sp);
    b.set(constant(F), constant({0, 0, 0}), constant({0, 0, 0}));
    hc::uskBalanceBodyForces(b.c);
    for (i32 k = 1; k <= b.grid().NoCells; ++k) {
      const V3 f = b.plus(k);
      for (std::size_t d = 0; d < 3; ++d)
        EXPECT_NEAR(f[d], F[d], 1e-5) << "cell " << k << " axis " << d;
    }
  }
}

// The coefficient of a face whose velocity-weighted value is negative is |M_f·n|; a cell whose
// velocity is about 0 or whose balanced coefficient would be negative keeps its own.
TEST(UskBodyForce, FaceCoefficientAndKeptCellCoefficients) {
  // Two cells along X (w = 0.5): F⁻ 1 and 3, u 1 and −0.5 give U_f = 0.25, MU_f = −0.25.
  uskbody::Box b(uskeq::line(2));
  const hc::UskGrid& m = b.grid();
  ASSERT_EQ(m.IFXYZ_L, 1);
  const i32 N = m.negCell(1), P = m.posCell(1);
  b.set(constant({0, 0, 0}), constant({0, 0, 0}), constant({0, 0, 0}));
  const std::vector<std::pair<i32, std::pair<double, double>>> cells{{N, {1.0, 1.0}},
                                                                     {P, {3.0, -0.5}}};
  for (const auto& [k, v] : cells) {
    b.w.clForceMINUS[0](k, 1) = v.first;
    b.c.fields.usF8(k, 1) = v.second;
  }
  hc::uskBalanceBodyForces(b.c);
  EXPECT_DOUBLE_EQ(b.w.fcForceMINUS_FACE(1, 1), 2.0);

  struct Case {
    const char* name;
    double u, F;  // uniform velocity and coefficient along X
    double want;
  };
  for (const Case& t : {Case{"u 1e-12 keeps F⁻", 1e-12, 5.0, 5.0}, Case{"u 2", 2.0, 5.0, 5.0}}) {
    SCOPED_TRACE(t.name);
    uskbody::Box u(uskeq::line(3));
    u.set(constant({0, 0, 0}), constant({t.F, 0, 0}), constant({t.u, 0, 0}));
    hc::uskBalanceBodyForces(u.c);
    for (i32 k = 1; k <= 3; ++k) EXPECT_NEAR(u.minus(k)[0], t.want, 1e-6 * t.want) << k;
  }
  // A velocity of one sign with a coefficient field that turns the balanced value negative in
  // the first cell: it keeps its collected coefficient.
  uskbody::Box n(uskeq::line(3));
  n.set(constant({0, 0, 0}), constant({0, 0, 0}), constant({1, 0, 0}));
  const std::array<double, 3> Fm{-8.0, 1.0, 1.0};
  for (i32 k = 1; k <= 3; ++k) n.w.clForceMINUS[0](k, 1) = Fm[static_cast<std::size_t>(k - 1)];
  const double before = n.w.clForceMINUS[0](1, 1);
  hc::uskBalanceBodyForces(n.c);
  EXPECT_EQ(n.w.clForceMINUS[0](1, 1), before);
}

// A line of four cells whose last one is structure: the balancing leaves the structure cell as
// it is, closes the flow cells' sums with the contact face and gives every face outside the
// flow faces the face values 0, whatever they held.
TEST(UskBodyForce, StructureCellsAndTheirFacesTakeNoPart) {
  hc::MgUnstructSpec sp = uskeq::line(4);
  sp.solidX = 1;
  uskbody::Box b(sp);
  const hc::UskGrid& m = b.grid();
  ASSERT_EQ(m.IFXYZ_L, 3);
  ASSERT_EQ(b.c.ugrid.lists.NoFlowFaces, 2);
  const double g = 2.0, cf = 1.5, U = 0.5;
  b.set(constant({g, 0, 0}), constant({cf, 0, 0}), constant({U, 0, 0}));
  for (cf::Array<double, 2>* a : {&b.w.fcForcePLUS_FACE, &b.w.fcForceMINUS_FACE})
    std::ranges::fill(a->span(), 9.0);
  hc::uskBalanceBodyForces(b.c);
  for (i32 f = 1; f <= m.IFXYZ_L; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    const bool flow = m.usmatf(m.posCell(f)) > 0 && m.usmatf(m.negCell(f)) > 0;
    EXPECT_EQ(b.w.fcForcePLUS_FACE(f, 1), flow ? g * m.facexyz(f).Normal[0] : 0.0);
    EXPECT_EQ(b.w.fcForceMINUS_FACE(f, 1), flow ? cf : 0.0);
  }
  for (i32 k = 1; k <= m.NoCells; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    EXPECT_NEAR(b.plus(k)[0], g, kTol * g);
    EXPECT_NEAR(b.minus(k)[0], cf, kTol * cf);
  }
}

// Sources of a patch and of the whole domain on UGZ (one column along Z, so not balanced):
// collected into F⁺ and F⁻ per unit fluid volume, left out of the equation's own sources, and
// added by uskAddBodyForceRHS; UGX, without forces, gets nothing.
TEST(UskBodyForce, CollectedSourcesAndTheRightHandSide) {
  uskbody::Box b(uskbody::flat(2, 2, 0.5f, false));
  hc::AcCase& s = b.c.cas;
  // Patch 1: the first two cells.
  hc::TPatch& p = uskeq::onePatch(s, "Slab", 1);
  p.clLIst = {1, 2};
  p.NoCells = 2;
  p.BodyForceNo = 1;
  b.c.ubody.IsBodyForceDomain = true;
  const float G = 4.0f;
  // Domain: the explicit G; patch: the linear source 2·(1 − w).
  s.Main.NoSource = 2;
  s.VSource.e.assign(4, {});
  s.VSource.allocated = true;
  s.DH_SRC.e.assign(4, {});
  s.DH_SRC.allocated = true;
  for (const i32 e : {1, 2}) {
    s.VSource(e).IPATCH = e - 1;
    s.VSource(e).IPHI = 3;
  }
  hc::acInitVariant(s.VSource(1).Coef, -2e30f);
  hc::acInitVariant(s.VSource(1).Value, G);
  hc::acInitVariant(s.VSource(2).Coef, 2.0f);
  hc::acInitVariant(s.VSource(2).Value, 1.0f);
  b.set(constant({0, 0, 0}), constant({0, 0, 0}), constant({0.5, 0, 0.25}));

  hc::uskCalcBodyForces(b.c);
  EXPECT_TRUE(b.c.ubody.IsCollected);
  const hc::UskGrid& m = b.grid();
  for (i32 k = 1; k <= m.NoCells; ++k) {
    const bool slab = k <= 2;
    EXPECT_NEAR(b.w.clForcePLUS[2](k, 1), slab ? G + 2.0 : G, 1e-6) << k;
    EXPECT_NEAR(b.w.clForceMINUS[2](k, 1), slab ? 2.0 : 0.0, 1e-6) << k;
  }

  for (const i32 iphi : {3, 1}) {
    SCOPED_TRACE(iphi);
    b.make(iphi);
    std::fill(b.RpG.begin(), b.RpG.end(), 0.0);
    std::fill(b.ApG.begin(), b.ApG.end(), 0.0);
    b.c.res.CurRefTotRes = 0;
    hc::uskAddSources(b.c);
    double term = 0;
    for (i32 k = 1; k <= m.NoCells; ++k) {
      const double V = m.cells(k).Volume;
      const std::size_t d = static_cast<std::size_t>(iphi - 1);
      const double want =
          V * (b.w.clForcePLUS[d](k, 1) - b.w.clForceMINUS[d](k, 1) * b.c.fields.usF8(k, iphi));
      EXPECT_NEAR(b.RpG(k, 1), want, 1e-9) << k;
      EXPECT_EQ(b.ApG(k, 1), 0.0) << k;
      term += std::abs(want);
    }
    EXPECT_NEAR(b.c.res.CurRefTotRes, term, 1e-9);
  }
}

// The whole sequence on a box with every direction balanced: the sources 2·(1 − u) of each
// velocity in the whole domain, collected, per unit volume (cells of 0.5³) and balanced back
// on the uniform grid; F⁻ of Y, where u is 0, is kept as collected, per unit volume too.
TEST(UskBodyForce, CalcOnABoxWithEveryDirectionBalanced) {
  hc::MgUnstructSpec sp = uskeq::line(3, 3);
  sp.coarse = {3, 3, 3};
  sp.extent = {1.5f, 1.5f, 1.5f};
  uskbody::Box b(sp);
  hc::AcCase& s = b.c.cas;
  b.c.ubody.IsBodyForceDomain = true;
  s.Main.NoSource = 3;
  s.VSource.e.assign(3, {});
  s.VSource.allocated = true;
  s.DH_SRC.e.assign(3, {});
  s.DH_SRC.allocated = true;
  for (i32 e = 1; e <= 3; ++e) {
    s.VSource(e).IPHI = e;
    hc::acInitVariant(s.VSource(e).Coef, 2.0f);
    hc::acInitVariant(s.VSource(e).Value, 1.0f);
  }
  b.set(constant({0, 0, 0}), constant({0, 0, 0}), constant({0.5, 0, 0.25}));
  hc::uskCalcBodyForces(b.c);
  const hc::UskGrid& m = b.grid();
  ASSERT_EQ(m.cells(1).Volume, 0.125f);
  for (i32 k = 1; k <= m.NoCells; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    for (std::size_t d = 0; d < 3; ++d) {
      EXPECT_NEAR(b.plus(k)[d], 2.0, 1e-9) << d;
      EXPECT_NEAR(b.minus(k)[d], 2.0, 1e-9) << d;
    }
  }
  // The face coefficient (F⁻·u)_f·n / u_f·n: 2 on the X and Z faces, 0 on the Y faces.
  for (i32 f = 1; f <= m.IFXYZ_L; ++f) {
    const bool y = std::abs(m.facexyz(f).Normal[1]) > 0.5f;
    EXPECT_NEAR(b.w.fcForceMINUS_FACE(f, 1), y ? 0.0 : 2.0, 1e-9) << "face " << f;
  }
}

// The switches of the set-up.
struct Switches {
  hc::HcContext c;
  Switches() {
    hctest::setup(c);
    c.cas.IsUnstructured = true;
    c.cas.Main.isSteady = true;
    c.cas.PhiIdx.IUGX = 1;
    c.cas.Patches.allocated = true;
    for (const auto& [name, type] : {std::pair{"Vol", 1}, {"Wall", 4}, {"Surf", 2}, {"Pt", 3}}) {
      hc::TPatch p;
      p.Name = name;
      p.Name.resize(16, ' ');
      p.Type = type;
      c.cas.Patches.e.push_back(p);
    }
  }
  void logical(std::string_view name, bool v) {
    c.cas.SpeDat.l.names.emplace_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }
  const hc::UskBodyForceState& read() {
    hc::acReadBodyForceModel(c);
    return c.ubody;
  }
};

TEST(UskBodyForce, SwitchesOfTheSetUp) {
  {
    SCOPED_TRACE("no velocity: off whatever the keys say");
    Switches t;
    t.c.cas.PhiIdx.IUGX = 0;
    t.logical("BodyForce.*", true);
    t.logical("BodyForce.Vol", true);
    EXPECT_FALSE(t.read().ModelRHIE_CHOW);
    EXPECT_FALSE(t.c.ubody.IsBodyForceDomain);
    EXPECT_EQ(t.c.cas.Patches(1).BodyForceNo, 0);
  }
  {
    SCOPED_TRACE("body-force patches numbered in table order, kinds 1 to 3 only");
    Switches t;
    for (const char* n : {"BodyForce.Pt", "BodyForce.Wall", "BodyForce.Vol"}) t.logical(n, true);
    t.logical("BodyForce.Surf", false);
    EXPECT_TRUE(t.read().ModelRHIE_CHOW);
    const std::vector<i32> no{1, 0, 0, 2};
    for (i32 i = 1; i <= 4; ++i) EXPECT_EQ(t.c.cas.Patches(i).BodyForceNo, no[i - 1]) << i;
  }
  {
    SCOPED_TRACE("VOF without gravity by density and without surface tension");
    Switches t;
    t.c.cas.PhiIdx.IVOF = 2;
    t.c.cas.Src.ArxForce = 2;
    t.c.cas.Src.AGravY = -9.81f;
    t.logical("IsBodyForceVOF", true);
    EXPECT_FALSE(t.read().IsBodyForceVOF);
    EXPECT_FALSE(t.c.ubody.ModelRHIE_CHOW);
    t.c.cas.Src.ArxForce = 3;
    EXPECT_TRUE(t.read().IsBodyForceVOF);
    EXPECT_TRUE(t.c.ubody.IsBodyForceVOF_byFACE);
    EXPECT_TRUE(t.c.ubody.ModelRHIE_CHOW);
  }
  {
    SCOPED_TRACE("porous forces only with porous-structure models");
    Switches t;
    t.logical("IsBodyForcePorous", true);
    EXPECT_FALSE(t.read().IsBodyForcePorous);
    t.c.cas.Main.NoFSModel = 1;
    EXPECT_TRUE(t.read().IsBodyForcePorous);
  }
  {
    SCOPED_TRACE("a steady run ignores IsTimeRHIE_CHOW");
    Switches t;
    t.logical("IsTimeRHIE_CHOW", true);
    EXPECT_FALSE(t.read().IsTimeRHIE_CHOW);
    t.c.cas.Main.isSteady = false;
    EXPECT_TRUE(t.read().IsTimeRHIE_CHOW);
    EXPECT_FALSE(t.c.ubody.ModelRHIE_CHOW);
  }
}

}  // namespace
